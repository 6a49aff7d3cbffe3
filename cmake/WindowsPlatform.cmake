# The Windows platform libraries. The portable helpers, GDI+ drawing and the Windows files
# layer are shared by the headless library the test programs link and by the desktop one.
file(GLOB PERCUSSOMATIC_WIN32_DRAWING_SOURCES CONFIGURE_DEPENDS platform/win32/drawing/*.cpp)
file(GLOB PERCUSSOMATIC_WIN32_FILES_SOURCES CONFIGURE_DEPENDS platform/win32/files/*.cpp)
# What the winmm MIDI input makes of the system's answers, which the Windows tests feed.
file(GLOB PERCUSSOMATIC_WIN32_WINMM_SOURCES CONFIGURE_DEPENDS platform/win32/winmm/*.cpp)
file(GLOB PERCUSSOMATIC_SHARED_PLATFORM_SOURCES CONFIGURE_DEPENDS platform/common/*.cpp)
list(APPEND PERCUSSOMATIC_SHARED_PLATFORM_SOURCES
  ${PERCUSSOMATIC_WIN32_DRAWING_SOURCES} ${PERCUSSOMATIC_WIN32_FILES_SOURCES} ${PERCUSSOMATIC_WIN32_WINMM_SOURCES})

# The system libraries the Windows layers call; every one ships with Windows.
set(PERCUSSOMATIC_WIN32_SYSTEM_LIBRARIES
  gdiplus winmm comctl32 ole32 uuid shlwapi shell32 user32 gdi32 kernel32)

file(GLOB PERCUSSOMATIC_HEADLESS_SOURCES CONFIGURE_DEPENDS platform/headless/*.cpp)
add_library(platform_headless STATIC ${PERCUSSOMATIC_HEADLESS_SOURCES} ${PERCUSSOMATIC_SHARED_PLATFORM_SOURCES})
target_include_directories(platform_headless PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(platform_headless PUBLIC Threads::Threads ${PERCUSSOMATIC_WIN32_SYSTEM_LIBRARIES})

file(GLOB PERCUSSOMATIC_WIN32_DESKTOP_SOURCES CONFIGURE_DEPENDS platform/win32/*.cpp)
if(PERCUSSOMATIC_WIN32_DESKTOP_SOURCES)
  add_library(platform_win32 STATIC ${PERCUSSOMATIC_WIN32_DESKTOP_SOURCES} ${PERCUSSOMATIC_SHARED_PLATFORM_SOURCES})
  target_include_directories(platform_win32 PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(platform_win32 PUBLIC Threads::Threads ${PERCUSSOMATIC_WIN32_SYSTEM_LIBRARIES})
  # Link sessions: the Linux build's source over the same library (cmake/Link.cmake).
  target_sources(platform_win32 PRIVATE ${PERCUSSOMATIC_LINK_SOURCES})
  percussomatic_use_link(platform_win32)
endif()
