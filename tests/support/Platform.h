#pragma once
// Which system a test program was built for, for the few expectations that can only hold on
// one of them (the system's own words for an error, a device only one of them has). A test
// that differs says so with these, next to the reason; it is never left out.

namespace quillmark::testing {

#ifdef _WIN32
inline constexpr bool kOnWindows = true;
inline constexpr const char* kPlatformName = "Windows";
#else
inline constexpr bool kOnWindows = false;
inline constexpr const char* kPlatformName = "Linux";
#endif

// What platform::JoinPath puts between a folder and a name: the system's own separator.
inline constexpr char kPathSeparator = kOnWindows ? '\\' : '/';

// The value that holds on this system.
template <typename T>
constexpr T OnThisPlatform(T onLinux, T onWindows) {
    return kOnWindows ? onWindows : onLinux;
}

}  // namespace quillmark::testing
