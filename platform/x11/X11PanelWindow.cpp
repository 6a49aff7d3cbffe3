/*
 * Wraps one child window on its own Xlib connection together with a cairo surface that draws to
 * it. Opening creates both, and the other calls take the returned pointer until closing frees it;
 * those calls accept null and then do nothing. Input is pulled rather than delivered: the owner
 * calls the event function until it returns false, and repaints when exposed was set. Drawing goes
 * through the surface, whose size has to follow the window's, and ends with a flush because no
 * event loop here would send the requests.
 */
#include "platform/x11/X11PanelWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <cairo-xlib.h>

#include "platform/cairo/CairoHandles.h"

namespace quillmark::platform::x11 {

struct PanelWindow {
    Display* display = nullptr;
    ::Window window = 0;
    PixelSize size;
    cairo_surface_t* surface = nullptr;
};

namespace {

uint32_t KeyCodeOf(KeySym key) {
    switch (key) {
        // The keysym arrives without Shift applied, so on a layout with + above = the plus key
        // shows up as XK_equal.
        case XK_plus:
        case XK_equal:
            return kKeyPlus;
        case XK_minus:
            return kKeyMinus;
        case XK_KP_Add:
            return kKeyNumpadPlus;
        case XK_KP_Subtract:
            return kKeyNumpadMinus;
        case XK_Escape:
            return kKeyEscape;
        default:
            return 0;
    }
}

KeyModifiers ModifiersOf(unsigned int state) {
    KeyModifiers modifiers;
    modifiers.shift = (state & ShiftMask) != 0;
    modifiers.ctrl = (state & ControlMask) != 0;
    return modifiers;
}

}  // namespace

PanelWindow* OpenPanelWindow(unsigned long parent, PixelSize size) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return nullptr;
    const int screen = DefaultScreen(display);
    XSetWindowAttributes attributes{};
    attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask |
                            StructureNotifyMask;
    // The server fills newly exposed areas with this by itself, so they are black until the owner
    // presents a picture.
    attributes.background_pixel = BlackPixel(display, screen);
    const ::Window window = XCreateWindow(display, static_cast<::Window>(parent), 0, 0,
                                          static_cast<unsigned>(size.width), static_cast<unsigned>(size.height), 0,
                                          CopyFromParent, InputOutput, CopyFromParent, CWEventMask | CWBackPixel,
                                          &attributes);
    if (window == 0) {
        XCloseDisplay(display);
        return nullptr;
    }
    XMapWindow(display, window);
    auto* panel = new PanelWindow{display, window, size, nullptr};
    panel->surface = cairo_xlib_surface_create(display, window, DefaultVisual(display, screen), size.width, size.height);
    XFlush(display);
    return panel;
}

void ClosePanelWindow(PanelWindow* window) {
    if (window == nullptr) return;
    // The surface draws through the window and the connection, so it goes first and the connection
    // last.
    cairo_surface_destroy(window->surface);
    XDestroyWindow(window->display, window->window);
    XCloseDisplay(window->display);
    delete window;
}

unsigned long PanelWindowId(const PanelWindow* window) { return window != nullptr ? window->window : 0; }

void ResizePanelWindow(PanelWindow* window, PixelSize size) {
    if (window == nullptr) return;
    window->size = size;
    XResizeWindow(window->display, window->window, static_cast<unsigned>(size.width), static_cast<unsigned>(size.height));
    cairo_xlib_surface_set_size(window->surface, size.width, size.height);
    XFlush(window->display);
}

bool NextPanelEvent(PanelWindow* window, MainWindowEvent& event, bool& exposed) {
    if (window == nullptr) return false;
    // XNextEvent blocks on an empty queue; asking XPending first keeps this call from stalling the
    // host.
    while (XPending(window->display) > 0) {
        XEvent x;
        XNextEvent(window->display, &x);
        switch (x.type) {
            case Expose:
                // Set but not cleared here, so several exposures merge into one repaint and the
                // caller resets the flag.
                exposed = true;
                break;
            case ButtonPress:
                if (x.xbutton.button == Button1) {
                    event = LeftPressEvent{x.xbutton.x, x.xbutton.y};
                    return true;
                }
                // X reports a wheel step as a press of button 4 (up) or 5 (down). The position is
                // in root coordinates, unlike the window coordinates of the other mouse events.
                if (x.xbutton.button == Button4 || x.xbutton.button == Button5) {
                    event = WheelEvent{x.xbutton.button == Button4 ? kWheelNotch : -kWheelNotch,
                                       ModifiersOf(x.xbutton.state), x.xbutton.x_root, x.xbutton.y_root};
                    return true;
                }
                break;
            case ButtonRelease:
                if (x.xbutton.button == Button1) {
                    event = LeftReleaseEvent{x.xbutton.x, x.xbutton.y};
                    return true;
                }
                break;
            case MotionNotify:
                event = MouseMoveEvent{x.xmotion.x, x.xmotion.y};
                return true;
            case KeyPress: {
                const uint32_t code = KeyCodeOf(XLookupKeysym(&x.xkey, 0));
                if (code != 0) {
                    event = KeyDownEvent{code, ModifiersOf(x.xkey.state)};
                    return true;
                }
                break;
            }
            default:
                break;
        }
    }
    return false;
}

void PresentPanel(PanelWindow* window, const Image& picture, const PixelRect& rect) {
    if (window == nullptr || picture.surface == nullptr) return;
    cairo_t* cr = cairo_create(window->surface);
    // SOURCE replaces the window's pixels instead of blending over what was there.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, picture.surface, 0, 0);
    // The right and bottom edges lie outside the area: left 10 and right 50 copy 40 columns, taken
    // from the same place in the picture.
    cairo_rectangle(cr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(window->surface);
    XFlush(window->display);
}

}  // namespace quillmark::platform::x11
