# The module runtime's tests load small modules built beside them, in three forms.
foreach(variant 0 1 2)
  add_library(hotfix_test_module_${variant} MODULE ${CMAKE_CURRENT_LIST_DIR}/../fixtures/modules/TestModule.cpp)
  target_compile_definitions(hotfix_test_module_${variant} PRIVATE ZARN_TEST_MODULE_VARIANT=${variant})
  target_link_libraries(hotfix_test_module_${variant} PRIVATE zarn)
  add_dependencies(test_HotFix hotfix_test_module_${variant})
endforeach()
target_compile_definitions(test_HotFix PRIVATE
  ZARN_TEST_MODULE_DIR="$<TARGET_FILE_DIR:hotfix_test_module_0>")

# The host's tests pack the sample modules with zarn-pack and serve them in-process.
target_link_libraries(test_HotFix PRIVATE zarnserve)
add_dependencies(test_HotFix zarn-pack ZarnHot AppHot)
target_compile_definitions(test_HotFix PRIVATE
  ZARN_PACK_EXE="$<TARGET_FILE:zarn-pack>"
  ZARN_SAMPLE_IMAGES="${ZARN_SAMPLE_IMAGES}"
  ZARN_DEV_SIGNING_KEY="${ZARN_DEV_SIGNING_KEY}")
# The sample game's "Start" reads its tables: the database the build makes from them.
add_dependencies(test_HotFix sample-config)
target_compile_definitions(test_HotFix PRIVATE ZARN_SAMPLE_CONFIG="${ZARN_SAMPLE_CONFIG}")
