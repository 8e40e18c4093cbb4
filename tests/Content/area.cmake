# The content tests run the content server in-process and a download helper they can kill.
target_link_libraries(test_Content PRIVATE zarnserve)
add_executable(content_download_helper ${CMAKE_CURRENT_LIST_DIR}/../support/DownloadHelper.cpp)
target_link_libraries(content_download_helper PRIVATE zarnengine)
target_include_directories(content_download_helper PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
add_dependencies(test_Content content_download_helper)
target_compile_definitions(test_Content PRIVATE ZARN_DOWNLOAD_HELPER="$<TARGET_FILE:content_download_helper>")
