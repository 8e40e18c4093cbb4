# The public key the framework verifies hot-fix images with, compiled in from
# generated/HotFixPublicKey.inc. Given ZARN_HOTFIX_PUBLIC_KEY, that is the key, and zarn-pack
# needs the matching private key (--sign-key). Otherwise zarn-keygen makes a development pair:
# the private key stays in keys/ of the build folder, never in the source tree, and zarn-pack
# signs with it unless told otherwise. zarn-keygen is built and installed either way: a game
# team makes its release key pair with it.
add_executable(zarn-keygen Tools/zarn-pack/KeyGen.cpp)
target_link_libraries(zarn-keygen PRIVATE zarnengine)
set(ZARN_PUBLIC_KEY_INC ${PROJECT_BINARY_DIR}/generated/HotFixPublicKey.inc)
if(ZARN_HOTFIX_PUBLIC_KEY)
  string(LENGTH "${ZARN_HOTFIX_PUBLIC_KEY}" length)
  if(NOT length EQUAL 64 OR NOT ZARN_HOTFIX_PUBLIC_KEY MATCHES "^[0-9a-fA-F]+$")
    message(FATAL_ERROR "ZARN_HOTFIX_PUBLIC_KEY must be 64 hexadecimal digits")
  endif()
  string(REGEX REPLACE "([0-9a-fA-F][0-9a-fA-F])" "0x\\1, " bytes "${ZARN_HOTFIX_PUBLIC_KEY}")
  file(CONFIGURE OUTPUT ${ZARN_PUBLIC_KEY_INC} CONTENT "${bytes}\n")
  set(ZARN_DEV_SIGNING_KEY "")
else()
  set(ZARN_DEV_SIGNING_KEY ${PROJECT_BINARY_DIR}/keys/hotfix-signing.key)
  add_custom_command(OUTPUT ${ZARN_PUBLIC_KEY_INC}
    COMMAND zarn-keygen ${ZARN_DEV_SIGNING_KEY} ${ZARN_PUBLIC_KEY_INC}
    DEPENDS zarn-keygen
    COMMENT "Development signing key of the hot-fix images" VERBATIM)
endif()
target_sources(zarn PRIVATE ${ZARN_PUBLIC_KEY_INC})
target_include_directories(zarn PRIVATE ${PROJECT_BINARY_DIR}/generated)
