# Checks cmake/page_template_header.cmake against templates broken as an
# edit might break them: each must fail, naming the template and what is
# wrong; the template as it stands must give a header with every piece and
# the script joined from SCRIPTS, its files, in their order.
# Usage: cmake -DSOURCE_DIR=DIR -DWORK=DIR -DSCRIPTS=JS,JS,...
#          -P page_template_header_test.cmake
cmake_minimum_required(VERSION 3.16)
set(script "${SOURCE_DIR}/cmake/page_template_header.cmake")
file(READ "${SOURCE_DIR}/view/timeline_page.html" good)
file(MAKE_DIRECTORY "${WORK}")
set(failures 0)

# Runs the rule on `text` as the template, its script of the files
# `scripts`; sets `status` and `said`.
function(make_header case text scripts)
  file(WRITE "${WORK}/${case}.html" "${text}")
  file(REMOVE "${WORK}/${case}.h")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" "-DTEMPLATE=${WORK}/${case}.html"
            "-DHEADER_IN=${SOURCE_DIR}/view/timeline_page_template.h.in"
            "-DOUTPUT=${WORK}/${case}.h" -DPLACES=META,FIGURES,DATA
            "-DSCRIPTS=${scripts}" -P "${script}"
    RESULT_VARIABLE result ERROR_VARIABLE said OUTPUT_QUIET)
  string(REGEX REPLACE "[ \n]+" " " said "${said}")
  set(status "${result}" PARENT_SCOPE)
  set(said "${said}" PARENT_SCOPE)
endfunction()

# Each case: its name, the text to replace in the template and its
# replacement, and what the failure must say.
set(cases
  "renamed|/*@META@*/|/*@METADATA@*/|no /*@META@*/, which the page's code fills /*@METADATA@*/, which nothing fills"
  "missing|/*@FIGURES@*/||no /*@FIGURES@*/, which the page's code fills"
  "doubled|/*@DATA@*/|/*@DATA@*/ /*@DATA@*/|/*@DATA@*/ more than once"
  "swapped|/*@META@*/</script>\n<script id=\"figures-data\" type=\"application/json\">/*@FIGURES@*/|/*@FIGURES@*/</script>\n<script id=\"figures-data\" type=\"application/json\">/*@META@*/|/*@FIGURES@*/ before /*@META@*/"
  "delimiter|</html>|)PAGE\"</html>|)PAGE\", which would end the header's raw strings"
  "unjoined|/*@SCRIPT@*/||no /*@SCRIPT@*/, where the build joins the page's script"
  "twice|/*@SCRIPT@*/|/*@SCRIPT@*/ /*@SCRIPT@*/|/*@SCRIPT@*/ more than once"
  "nofile|(function () {|(function () {|no ${WORK}/nowhere.js, a file of the page's script")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 from)
  list(GET fields 2 to)
  list(GET fields 3 expected)
  string(FIND "${good}" "${from}" at)
  if(at EQUAL -1)
    message(SEND_ERROR "${name}: the template holds no '${from}' to change")
    math(EXPR failures "${failures} + 1")
    continue()
  endif()
  string(REPLACE "${from}" "${to}" text "${good}")
  set(scripts "${SCRIPTS}")
  if(name STREQUAL "nofile")
    set(scripts "${SCRIPTS},${WORK}/nowhere.js")
  endif()
  make_header(${name} "${text}" "${scripts}")
  string(FIND "${said}" "${WORK}/${name}.html: the page's template holds"
         named)
  string(FIND "${said}" "${expected}" found)
  if(status EQUAL 0 OR named EQUAL -1 OR found EQUAL -1 OR
     EXISTS "${WORK}/${name}.h")
    message(SEND_ERROR "${name}: status ${status}, said: ${said}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()

make_header(good "${good}" "${SCRIPTS}")
file(READ "${WORK}/good.h" header)
string(REGEX MATCHALL "R\"PAGE\\(" pieces "${header}")
list(LENGTH pieces count)
if(NOT status EQUAL 0 OR NOT count EQUAL 4)
  message(SEND_ERROR "the template: status ${status}, ${count} pieces: "
          "${said}")
  math(EXPR failures "${failures} + 1")
endif()
# The script: its files one after another, as they are, where the mark was.
string(REPLACE "," ";" files "${SCRIPTS}")
set(joined "")
foreach(file IN LISTS files)
  file(READ "${file}" part)
  string(APPEND joined "${part}")
endforeach()
string(REGEX REPLACE "\n$" "" joined "${joined}")
string(FIND "${header}" "(function () {\n${joined}\n})();" at)
if(at EQUAL -1)
  message(SEND_ERROR "the template: the header lacks the script's files "
          "joined in order at /*@SCRIPT@*/")
  math(EXPR failures "${failures} + 1")
endif()
if(failures GREATER 0)
  message(FATAL_ERROR "page_template_header: ${failures} failures")
endif()
message(STATUS "page_template_header: every broken template refused")
