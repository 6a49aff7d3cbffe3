#pragma once
// The Windows headers as the files layer uses them: lean, wide-character, without the min
// and max macros. (The desktop layer's platform/win32/Win32Api.h adds the controls.)

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef UNICODE
#define UNICODE
#endif
#include <windows.h>
