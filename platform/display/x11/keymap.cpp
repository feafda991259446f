/*
 * Translates an X key symbol in two independent ways: into a Windows virtual-key code and into the
 * character it types. Both results depend on the symbol alone; no modifier state or display
 * connection is consulted. Codes that run in step with the symbols are computed by offset, the
 * rest looked up one by one.
 */
#include "platform/display/x11/keymap.h"

#include <X11/keysym.h>

namespace platform::display::x11 {

namespace {

struct KeyPair {
  unsigned long keysym;
  UINT vk;
};

// Virtual-key codes from the Windows documentation of virtual-key codes.
constexpr KeyPair kKeys[] = {
    {XK_BackSpace, 0x08},   {XK_Tab, 0x09},          {XK_ISO_Left_Tab, 0x09}, {XK_Clear, 0x0C},
    {XK_Return, 0x0D},      {XK_KP_Enter, 0x0D},     {XK_Shift_L, 0x10},      {XK_Shift_R, 0x10},
    {XK_Control_L, 0x11},   {XK_Control_R, 0x11},    {XK_Alt_L, 0x12},        {XK_Alt_R, 0x12},
    {XK_Meta_L, 0x12},      {XK_Pause, 0x13},        {XK_Caps_Lock, 0x14},    {XK_Escape, 0x1B},
    {XK_space, 0x20},       {XK_Prior, 0x21},        {XK_Next, 0x22},         {XK_End, 0x23},
    {XK_Home, 0x24},        {XK_Left, 0x25},         {XK_Up, 0x26},           {XK_Right, 0x27},
    {XK_Down, 0x28},        {XK_Print, 0x2C},        {XK_Insert, 0x2D},       {XK_Delete, 0x2E},
    {XK_Super_L, 0x5B},     {XK_Super_R, 0x5C},      {XK_Menu, 0x5D},         {XK_KP_Multiply, 0x6A},
    {XK_KP_Add, 0x6B},      {XK_KP_Separator, 0x6C}, {XK_KP_Subtract, 0x6D},  {XK_KP_Decimal, 0x6E},
    {XK_KP_Divide, 0x6F},   {XK_Num_Lock, 0x90},     {XK_Scroll_Lock, 0x91},  {XK_KP_Home, 0x24},
    {XK_KP_End, 0x23},      {XK_KP_Prior, 0x21},     {XK_KP_Next, 0x22},      {XK_KP_Left, 0x25},
    {XK_KP_Up, 0x26},       {XK_KP_Right, 0x27},     {XK_KP_Down, 0x28},      {XK_KP_Insert, 0x2D},
    {XK_KP_Delete, 0x2E},   {XK_semicolon, 0xBA},    {XK_equal, 0xBB},        {XK_comma, 0xBC},
    {XK_minus, 0xBD},       {XK_period, 0xBE},       {XK_slash, 0xBF},        {XK_grave, 0xC0},
    {XK_bracketleft, 0xDB}, {XK_backslash, 0xDC},    {XK_bracketright, 0xDD}, {XK_apostrophe, 0xDE},
};

}  // namespace

UINT VirtualKeyOf(unsigned long keysym) {
  // Both letter cases give the same code, as a virtual key names the key: XK_a and XK_A are both
  // 0x41.
  if (keysym >= XK_a && keysym <= XK_z) return static_cast<UINT>('A' + (keysym - XK_a));
  if (keysym >= XK_A && keysym <= XK_Z) return static_cast<UINT>('A' + (keysym - XK_A));
  if (keysym >= XK_0 && keysym <= XK_9) return static_cast<UINT>('0' + (keysym - XK_0));
  // Keypad digits keep codes apart from the top row: XK_KP_5 gives 0x65, XK_5 gives 0x35.
  if (keysym >= XK_KP_0 && keysym <= XK_KP_9) return static_cast<UINT>(0x60 + (keysym - XK_KP_0));
  if (keysym >= XK_F1 && keysym <= XK_F24) return static_cast<UINT>(0x70 + (keysym - XK_F1));
  // Symbols match exactly, so shifted punctuation finds nothing: XK_semicolon gives 0xBA, XK_colon
  // gives 0.
  for (const KeyPair& k : kKeys)
    if (k.keysym == keysym) return k.vk;
  return 0;
}

uint32_t CharacterOf(unsigned long keysym) {
  // Latin-1 key symbols are their characters; newer ones carry the code point.
  if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF))
    return static_cast<uint32_t>(keysym);
  // The top byte only marks a Unicode symbol and is masked off: 0x010020AC becomes 0x20AC.
  if ((keysym & 0xFF000000) == 0x01000000) return static_cast<uint32_t>(keysym & 0x00FFFFFF);
  // These symbols lie outside both ranges above, so their control characters are spelled out;
  // XK_Return is 0xFF0D but types 0x0D.
  switch (keysym) {
    case XK_BackSpace: return 0x08;
    case XK_Tab: return 0x09;
    case XK_Return:
    case XK_KP_Enter: return 0x0D;
    case XK_Escape: return 0x1B;
    default: return 0;
  }
}

}  // namespace platform::display::x11
