/*
 * Translates a GDK key value into a virtual-key code. Runs of consecutive values (letters, digits,
 * keypad digits, F1 to F12) are computed by offset; the rest is looked up by a linear search of a
 * fixed table, and a miss gives 0. It keeps no state, so calls can come in any order.
 */
#include "platform/gtk/GtkKeyCodes.h"

#include <gdk/gdkkeysyms.h>

namespace quillmark::platform::gtkkeys {

namespace {

struct KeyPair {
    unsigned int keyval;
    uint32_t code;
};

// Several key values may share a code: left and right modifiers, or the two characters of one key.
// Shift+Tab arrives as ISO_Left_Tab, so it needs its own row to count as Tab.
constexpr KeyPair kNamedKeys[] = {
    {GDK_KEY_BackSpace, 8},     {GDK_KEY_Tab, 9},           {GDK_KEY_ISO_Left_Tab, 9},
    {GDK_KEY_Return, 13},       {GDK_KEY_KP_Enter, 13},     {GDK_KEY_Shift_L, 16},
    {GDK_KEY_Shift_R, 16},      {GDK_KEY_Control_L, 17},    {GDK_KEY_Control_R, 17},
    {GDK_KEY_Alt_L, 18},        {GDK_KEY_Alt_R, 18},        {GDK_KEY_Pause, 19},
    {GDK_KEY_Escape, 27},       {GDK_KEY_space, 32},        {GDK_KEY_Page_Up, 33},
    {GDK_KEY_Page_Down, 34},    {GDK_KEY_End, 35},          {GDK_KEY_Home, 36},
    {GDK_KEY_Left, 37},         {GDK_KEY_Up, 38},           {GDK_KEY_Right, 39},
    {GDK_KEY_Down, 40},         {GDK_KEY_Insert, 45},       {GDK_KEY_Delete, 46},
    {GDK_KEY_KP_Multiply, 106}, {GDK_KEY_KP_Add, 107},      {GDK_KEY_KP_Subtract, 109},
    {GDK_KEY_KP_Decimal, 110},  {GDK_KEY_KP_Divide, 111},   {GDK_KEY_semicolon, 186},
    {GDK_KEY_colon, 186},       {GDK_KEY_equal, 187},       {GDK_KEY_plus, 187},
    {GDK_KEY_comma, 188},       {GDK_KEY_less, 188},        {GDK_KEY_minus, 189},
    {GDK_KEY_underscore, 189},  {GDK_KEY_period, 190},      {GDK_KEY_greater, 190},
    {GDK_KEY_slash, 191},       {GDK_KEY_question, 191},
};

}  // namespace

uint32_t VirtualKeyFor(unsigned int keyval) {
    if (keyval >= GDK_KEY_a && keyval <= GDK_KEY_z) return 'A' + (keyval - GDK_KEY_a);
    if (keyval >= GDK_KEY_A && keyval <= GDK_KEY_Z) return 'A' + (keyval - GDK_KEY_A);
    if (keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9) return '0' + (keyval - GDK_KEY_0);
    // Keypad 3 gives 96 + 3 = 99, apart from the 51 of the main row's 3.
    if (keyval >= GDK_KEY_KP_0 && keyval <= GDK_KEY_KP_9) return 96 + (keyval - GDK_KEY_KP_0);
    if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F12) return 112 + (keyval - GDK_KEY_F1);
    for (const KeyPair& pair : kNamedKeys) {
        if (pair.keyval == keyval) return pair.code;
    }
    return 0;
}

}  // namespace quillmark::platform::gtkkeys
