# Compares every file of NAMES between the folders FIRST and SECOND: both must have it, with
# the same bytes.
foreach(name IN LISTS NAMES)
  foreach(folder "${FIRST}" "${SECOND}")
    if(NOT EXISTS "${folder}/${name}")
      message(FATAL_ERROR "${folder}/${name} is missing")
    endif()
  endforeach()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${FIRST}/${name}" "${SECOND}/${name}"
                  RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    message(FATAL_ERROR "${name}: ${FIRST}/${name} and ${SECOND}/${name} differ")
  endif()
endforeach()
list(LENGTH NAMES count)
message(STATUS "${count} files alike")
