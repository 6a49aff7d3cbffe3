#pragma once
// The Windows headers as platform/win32 uses them: lean, wide-character, without the min
// and max macros, and without the two macros that would rename functions and types of the
// portable headers (PostAppMessage, CreateEvent). The desktop layer's
// platform/win32/Win32Api.h adds the controls.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef UNICODE
#define UNICODE
#endif
#ifndef _UNICODE
#define _UNICODE
#endif
#include <windows.h>

#undef PostAppMessage
#undef CreateEvent
