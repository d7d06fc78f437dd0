# The end-to-end tests run the real program as a child process.
add_dependencies(test_app velbrin)
target_compile_definitions(test_app PRIVATE VELBRIN_BINARY="$<TARGET_FILE:velbrin>")
