// SPDX-License-Identifier: MIT
#include "app/keymap.h"

#include "forms/profile_json.h"

namespace orvin::app {
namespace {

// X11 keyboard scan codes of the right-hand modifiers (the left ones are
// the default).
constexpr quint32 kScanRightShift = 62;
// Like the shift code above, compared with nativeScanCode() in Modifier().
constexpr quint32 kScanRightCtrl = 105;
constexpr quint32 kScanRightAlt = 108;

// Qt reports the same key() for both sides of a modifier, so only the scan code can separate them.
// Any other scan code, including 0 where the platform gives none, counts as the left key.
uint16_t Modifier(const QKeyEvent& e, uint16_t left, uint16_t right, quint32 rightScan) {
  return e.nativeScanCode() == rightScan ? right : left;
}

}  // namespace

uint16_t VirtualKeyOf(const QKeyEvent& e) {
  const int key = e.key();
  const bool keypad = e.modifiers() & Qt::KeypadModifier;
  // Must come before the plain digit test, since Qt gives keypad digits the same key() values: 5
  // on the keypad becomes 0x65, 5 in the top row 0x35.
  if (keypad && key >= Qt::Key_0 && key <= Qt::Key_9) return 0x60 + (key - Qt::Key_0);
  // Qt's letters, digits and function keys are contiguous, as are the virtual-key codes, so an
  // offset is enough: C gives 0x43 and F5 gives 0x74.
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return 0x41 + (key - Qt::Key_A);
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return 0x30 + (key - Qt::Key_0);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 0x70 + (key - Qt::Key_F1);
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return 0x0D;
    case Qt::Key_Escape: return 0x1B;
    case Qt::Key_Backspace: return 0x08;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as Backtab; it is the same physical key.
    case Qt::Key_Backtab: return 0x09;
    case Qt::Key_Space: return 0x20;
    case Qt::Key_CapsLock: return 0x14;
    case Qt::Key_NumLock: return 0x90;
    case Qt::Key_ScrollLock: return 0x91;
    case Qt::Key_Pause: return 0x13;
    case Qt::Key_Print: return 0x2C;
    case Qt::Key_Insert: return 0x2D;
    // On the keypad this is the decimal key with Num Lock off, so it shares 0x6E with the keypad
    // period below.
    case Qt::Key_Delete: return keypad ? 0x6E : 0x2E;
    case Qt::Key_Home: return 0x24;
    case Qt::Key_End: return 0x23;
    case Qt::Key_PageUp: return 0x21;
    case Qt::Key_PageDown: return 0x22;
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_Down: return 0x28;
    case Qt::Key_Shift: return Modifier(e, 0xA0, 0xA1, kScanRightShift);
    case Qt::Key_Control: return Modifier(e, 0xA2, 0xA3, kScanRightCtrl);
    case Qt::Key_Alt: return Modifier(e, 0xA4, 0xA5, kScanRightAlt);
    // Needs no scan code: AltGr is the right Alt key.
    case Qt::Key_AltGr: return 0xA5;
    case Qt::Key_Meta:
    case Qt::Key_Super_L: return 0x5B;
    case Qt::Key_Super_R: return 0x5C;
    case Qt::Key_Menu: return 0x5D;
    case Qt::Key_VolumeDown: return 0xAE;
    case Qt::Key_VolumeUp: return 0xAF;
    case Qt::Key_Asterisk: return keypad ? 0x6A : 0;
    // Off the keypad, plus shares the code of the equals key, so both characters give 0xBB.
    case Qt::Key_Plus: return keypad ? 0x6B : 0xBB;
    case Qt::Key_Semicolon: return 0xBA;
    case Qt::Key_Equal: return 0xBB;
    case Qt::Key_Comma: return 0xBC;
    case Qt::Key_Minus: return keypad ? 0x6D : 0xBD;
    case Qt::Key_Period: return keypad ? 0x6E : 0xBE;
    case Qt::Key_Slash: return keypad ? 0x6F : 0xBF;
    case Qt::Key_QuoteLeft: return 0xC0;
    case Qt::Key_BracketLeft: return 0xDB;
    case Qt::Key_Backslash: return 0xDC;
    case Qt::Key_BracketRight: return 0xDD;
    case Qt::Key_Apostrophe: return 0xDE;
    // Callers take 0 as "no key": the recording area and the capture button both ignore such a
    // press.
    default: return 0;
  }
}

QString VirtualKeyName(uint16_t vk) { return QString::fromStdString(forms::KeyName(vk)); }

}  // namespace orvin::app
