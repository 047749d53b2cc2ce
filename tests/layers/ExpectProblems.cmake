# Runs include_layers on a small tree and page with one fault of each kind, and passes only when
# it fails with each fault named: a check that passes everything would pass the real tree too.
#   cmake -DCHECKER=<include_layers> -DFIXTURE=<tests/layers/fixture> -P ExpectProblems.cmake
execute_process(COMMAND ${CHECKER} ${FIXTURE}/src ${FIXTURE}/layers.md
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
message("${output}")
if(NOT result EQUAL 1)
    message(FATAL_ERROR "include_layers exited with '${result}' on a tree with faults; expected 1.")
endif()
set(expected
    "low/Low.h:3 includes 'high/...': 'high' is above 'low' and ${FIXTURE}/layers.md allows no include of it there."
    "The folder 'extra' is not in the layer order"
    "names 'gone', which is no folder"
    "allows 'high' to include 'low', which is below it and needs no exception."
    "allows 'mid' to include 'gone', but no file of 'mid' does: drop the row."
    "include_layers: 5 problems.")
foreach(line IN LISTS expected)
    string(FIND "${output}" "${line}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "include_layers did not report: ${line}")
    endif()
endforeach()
