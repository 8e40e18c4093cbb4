target_link_libraries(test_Net PRIVATE zarnserve)
add_dependencies(test_Net zarn-serve)
target_compile_definitions(test_Net PRIVATE ZARN_SERVE_EXE="$<TARGET_FILE:zarn-serve>")
