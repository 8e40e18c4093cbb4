# The image loader's tests run the content server in-process; the codec tests write JPEG files
# of their own with libjpeg and patch PNG chunks (their checksums with zlib).
target_link_libraries(test_Media PRIVATE zarnserve JPEG::JPEG ZLIB::ZLIB)
