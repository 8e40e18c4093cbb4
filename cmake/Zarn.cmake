# zarn_sources(<out-var> <dir>...): every .cpp below the given folders.
function(zarn_sources out)
  set(files)
  foreach(dir ${ARGN})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND files ${found})
  endforeach()
  if(NOT files)
    set(files ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# zarn_builtin_resources(<target> <dest> <dir>...): every file inside a folder named
# "Resources" below the given folders, merged into one tree at <dest> the way the application
# ships its built-in resources. <target> builds (and rebuilds) the copies.
function(zarn_builtin_resources target dest)
  set(outputs)
  foreach(dir ${ARGN})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*/Resources/*)
    foreach(file ${found})
      string(REGEX REPLACE "^.*/Resources/" "" rel "${file}")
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
