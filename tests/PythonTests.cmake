# Every `test_*` method of every test_*.py in a folder becomes one CTest test named
# <prefix>.<method without test_>, run alone (RUN_SERIAL) from that folder with the given
# timeout and environment (a list of NAME=VALUE).
function(percussomatic_python_tests prefix folder timeout)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  file(GLOB scripts CONFIGURE_DEPENDS ${folder}/test_*.py)
  foreach(script ${scripts})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${script})
    get_filename_component(module ${script} NAME_WE)
    file(STRINGS ${script} methods REGEX "^    def test_[A-Za-z0-9_]+\\(")
    foreach(line ${methods})
      string(REGEX REPLACE "^    def (test_[A-Za-z0-9_]+)\\(.*" "\\1" method "${line}")
      string(REGEX REPLACE "^test_" "" short "${method}")
      add_test(NAME ${prefix}.${short}
        COMMAND Python3::Interpreter -m unittest -v ${module} -k "*.${method}"
        WORKING_DIRECTORY ${folder})
      set_tests_properties(${prefix}.${short} PROPERTIES
        TIMEOUT ${timeout}
        RUN_SERIAL TRUE
        ENVIRONMENT "${ARGN}")
    endforeach()
  endforeach()
endfunction()

# What the end-to-end harness (tests/e2e/harness.py) needs of every test that uses it.
set(PERCUSSOMATIC_HARNESS_ENVIRONMENT
  PYTHONDONTWRITEBYTECODE=1
  PERCUSSOMATIC_PROGRAM=$<TARGET_FILE:percussomatic>
  PERCUSSOMATIC_LAYOUT_DUMP=$<TARGET_FILE:percussomatic-layout-dump>
  PERCUSSOMATIC_E2E_ARTIFACTS=${CMAKE_BINARY_DIR}/e2e-artifacts)
