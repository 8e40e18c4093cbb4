# The module runtime's tests load small modules built beside them, in three forms.
foreach(variant 0 1 2)
  add_library(hotfix_test_module_${variant} MODULE ${CMAKE_CURRENT_LIST_DIR}/../fixtures/modules/TestModule.cpp)
  target_compile_definitions(hotfix_test_module_${variant} PRIVATE ZARN_TEST_MODULE_VARIANT=${variant})
  target_link_libraries(hotfix_test_module_${variant} PRIVATE zarn)
  add_dependencies(test_HotFix hotfix_test_module_${variant})
endforeach()

# The host's tests pack the sample modules with zarn-pack and serve them in-process.
zarn_test_with_sample_game(test_HotFix)
add_dependencies(test_HotFix zarn-pack)
target_compile_definitions(test_HotFix PRIVATE ZARN_PACK_EXE="$<TARGET_FILE:zarn-pack>")
if(TARGET zarn-keygen)
  add_dependencies(test_HotFix zarn-keygen)
  target_compile_definitions(test_HotFix PRIVATE ZARN_KEYGEN_EXE="$<TARGET_FILE:zarn-keygen>")
endif()
