# Link sessions over the system's library, in both builds: ableton-link-dev, header-only over
# libasio-dev's standalone asio. One source implements the seam for either system
# (PERCUSSOMATIC_LINK_SOURCES); the headless twin stands in for it in the unit tests, so it is
# kept out of platform/common's glob. percussomatic_use_link(target) gives a target the
# library's headers, its platform and the system libraries it calls.
set(PERCUSSOMATIC_LINK_SOURCES ${CMAKE_SOURCE_DIR}/platform/common/link/AbletonLinkSession.cpp)

if(WIN32)
  # The headers are the host's (no mingw package has them), but the cross compiler must never
  # search the host's /usr/include as a whole: glibc's headers there would shadow mingw's. It
  # gets a folder of this build holding links to the two trees alone.
  find_path(PERCUSSOMATIC_HOST_LINK_DIR ableton/Link.hpp PATHS /usr/include
    NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  find_path(PERCUSSOMATIC_HOST_ASIO_DIR asio.hpp PATHS /usr/include
    NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  set(PERCUSSOMATIC_LINK_INCLUDE_DIR ${CMAKE_BINARY_DIR}/link-include)
  file(REMOVE_RECURSE ${PERCUSSOMATIC_LINK_INCLUDE_DIR})
  file(MAKE_DIRECTORY ${PERCUSSOMATIC_LINK_INCLUDE_DIR})
  file(CREATE_LINK ${PERCUSSOMATIC_HOST_LINK_DIR}/ableton ${PERCUSSOMATIC_LINK_INCLUDE_DIR}/ableton SYMBOLIC)
  file(CREATE_LINK ${PERCUSSOMATIC_HOST_ASIO_DIR}/asio ${PERCUSSOMATIC_LINK_INCLUDE_DIR}/asio SYMBOLIC)
  file(CREATE_LINK ${PERCUSSOMATIC_HOST_ASIO_DIR}/asio.hpp ${PERCUSSOMATIC_LINK_INCLUDE_DIR}/asio.hpp SYMBOLIC)
  # The library names three system headers as Windows spells them, mingw-w64's in lower case.
  foreach(header WS2tcpip.h WinSock2.h Windows.h)
    string(TOLOWER ${header} lower)
    file(WRITE ${PERCUSSOMATIC_LINK_INCLUDE_DIR}/${header} "#include <${lower}>\n")
  endforeach()
  # asio takes Windows XP unless told otherwise; the program's manifest asks for Windows 10.
  set(PERCUSSOMATIC_LINK_DEFINITIONS LINK_PLATFORM_WINDOWS=1 _WIN32_WINNT=0x0A00)
  # Sockets and the interfaces' addresses; both ship with Windows.
  set(PERCUSSOMATIC_LINK_LIBRARIES ws2_32 iphlpapi)
else()
  find_path(PERCUSSOMATIC_LINK_INCLUDE_DIR ableton/Link.hpp REQUIRED)
  set(PERCUSSOMATIC_LINK_DEFINITIONS LINK_PLATFORM_LINUX=1)
  set(PERCUSSOMATIC_LINK_LIBRARIES Threads::Threads)
endif()

function(percussomatic_use_link target)
  target_include_directories(${target} SYSTEM PRIVATE ${PERCUSSOMATIC_LINK_INCLUDE_DIR})
  target_compile_definitions(${target} PRIVATE ${PERCUSSOMATIC_LINK_DEFINITIONS})
  target_link_libraries(${target} PRIVATE ${PERCUSSOMATIC_LINK_LIBRARIES})
endfunction()
