# Every `test_*` method of every test_*.py in a folder becomes one CTest test named
# <prefix>.<method without test_>, run from that folder with the given timeout and
# environment (a list of NAME=VALUE).
#
# The tests run beside each other and beside the unit tests unless their source says
# otherwise, in decorators of tests/e2e/harness.py on the method or on its class:
#   @harness.alone("why")       nothing else runs meanwhile (RUN_SERIAL, and the label
#                               `alone`): the test records sound or times what it sees, which a
#                               busy machine cannot promise;
#   @harness.holds("resource")  never beside another holder of that resource (RESOURCE_LOCK).
# Each test learns how it was scheduled from PERCUSSOMATIC_E2E_ALONE (1 or 0) and
# PERCUSSOMATIC_E2E_HOLDS (the resources, comma-separated); the harness refuses to record or
# to time a press in a test that is not alone, so a missing mark fails rather than flakes.
function(percussomatic_python_tests prefix folder timeout)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  file(GLOB scripts CONFIGURE_DEPENDS ${folder}/test_*.py)
  set(mark "@harness\\.(alone|holds)\\(")
  foreach(script ${scripts})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${script})
    get_filename_component(module ${script} NAME_WE)
    # Classes, methods and the marks before them, in the order they come.
    file(STRINGS ${script} lines REGEX "^(class |    def |(    )?${mark})")
    set(class_alone OFF)
    set(class_holds "")
    set(pending_alone OFF)
    set(pending_holds "")
    foreach(line ${lines})
      if(line MATCHES "^(    )?@harness\\.alone\\(")
        set(pending_alone ON)
      elseif(line MATCHES "^(    )?@harness\\.holds\\(\"([A-Za-z0-9_-]+)\"\\)")
        list(APPEND pending_holds ${CMAKE_MATCH_2})
      elseif(line MATCHES "^(    )?@harness\\.")
        message(FATAL_ERROR "${script}: a mark CMake cannot read: ${line}")
      elseif(line MATCHES "^class ")
        set(class_alone ${pending_alone})
        set(class_holds ${pending_holds})
        set(pending_alone OFF)
        set(pending_holds "")
      elseif(line MATCHES "^    def (test_[A-Za-z0-9_]+)\\(")
        set(method ${CMAKE_MATCH_1})
        string(REGEX REPLACE "^test_" "" short "${method}")
        set(name ${prefix}.${short})
        set(alone OFF)
        if(class_alone OR pending_alone)
          set(alone ON)
        endif()
        set(holds ${class_holds} ${pending_holds})
        list(REMOVE_DUPLICATES holds)
        string(REPLACE ";" "," holds_text "${holds}")
        if(alone)
          set(alone_flag 1)
        else()
          set(alone_flag 0)
        endif()
        set(environment ${ARGN} PERCUSSOMATIC_E2E_ALONE=${alone_flag} PERCUSSOMATIC_E2E_HOLDS=${holds_text})
        add_test(NAME ${name}
          COMMAND ${Python3_EXECUTABLE} -m unittest -v ${module} -k "*.${method}"
          WORKING_DIRECTORY ${folder})
        set_tests_properties(${name} PROPERTIES
          TIMEOUT ${timeout}
          RUN_SERIAL ${alone}
          ENVIRONMENT "${environment}")
        # The order of a first run (later ones go by the times CTest measured): first those
        # holding a resource, which run one after another beside the rest, then the other
        # tests that share the machine; those that run alone keep the unit tests' cost of 0
        # and come after them, in the order they were added.
        if(alone)
          set_tests_properties(${name} PROPERTIES LABELS alone)
        elseif(holds)
          set_tests_properties(${name} PROPERTIES COST 3)
        else()
          set_tests_properties(${name} PROPERTIES COST 2)
        endif()
        if(holds)
          set_tests_properties(${name} PROPERTIES RESOURCE_LOCK "${holds}")
        endif()
        set(pending_alone OFF)
        set(pending_holds "")
      else()
        # Any other method: marks above it are its own.
        set(pending_alone OFF)
        set(pending_holds "")
      endif()
    endforeach()
  endforeach()
endfunction()

# What the end-to-end harness (tests/e2e/harness.py) needs of every test that uses it.
set(PERCUSSOMATIC_HARNESS_ENVIRONMENT
  PYTHONDONTWRITEBYTECODE=1
  PERCUSSOMATIC_PROGRAM=$<TARGET_FILE:percussomatic>
  PERCUSSOMATIC_LAYOUT_DUMP=$<TARGET_FILE:percussomatic-layout-dump>
  PERCUSSOMATIC_E2E_ARTIFACTS=${CMAKE_BINARY_DIR}/e2e-artifacts)
