# Each folder of the project is one library of its units, and the folders
# depend one way: common <- generator <- view <- run <- study <- sweep.
#
# Headers are named from the project's root ("view/wake_stats.h") and reached
# through folders of links in the build, never the source tree itself: a
# folder's own code sees all of its headers, and another folder sees only
# those it declares PUBLIC, and only when it links the library. So an include
# against the direction, or of another folder's private header, fails to
# build (the include_direction test shows it).

set(SCENARIOS_HEADERS ${CMAKE_BINARY_DIR}/headers)

# scenarios_folder(TARGET UNITS unit... [PUBLIC header...] [LINK target...]
#                  [THREADED unit...] [UNTESTED unit...])
# Makes the library TARGET of the units of the current folder, each
# "UNIT.cpp" and "UNIT.h" (a header alone is a unit too), with its test
# "UNIT_test.cpp" when there is one, which goes into scenarios_test. The
# tests of the THREADED units are labelled "threads" as well as "unit", for
# ThreadSanitizer; UNTESTED units leave their test out of this build.
function(scenarios_folder target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" ""
                        "UNITS;PUBLIC;LINK;THREADED;UNTESTED")
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  set(own ${SCENARIOS_HEADERS}/own/${folder})
  set(shared ${SCENARIOS_HEADERS}/public/${folder})
  file(REMOVE_RECURSE ${own} ${shared})
  file(MAKE_DIRECTORY ${own} ${shared}/${folder})
  file(CREATE_LINK ${dir} ${own}/${folder} SYMBOLIC)
  foreach(header IN LISTS arg_PUBLIC)
    if(NOT EXISTS ${dir}/${header})
      message(FATAL_ERROR "${folder}/CMakeLists.txt: PUBLIC names ${header}, "
              "which is not in ${folder}/")
    endif()
    file(CREATE_LINK ${dir}/${header} ${shared}/${folder}/${header} SYMBOLIC)
  endforeach()
  set(sources "")
  set(tests "")
  foreach(unit IN LISTS arg_UNITS)
    if(NOT EXISTS ${dir}/${unit}.h AND NOT EXISTS ${dir}/${unit}.cpp)
      message(FATAL_ERROR "${folder}/CMakeLists.txt: unit ${unit} has neither "
              "${unit}.h nor ${unit}.cpp")
    endif()
    if(EXISTS ${dir}/${unit}.cpp)
      list(APPEND sources ${unit}.cpp)
    endif()
    if(EXISTS ${dir}/${unit}_test.cpp AND NOT unit IN_LIST arg_UNTESTED)
      list(APPEND tests ${unit}_test.cpp)
      if(unit IN_LIST arg_THREADED)
        file(STRINGS ${dir}/${unit}_test.cpp lines REGEX "^TEST(_F|_P)?\\(")
        foreach(line IN LISTS lines)
          string(REGEX REPLACE "^TEST(_F|_P)?\\(([A-Za-z0-9_]+),.*" "\\2"
                 suite "${line}")
          set_property(GLOBAL APPEND PROPERTY SCENARIOS_THREADED_SUITES
                       ${suite})
        endforeach()
      endif()
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY SCENARIOS_FOLDERS ${folder})
  set_property(GLOBAL PROPERTY SCENARIOS_UNITS_${folder} ${arg_UNITS})
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PRIVATE ${own} INTERFACE ${shared})
  target_link_libraries(${target} PUBLIC ${arg_LINK})
  if(BUILD_TESTING AND tests)
    add_library(${target}_tests OBJECT ${tests})
    target_include_directories(${target}_tests PRIVATE ${own})
    target_link_libraries(${target}_tests PRIVATE ${target} scenarios_test_kit)
    set_property(GLOBAL APPEND PROPERTY SCENARIOS_TEST_OBJECTS ${target}_tests)
  endif()
endfunction()
