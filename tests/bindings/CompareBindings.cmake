# Regenerates the script bindings into OUTPUT and compares them with the
# checked-in ones in EXPECTED; any difference fails. BINDGEN_ARGS is the
# generator's command line before the output folder, CLANG_ARGS after "--",
# both with "|" between arguments.
string(REPLACE "|" ";" bindgenArgs "${BINDGEN_ARGS}")
string(REPLACE "|" ";" clangArgs "${CLANG_ARGS}")
file(REMOVE_RECURSE "${OUTPUT}")
execute_process(COMMAND "${BINDGEN}" ${bindgenArgs} "${OUTPUT}" -- ${clangArgs}
    RESULT_VARIABLE generated OUTPUT_QUIET)
if(NOT generated EQUAL 0)
    message(FATAL_ERROR "bindgen failed (${generated})")
endif()
execute_process(COMMAND diff -ru "${EXPECTED}" "${OUTPUT}" RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
    message(FATAL_ERROR "The checked-in script bindings differ from what the headers give. "
        "Regenerate them (cmake --build build --target bindings) and commit the result.")
endif()
