# The zip for Windows users: the program and a short README in one folder; the program needs
# nothing else (`cpack` in the Windows build folder makes percussomatic-<version>-windows-x64.zip).
install(TARGETS percussomatic RUNTIME DESTINATION .)
# CR LF, so every editor a Windows user has reads it.
configure_file(${CMAKE_CURRENT_LIST_DIR}/README.txt.in ${CMAKE_BINARY_DIR}/packaging/README.txt
  @ONLY NEWLINE_STYLE CRLF)
install(FILES ${CMAKE_BINARY_DIR}/packaging/README.txt DESTINATION .)

set(CPACK_PACKAGE_NAME percussomatic)
set(CPACK_PACKAGE_VENDOR "The Percussomatic developers")
set(CPACK_PACKAGE_FILE_NAME percussomatic-${PROJECT_VERSION}-windows-x64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR ZIP)
include(CPack)
