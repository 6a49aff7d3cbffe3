#pragma once
// The Windows headers of the files layer, with the common controls and the message crackers
// the windows use.

#include "platform/win32/files/WindowsHeaders.h"

#include <commctrl.h>
#include <windowsx.h>
