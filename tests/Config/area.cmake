# The store's tests pack content with the package builder, and with zarn-pack as the build does.
target_link_libraries(test_Config PRIVATE zarnserve)
add_dependencies(test_Config zarn-pack)
target_compile_definitions(test_Config PRIVATE ZARN_PACK_EXE="$<TARGET_FILE:zarn-pack>")
