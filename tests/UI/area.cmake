# The localised labels ask the sample game's code for their texts: the hot-fix host's fixture
# packs the sample's signed images and serves nothing (the content is opened offline).
target_link_libraries(test_UI PRIVATE zarnserve)
add_dependencies(test_UI ZarnHot AppHot)
target_compile_definitions(test_UI PRIVATE
  ZARN_SAMPLE_IMAGES="${ZARN_SAMPLE_IMAGES}"
  ZARN_DEV_SIGNING_KEY="${ZARN_DEV_SIGNING_KEY}"
  ZARN_TEST_MODULE_DIR="$<TARGET_FILE_DIR:hotfix_test_module_0>")
# The sample game's "Start" reads its tables: the database the build makes from them.
add_dependencies(test_UI sample-config)
target_compile_definitions(test_UI PRIVATE ZARN_SAMPLE_CONFIG="${ZARN_SAMPLE_CONFIG}")
