# What the Windows cross build (cmake/mingw-w64-x86_64.cmake) needs before any target is made:
# the host-built asset generators, GoogleTest compiled for the target, Wine to run the test
# programs, and paths the test programs can open under Wine.

# Everything statically linked: the program and the test programs need no mingw DLLs.
add_link_options(-static)
# -O2 as in the Linux builds: GCC 12 at -O3 warns of overlapping copies inside std::string
# that cannot happen (-Wrestrict), which -Werror would make fatal.
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")

# ---- Asset generators, built for the build machine ----------------------------------------
# scripts/build-windows makes the host build first; a build here brings it up to date before
# the generators run, so a changed generator source regenerates the assets.
set(PERCUSSOMATIC_HOST_TOOLS "" CACHE FILEPATH
  "PercussomaticHostTools.cmake of a host build configured with -DPERCUSSOMATIC_HOST_TOOLS_ONLY=ON")
if(NOT EXISTS "${PERCUSSOMATIC_HOST_TOOLS}")
  message(FATAL_ERROR "The cross build runs the asset generators of a host build: configure one "
    "with -DPERCUSSOMATIC_HOST_TOOLS_ONLY=ON and pass its PercussomaticHostTools.cmake as "
    "-DPERCUSSOMATIC_HOST_TOOLS=... (scripts/build-windows does both).")
endif()
include(${PERCUSSOMATIC_HOST_TOOLS})
get_filename_component(host_tools_dir ${PERCUSSOMATIC_HOST_TOOLS} DIRECTORY)
set(host_generator_files "")
foreach(generator generate_art generate_instruments)
  get_target_property(location host::${generator} LOCATION)
  list(APPEND host_generator_files ${location})
endforeach()
add_custom_target(host_asset_generators
  COMMAND ${CMAKE_COMMAND} --build ${host_tools_dir} --target generate_art generate_instruments
  BYPRODUCTS ${host_generator_files}
  COMMENT "Bringing the host build's asset generators up to date"
  USES_TERMINAL
  VERBATIM)

# ---- GoogleTest for the target, from the sources Debian ships -----------------------------
set(PERCUSSOMATIC_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's source tree")
# GoogleTest is not held to this project's warning flags.
get_directory_property(project_compile_options COMPILE_OPTIONS)
set(googletest_compile_options ${project_compile_options})
list(FILTER googletest_compile_options EXCLUDE REGEX "^-W")
set_directory_properties(PROPERTIES COMPILE_OPTIONS "${googletest_compile_options}")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
# No test uses GoogleMock.
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
# Its own list names the target GTest::gtest_main, as find_package does.
add_subdirectory(${PERCUSSOMATIC_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
set_directory_properties(PROPERTIES COMPILE_OPTIONS "${project_compile_options}")

# ---- Running the test programs ------------------------------------------------------------
# Wine in a prefix of this build's own; scripts/wine-run makes it on first use and turns the
# console's CR LF into LF, so output reads as on Linux.
set(PERCUSSOMATIC_WINEPREFIX ${CMAKE_BINARY_DIR}/wine-prefix CACHE PATH "Wine prefix the tests run in")
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/scripts/wine-run ${PERCUSSOMATIC_WINEPREFIX})
# A process under Wine costs up to a second, so each program runs all of its tests in one
# (which also shows a test that leans on what an earlier one left behind); the Linux build
# runs them one by one.
set(PERCUSSOMATIC_TEST_PROGRAMS_WHOLE ON)

# The test programs name files of the build tree; under Wine the host's root is drive Z:.
set(PERCUSSOMATIC_TEST_PATH_PREFIX Z:)
