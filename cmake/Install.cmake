# What `cmake --install` puts under the prefix: the two libraries with their headers
# (include/zarn/, included by the same paths as in the tree), the tools and the player (bin/),
# the player's built-in resources (share/zarn/Resources/), the CMake package Zarn
# (lib/cmake/Zarn/: find_package(Zarn CONFIG) gives Zarn::zarn and Zarn::zarnengine, and the
# functions of cmake/ZarnGame.cmake) and the pkg-config file zarn.pc.
include(CMakePackageConfigHelpers)

install(TARGETS zarnengine zarn EXPORT ZarnTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  FILE_SET HEADERS DESTINATION ${ZARN_INSTALL_INCLUDEDIR})
install(TARGETS zarn-pack zarn-serve zarn-keygen zarn-player EXPORT ZarnTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The engine and the content server link none of the framework's own libraries.
set_target_properties(zarnengine zarn-serve PROPERTIES INSTALL_RPATH "")
install(DIRECTORY ${PROJECT_BINARY_DIR}/Resources/ DESTINATION ${ZARN_INSTALL_DATADIR}/Resources)

install(EXPORT ZarnTargets NAMESPACE Zarn:: DESTINATION ${ZARN_INSTALL_CMAKEDIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/ZarnConfig.cmake.in ${PROJECT_BINARY_DIR}/ZarnConfig.cmake
  INSTALL_DESTINATION ${ZARN_INSTALL_CMAKEDIR} PATH_VARS ZARN_INSTALL_DATADIR)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/ZarnConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/ZarnConfig.cmake ${PROJECT_BINARY_DIR}/ZarnConfigVersion.cmake
  ${PROJECT_SOURCE_DIR}/cmake/ZarnGame.cmake DESTINATION ${ZARN_INSTALL_CMAKEDIR})

# The pkg-config file finds its prefix from its own place, so the installed tree can move.
file(RELATIVE_PATH ZARN_PC_TO_PREFIX ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" ZARN_PC_TO_PREFIX "${ZARN_PC_TO_PREFIX}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/zarn.pc.in ${PROJECT_BINARY_DIR}/zarn.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/zarn.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
