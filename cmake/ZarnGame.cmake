# The functions of a game's own build: its hot-fix modules and its content package. The
# framework's tree uses them for the sample game; the installed package includes them, so a
# game team's project has them after find_package(Zarn).
include_guard(GLOBAL)

# zarn_add_hotfix_module(<name> SOURCES <file>... [HOTFIX_DIR <dir>])
#
# Builds the hot-fix module <name>, a shared library of game code linked against the
# framework, so it calls the same managers as the host. The host loads it from the content
# by its name: "ZarnHot" is the main module (its "ZarnHot.Main" is started), "AppHot" the
# second one. After each build the module's image, without debug information, is written to
# HOTFIX_DIR/<name> (default: hotfix/ in the current build folder), where zarn_pack_content
# takes it; for ZarnHot also its detached debug information, ZarnHot_pdb, which the host
# reads in debug mode.
function(zarn_add_hotfix_module name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "HOTFIX_DIR" "SOURCES")
  if(arg_UNPARSED_ARGUMENTS OR NOT arg_SOURCES)
    message(FATAL_ERROR "usage: zarn_add_hotfix_module(<name> SOURCES <file>... [HOTFIX_DIR <dir>])")
  endif()
  if(NOT arg_HOTFIX_DIR)
    set(arg_HOTFIX_DIR hotfix)
  endif()
  get_filename_component(images ${arg_HOTFIX_DIR} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_BINARY_DIR})

  add_library(${name} MODULE ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE Zarn::zarn)
  set_target_properties(${name} PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/modules
    ZARN_HOTFIX_DIR ${images})
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${images}
    COMMAND ${CMAKE_OBJCOPY} --strip-debug $<TARGET_FILE:${name}> ${images}/${name}
    VERBATIM)
  if(name STREQUAL "ZarnHot")
    add_custom_command(TARGET ${name} POST_BUILD
      COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:${name}> ${images}/${name}_pdb
      VERBATIM)
  endif()
  set_property(GLOBAL APPEND PROPERTY ZARN_HOTFIX_MODULES ${name})
endfunction()

# zarn_pack_content(TARGET <target> SOURCE <dir> OUT <dir> CONFIG <database> HOTFIX <dir>
#                   RELEASE <n> [SIGN_KEY <file>] [PACKAGE_VERSION <text>]
#                   [DEPENDS <target-or-file>...])
#
# Packs the game's content with zarn-pack whenever any of it changes: the files of SOURCE (with
# its package.json), the configuration tables CONFIG (an SQLite database) and the hot-fix images
# of HOTFIX, into OUT/DefaultPackage/, the folder a content server serves. The hot-fix images
# are encrypted with the framework build's content keys and signed with SIGN_KEY (default: the
# development key of the framework's build). RELEASE is the release number bound into the
# images' signatures (a device refuses a release older than the newest it has loaded), and
# PACKAGE_VERSION the content version text, passed only when given. Relative paths: SOURCE, CONFIG and SIGN_KEY from the current source folder, OUT and
# HOTFIX from the current build folder. The modules of zarn_add_hotfix_module that write to
# HOTFIX (add them first) are built before packing; DEPENDS names anything else the packing
# waits for, such as the target that makes CONFIG.
function(zarn_pack_content)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "TARGET;SOURCE;OUT;CONFIG;HOTFIX;SIGN_KEY;RELEASE;PACKAGE_VERSION"
    "DEPENDS")
  foreach(required TARGET SOURCE OUT CONFIG HOTFIX RELEASE)
    if(NOT DEFINED arg_${required} OR arg_${required} STREQUAL "")
      message(FATAL_ERROR "zarn_pack_content needs ${required}")
    endif()
  endforeach()
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "zarn_pack_content: unexpected ${arg_UNPARSED_ARGUMENTS}")
  endif()
  _zarn_refuse_own_content_keys()
  get_filename_component(source ${arg_SOURCE} ABSOLUTE)
  get_filename_component(config ${arg_CONFIG} ABSOLUTE)
  get_filename_component(out ${arg_OUT} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_BINARY_DIR})
  get_filename_component(images ${arg_HOTFIX} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_BINARY_DIR})

  set(options --source ${source} --out ${out} --config ${config} --hotfix ${images})
  set(depends ${config})
  if(arg_SIGN_KEY)
    get_filename_component(key ${arg_SIGN_KEY} ABSOLUTE)
    list(APPEND options --sign-key ${key})
    list(APPEND depends ${key})
  endif()
  list(APPEND options --release ${arg_RELEASE})
  if(DEFINED arg_PACKAGE_VERSION)
    list(APPEND options --package-version ${arg_PACKAGE_VERSION})
  endif()
  get_property(modules GLOBAL PROPERTY ZARN_HOTFIX_MODULES)
  foreach(module ${modules})
    get_target_property(dir ${module} ZARN_HOTFIX_DIR)
    if(dir STREQUAL images)
      list(APPEND depends ${module})
    endif()
  endforeach()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${source}/*)
  # In the framework's own tree the packer is built first; installed, it is a file of the package.
  get_target_property(pack Zarn::zarn-pack ALIASED_TARGET)
  if(NOT pack)
    set(pack Zarn::zarn-pack)
  endif()

  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${arg_TARGET}.stamp)
  add_custom_command(OUTPUT ${stamp}
    # Bundles are named by their content: a new pack replaces the old package, it does not
    # pile up beside it.
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${out}/DefaultPackage
    COMMAND ${pack} ${options}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${pack} ${depends} ${sources} ${arg_DEPENDS}
    COMMENT "Packing the content of ${arg_TARGET}" VERBATIM)
  add_custom_target(${arg_TARGET} ALL DEPENDS ${stamp})
endfunction()

# The content keys (DES initialisation vector and key addend, hot-fix seed, signature public
# key) are compiled into the framework's library, and zarn-pack encrypts with that library's
# keys, so the host and the packer always agree. A game's own build cannot change them: a game
# with keys of its own builds and installs the framework with them. Setting them in the game's
# build would change nothing, so it is refused rather than ignored.
function(_zarn_refuse_own_content_keys)
  get_target_property(installed Zarn::zarn IMPORTED)
  if(NOT installed)
    return()
  endif()
  foreach(key ZARN_DES_IV ZARN_DES_KEY_ADDEND ZARN_HOTFIX_SEED ZARN_HOTFIX_PUBLIC_KEY)
    if(DEFINED ${key})
      message(FATAL_ERROR "${key} is a setting of the framework's build, not of a game's: the installed "
        "framework at ${Zarn_DIR} packs and reads content with the keys it was built with. Build and install "
        "the framework with -D${key}=... instead.")
    endif()
  endforeach()
endfunction()
