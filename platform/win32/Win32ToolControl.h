#pragma once
// One control of a tool window on Win32, as its window record keeps it. Only platform/win32
// includes this header.

#include <cstdint>

#include "platform/ToolWindow.h"
#include "platform/win32/Win32WindowRecord.h"

namespace quillmark::platform::win32windows {

struct ToolControl {
    WindowHandle window = nullptr;
    ControlKind kind = ControlKind::staticText;
    int32_t id = 0;
    HWND hwnd = nullptr;
    HFONT font = nullptr;          // owned
    HBRUSH background = nullptr;   // owned; edit fields with a colour of their own
    COLORREF textColour = 0;
    int32_t minimum = 0;
    int32_t maximum = 100;
    bool startsGroup = false;
    bool swallowChar = false;  // the window took the key, so its character is dropped too
};

}  // namespace quillmark::platform::win32windows
