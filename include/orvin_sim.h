/* SPDX-License-Identifier: MIT */
/**
 * @file orvin_sim.h
 * @brief Control interface of the simulated library.
 *
 * liborvin_dll_sim.so (orvin_dll_sim.dll) exports every function of
 * orvin_dll.h, run against a simulated mouse instead of the HID layer, so a
 * configuration application or a script can be written and tested with no
 * mouse attached. The functions below exist only in the simulated library;
 * a host that finds them knows it is not talking to a real mouse.
 *
 * The simulated mouse is plugged in, in application mode, when the library
 * is first used. Its pauses run on a virtual clock: a command's fixed pause
 * and a firmware update take no real time (unless Sim_set_pace asks for
 * it). Device changes caused by
 * Sim_plug and Sim_unplug reach the device-change callback (once
 * Start_device_listener has been called) before the call returns, on the
 * calling thread. The hidapi entry points are not simulated: they forward
 * to the installed hidapi as in the production library.
 */
#ifndef ORVIN_SIM_H
#define ORVIN_SIM_H

#include "orvin_dll.h"

/** Plugs the mouse in (again); a mouse already present is removed first.
 * @param mode MODE_APPLICATION or MODE_BOOT_LOADER.
 * @return 1, or 2 for another mode. */
ORVIN_API(int32_t) Sim_plug(int32_t mode);

/** Unplugs the mouse.
 * @return 1. */
ORVIN_API(int32_t) Sim_unplug(void);

/** The mouse's mode.
 * @return MODE_APPLICATION, MODE_BOOT_LOADER or MODE_NONE. */
ORVIN_API(int32_t) Sim_get_mode(void);

/** Queues one event input report for the capture (Capture_cb_data).
 * @param code the event's code byte.
 * @param value the event's value byte.
 * @return 1, or 20 when the mouse is not in application mode. */
ORVIN_API(int32_t) Sim_inject_event(uint8_t code, uint8_t value);

/** Milliseconds of virtual time the simulated mouse has spent so far.
 * @return the milliseconds. */
ORVIN_API(uint64_t) Sim_virtual_time_ms(void);

/** Makes each pause also take real time.
 * @param pace 1 as long as on a real mouse, 0.05 a twentieth, 0 (the
 * default) none.
 * @return 1, or 2 for a pace below 0, above 10 or not a number. */
ORVIN_API(int32_t) Sim_set_pace(double pace);

#endif /* ORVIN_SIM_H */
