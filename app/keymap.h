// SPDX-License-Identifier: MIT
// Qt's key codes to the virtual-key codes that button and macro records
// carry.
#pragma once

#include <QKeyEvent>
#include <QString>

#include <cstdint>

namespace orvin::app {

// The virtual-key code of a pressed key, 0 when the key has none. Left and
// right modifiers are told apart by the native scan code where the
// platform gives one.
uint16_t VirtualKeyOf(const QKeyEvent& event);
// The name of a virtual-key code as profile files write it ("A", "F5",
// "LeftCtrl", "0x7c").
QString VirtualKeyName(uint16_t vk);

}  // namespace orvin::app
