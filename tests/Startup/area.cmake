# The start-up check runs against the content server in-process, on 127.0.0.1.
target_link_libraries(test_Startup PRIVATE zarnserve)
# The whole road runs the player's first scene on the sample game's content as the build packs it.
target_link_libraries(test_Startup PRIVATE zarnplayer)
add_dependencies(test_Startup sample-content)
target_compile_definitions(test_Startup PRIVATE
  ZARN_SAMPLE_SERVER="${ZARN_SAMPLE_SERVER}" ZARN_SAMPLE_CONFIG="${ZARN_SAMPLE_CONFIG}")
# The run command's serve-and-play step on this build: its roads on one phone; its help,
# option checks and stop by a signal.
add_test(NAME RunCommandRoads COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/run-roads.sh
  bash ${PROJECT_SOURCE_DIR}/scripts/play ${PROJECT_BINARY_DIR})
set_tests_properties(RunCommandRoads PROPERTIES TIMEOUT 300)
add_test(NAME RunCommandStop COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/run-stop.sh ${PROJECT_BINARY_DIR})
set_tests_properties(RunCommandStop PROPERTIES TIMEOUT 180)
# The start-up against nginx serving the packed content as static files (skipped without nginx).
add_test(NAME NginxRoad COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/nginx-road.sh ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR})
set_tests_properties(NginxRoad PROPERTIES TIMEOUT 180 SKIP_RETURN_CODE 77)
