# Writes one CTest entry per GoogleTest suite of a test program (run after the program is built):
#   cmake -DEXECUTABLE=... -DOUTPUT=... -DLABEL=... -DWEIGHT=n [-DENVIRONMENT=A=1|B=2] -P ListSuites.cmake
# Each entry runs its suite's cases in one process, named "<program>/<suite>"; its COST is the
# case count times WEIGHT.
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND "${EXECUTABLE}" --gtest_list_tests
    OUTPUT_VARIABLE listing RESULT_VARIABLE result TIMEOUT 60)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "ListSuites: '${EXECUTABLE} --gtest_list_tests' failed (${result}):\n${listing}")
endif()

get_filename_component(program "${EXECUTABLE}" NAME)
string(REPLACE "|" ";" environment "${ENVIRONMENT}")
set(script "")
set(suite "")
set(cases 0)
macro(flush_suite)
    if(suite)
        math(EXPR cost "${cases} * ${WEIGHT}")
        string(APPEND script "add_test([==[${program}/${suite}]==] [==[${EXECUTABLE}]==] "
            "[==[--gtest_filter=${suite}.*]==])\n"
            "set_tests_properties([==[${program}/${suite}]==] PROPERTIES LABELS ${LABEL} COST ${cost}"
            " ENVIRONMENT [==[${environment}]==])\n")
    endif()
endmacro()

string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
    # A suite line is "Suite." (a typed or parameterised suite adds a comment); a case is indented.
    if(line MATCHES "^([^ #]+)\\.( .*)?$")
        flush_suite()
        set(suite "${CMAKE_MATCH_1}")
        set(cases 0)
    elseif(line MATCHES "^  [^ ]")
        math(EXPR cases "${cases} + 1")
    endif()
endforeach()
flush_suite()
file(WRITE "${OUTPUT}" "${script}")
