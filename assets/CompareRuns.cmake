# Runs GENERATOR into two fresh folders under WORK_DIR (the second run with the extra
# arguments SECOND_ARGS, if any) and compares every file of FILES between the two runs and
# with the build's copy in ASSET_DIR: a generator must give the same bytes every time.
file(REMOVE_RECURSE ${WORK_DIR})
set(first_args "")
set(second_args ${SECOND_ARGS})
foreach(run first second)
  file(MAKE_DIRECTORY ${WORK_DIR}/${run})
  execute_process(COMMAND ${GENERATOR} ${WORK_DIR}/${run} ${${run}_args} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the ${run} run of the generator failed: ${status}")
  endif()
endforeach()
foreach(name IN LISTS FILES)
  foreach(other "${WORK_DIR}/second/${name}" "${ASSET_DIR}/${name}")
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${WORK_DIR}/first/${name}" "${other}"
                    RESULT_VARIABLE differs)
    if(NOT differs EQUAL 0)
      message(FATAL_ERROR "${name}: ${WORK_DIR}/first/${name} and ${other} differ")
    endif()
  endforeach()
endforeach()
file(REMOVE_RECURSE ${WORK_DIR})
