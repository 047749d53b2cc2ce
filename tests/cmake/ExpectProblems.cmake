# Runs a check on its own small tree with faults and passes only when the check fails naming each
# of them: a check that passes everything would pass the real tree too. FIXTURE/expected.txt holds
# the lines the output must contain, one a line (its last the count of problems, so no other may
# appear); the check runs in FIXTURE with ARGUMENTS (a space-separated list).
#   cmake -DCHECKER=<program> -DFIXTURE=<folder> "-DARGUMENTS=<arguments>" -P ExpectProblems.cmake
separate_arguments(arguments UNIX_COMMAND "${ARGUMENTS}")
execute_process(COMMAND ${CHECKER} ${arguments} WORKING_DIRECTORY ${FIXTURE}
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
message("${output}")
if(NOT result EQUAL 1)
    message(FATAL_ERROR "${CHECKER} exited with '${result}' on a tree with faults; expected 1.")
endif()
file(STRINGS ${FIXTURE}/expected.txt expected)
foreach(line IN LISTS expected)
    string(FIND "${output}" "${line}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${CHECKER} did not report: ${line}")
    endif()
endforeach()
