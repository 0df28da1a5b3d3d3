# Writes the header of the project's version and, in a tree of git, its
# commit: run by the top-level CMakeLists.txt as it configures and again at
# every build (the commit moves without a configure), and it rewrites the
# header only when its text changes, so that only the files that print the
# version are compiled again.
#
# cmake -DVERSION=1.1.0 -DSOURCE_DIR=DIR -DOUTPUT=FILE [-DGIT=PATH]
#       -P cmake/build_version.cmake
#
# The commit is `git describe --always --dirty --tags` of SOURCE_DIR where it
# holds .git (a folder, or a worktree's file) and git answers; else empty.
foreach(name VERSION SOURCE_DIR OUTPUT)
  if(NOT DEFINED ${name})
    message(FATAL_ERROR "build_version.cmake: -D${name}=... is missing")
  endif()
endforeach()
set(commit "")
if(GIT AND EXISTS "${SOURCE_DIR}/.git")
  execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" describe --always
                          --dirty --tags
                  RESULT_VARIABLE status OUTPUT_VARIABLE said
                  ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(status EQUAL 0 AND said MATCHES "^[A-Za-z0-9._+/-]+$")
    set(commit "${said}")
  endif()
endif()
if(commit STREQUAL "")
  set(line "${VERSION}")
else()
  set(line "${VERSION} (${commit})")
endif()
set(text "// Made by cmake/build_version.cmake: the version of project() in
// CMakeLists.txt and, built from git, its commit.
#ifndef SCENARIOS_COMMON_BUILD_VERSION_H_
#define SCENARIOS_COMMON_BUILD_VERSION_H_

// The release, \"1.1.0\".
inline constexpr char kScenariosVersion[] = \"${VERSION}\";
// git describe --always --dirty --tags, \"v1.1.0-3-g1a2b3c4\"; empty when
// built outside git.
inline constexpr char kScenariosCommit[] = \"${commit}\";
// What --version says after the program's name and what an output's
// provenance gives as its version: \"1.1.0 (v1.1.0-3-g1a2b3c4)\", or the
// release alone when built outside git.
inline constexpr char kScenariosVersionLine[] = \"${line}\";

#endif  // SCENARIOS_COMMON_BUILD_VERSION_H_
")
set(old "")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUTPUT}" "${text}")
endif()
