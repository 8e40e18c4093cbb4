# The start-up check runs against the content server in-process, on 127.0.0.1.
target_link_libraries(test_Startup PRIVATE zarnserve)
