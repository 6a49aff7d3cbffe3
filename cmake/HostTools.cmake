# The build-machine half of a cross build: only the asset generators, compiled with the host
# compiler (the art generator draws with cairo, which the target has not). The cross build
# imports them from the file this writes (cmake/WindowsBuild.cmake) and runs them itself.
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo pangocairo)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)

set(PERCUSSOMATIC_ASSET_DIR ${CMAKE_BINARY_DIR}/generated_assets)
file(MAKE_DIRECTORY ${PERCUSSOMATIC_ASSET_DIR})
add_subdirectory(assets)

export(TARGETS generate_art generate_instruments
  NAMESPACE host::
  FILE ${CMAKE_BINARY_DIR}/PercussomaticHostTools.cmake)
