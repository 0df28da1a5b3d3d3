# Makes the interactive page's template into a C++ header of its pieces: the
# text before each place that the page's code fills, then after the last.
# Fails, naming the template, when a place is missing, there more than once
# or out of order, when the template marks a place that nothing fills, or
# when its text would end the header's raw strings.
# Usage: cmake -DTEMPLATE=HTML -DHEADER_IN=FRAME -DOUTPUT=HEADER
#          -DPLACES=NAME,NAME,... [-DSCRIPTS=JS,JS,...]
#          -P page_template_header.cmake
# A place NAME is marked /*@NAME@*/; FRAME's @names@ and @pieces@ become
# the places' names and the pieces, each a C++ string. SCRIPTS, the files
# of the page's script, are joined in their order, each as it is, at the
# template's /*@SCRIPT@*/ (the line of it) before the template is cut: one
# script of the page, in the function the template opens about the mark.
# Fails, too, when that mark is missing or doubled or a file is missing.
cmake_minimum_required(VERSION 3.16)
foreach(setting TEMPLATE HEADER_IN OUTPUT PLACES)
  if(NOT DEFINED ${setting})
    message(FATAL_ERROR "page_template_header.cmake: no -D${setting}=")
  endif()
endforeach()
file(READ "${TEMPLATE}" text)
string(REPLACE "," ";" places "${PLACES}")
set(delimiter "PAGE")

# Every problem at once, each on a line of its own.
set(problems "")

# The page's script, joined from its files at its mark.
if(DEFINED SCRIPTS)
  set(mark "/*@SCRIPT@*/")
  string(FIND "${text}" "${mark}" first)
  string(FIND "${text}" "${mark}" last REVERSE)
  if(first EQUAL -1)
    string(APPEND problems "\n  no ${mark}, where the build joins the page's "
           "script")
  elseif(NOT first EQUAL last)
    string(APPEND problems "\n  ${mark} more than once")
  endif()
  string(REPLACE "," ";" scripts "${SCRIPTS}")
  set(script "")
  foreach(file IN LISTS scripts)
    if(EXISTS "${file}")
      file(READ "${file}" part)
      string(APPEND script "${part}")
    else()
      string(APPEND problems "\n  no ${file}, a file of the page's script")
    endif()
  endforeach()
  string(REGEX REPLACE "\n$" "" script "${script}")
  string(REPLACE "${mark}" "${script}" text "${text}")
endif()
set(at -1)  # where the latest place so far is, and its mark
set(latest "")
foreach(place IN LISTS places)
  set(mark "/*@${place}@*/")
  string(FIND "${text}" "${mark}" first)
  string(FIND "${text}" "${mark}" last REVERSE)
  if(first EQUAL -1)
    string(APPEND problems "\n  no ${mark}, which the page's code fills")
  elseif(NOT first EQUAL last)
    string(APPEND problems "\n  ${mark} more than once")
  elseif(first LESS at)
    string(APPEND problems "\n  ${mark} before ${latest}, which the page's "
           "code fills first (in the order ${PLACES})")
  endif()
  if(first GREATER at)
    set(at ${first})
    set(latest "${mark}")
  endif()
endforeach()
string(REGEX MATCHALL "/\\*@[^@*]*@\\*/" marks "${text}")
foreach(mark IN LISTS marks)
  string(REGEX REPLACE "^/\\*@(.*)@\\*/$" "\\1" place "${mark}")
  if(NOT place IN_LIST places)
    string(APPEND problems "\n  ${mark}, which nothing fills")
  endif()
endforeach()
string(FIND "${text}" ")${delimiter}\"" closing)
if(NOT closing EQUAL -1)
  string(APPEND problems "\n  )${delimiter}\", which would end the header's "
         "raw strings")
endif()
if(NOT problems STREQUAL "")
  message(FATAL_ERROR "${TEMPLATE}: the page's template holds${problems}")
endif()

# The pieces, cut at each place in turn.
set(rest "${text}")
set(pieces "")
set(names "")
foreach(place IN LISTS places)
  set(mark "/*@${place}@*/")
  string(FIND "${rest}" "${mark}" at)
  string(SUBSTRING "${rest}" 0 ${at} piece)
  string(LENGTH "${mark}" length)
  math(EXPR after "${at} + ${length}")
  string(SUBSTRING "${rest}" ${after} -1 rest)
  string(APPEND pieces "R\"${delimiter}(${piece})${delimiter}\",\n    ")
  string(APPEND names "\"${place}\", ")
endforeach()
string(APPEND pieces "R\"${delimiter}(${rest})${delimiter}\"")
string(REGEX REPLACE ", $" "" names "${names}")
file(READ "${HEADER_IN}" frame)
string(CONFIGURE "${frame}" header @ONLY)
file(WRITE "${OUTPUT}" "${header}")
