# percussomatic.exe: a windows-subsystem program, statically linked, with its icon, version
# and manifest as resources (platform/win32/resources).
if(NOT TARGET platform_win32)
  return()
endif()
enable_language(RC)

# The version four numbers long, as the version resource and the manifest spell it.
set(version_parts ${PROJECT_VERSION_MAJOR} ${PROJECT_VERSION_MINOR} ${PROJECT_VERSION_PATCH} ${PROJECT_VERSION_TWEAK})
list(TRANSFORM version_parts REPLACE "^$" "0")
list(JOIN version_parts "," PERCUSSOMATIC_VERSION_COMMAS)
list(JOIN version_parts "." PERCUSSOMATIC_VERSION_QUAD)

set(resources ${CMAKE_SOURCE_DIR}/platform/win32/resources)
set(PERCUSSOMATIC_ICON_FILE ${PERCUSSOMATIC_ASSET_DIR}/AppIcon.ico)
set(PERCUSSOMATIC_MANIFEST_FILE ${CMAKE_BINARY_DIR}/percussomatic.manifest)
configure_file(${resources}/percussomatic.manifest ${PERCUSSOMATIC_MANIFEST_FILE} @ONLY)
configure_file(${resources}/percussomatic.rc.in ${CMAKE_BINARY_DIR}/percussomatic.rc @ONLY)
set_source_files_properties(${CMAKE_BINARY_DIR}/percussomatic.rc PROPERTIES
  OBJECT_DEPENDS "${PERCUSSOMATIC_ICON_FILE};${PERCUSSOMATIC_MANIFEST_FILE}")

add_executable(percussomatic WIN32 app/Main.cpp ${CMAKE_BINARY_DIR}/percussomatic.rc)
add_dependencies(percussomatic art_assets)
# The core and the platform call into each other (dispatch one way, services the other).
target_link_libraries(percussomatic PRIVATE "$<LINK_GROUP:RESCAN,percussomatic_core,platform_win32>")
# Beside the build folder's top, where scripts/build-windows promises it.
set_target_properties(percussomatic PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

add_subdirectory(tests/windows_program)
