# zarn_glob(<out-var> <pattern> <dir>...): the files matching the pattern below the given folders.
function(zarn_glob out pattern)
  set(files)
  foreach(dir ${ARGN})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/${pattern})
    list(APPEND files ${found})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# zarn_sources(<out-var> <dir>...): every .cpp below the given folders.
function(zarn_sources out)
  zarn_glob(files "*.cpp" ${ARGN})
  if(NOT files)
    set(files ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# zarn_headers(<target> <dir>...): every header below the given folders, the target's public
# headers. They are included by their path from the top of the tree ("Engine/Core/Log.h"), here
# and as installed under include/zarn/.
function(zarn_headers target)
  zarn_glob(files "*.h" ${ARGN})
  target_sources(${target} PUBLIC FILE_SET HEADERS BASE_DIRS ${PROJECT_SOURCE_DIR} FILES ${files})
endfunction()

# zarn_builtin_resources(<target> <dest> <dir>...): every file inside a folder named
# "Resources" below the given folders, merged into one tree at <dest> the way the application
# ships its built-in resources. <target> builds (and rebuilds) the copies.
function(zarn_builtin_resources target dest)
  set(outputs)
  foreach(dir ${ARGN})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*)
    foreach(file ${found})
      file(RELATIVE_PATH inside ${PROJECT_SOURCE_DIR}/${dir} ${file})
      if(NOT "/${inside}" MATCHES "/Resources/")
        continue()
      endif()
      string(REGEX REPLACE "^.*/Resources/" "" rel "/${inside}")
      set(out ${dest}/${rel})
      if(out IN_LIST outputs)
        message(FATAL_ERROR "Built-in resource '${rel}' is given twice (again by ${file})")
      endif()
      add_custom_command(OUTPUT ${out} COMMAND ${CMAKE_COMMAND} -E copy_if_different ${file} ${out}
        DEPENDS ${file} VERBATIM)
      list(APPEND outputs ${out})
    endforeach()
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${outputs})
endfunction()
