# Writes one ctest entry per test function of a Qt Test program, as its
# -functions option lists them, so that a failure names its function.  Run
# after each build of the program (cmake -P), with:
#   EXE     the program;          PREFIX  the entries' common name;
#   ENV     "|"-separated environment of every entry;
#   SERIAL  "|"-separated functions that run with nothing beside them;
#   OUT     the file ctest includes.
cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" environment "${ENV}")
string(REPLACE "|" ";" serial "${SERIAL}")
# Listing allocates what the program never frees: no leak report in a
# sanitizer build.
execute_process(COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 ${environment}
  ${EXE} -functions
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status TIMEOUT 120)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${EXE} -functions failed (${status}): ${errors}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(content "")
set(count 0)
foreach(line IN LISTS lines)
  if(line MATCHES "^([A-Za-z_][A-Za-z0-9_]*)\\(\\)$")
    set(name "${PREFIX}.${CMAKE_MATCH_1}")
    string(APPEND content
      "add_test([=[${name}]=] [=[${EXE}]=] [=[${CMAKE_MATCH_1}]=])\n"
      "set_tests_properties([=[${name}]=] PROPERTIES LABELS widgets TIMEOUT 300"
      " ENVIRONMENT [=[${environment}]=])\n")
    if(CMAKE_MATCH_1 IN_LIST serial)
      string(APPEND content "set_tests_properties([=[${name}]=] PROPERTIES RUN_SERIAL TRUE)\n")
    endif()
    math(EXPR count "${count} + 1")
  endif()
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "${EXE} -functions listed no test function")
endif()
file(WRITE "${OUT}" "${content}")
