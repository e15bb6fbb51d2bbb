/*
 * orvin_sim.h - control interface of the simulated library.
 *
 * liborvin_dll_sim.so (orvin_dll_sim.dll) exports every function of
 * orvin_dll.h, run against a simulated mouse instead of the HID layer, so a
 * configuration application or a script can be written and tested with no
 * mouse attached. The functions below exist only in the simulated library;
 * a host that finds them knows it is not talking to a real mouse.
 *
 * The simulated mouse is plugged in, in application mode, when the library
 * is first used. Its pauses run on a virtual clock: a command's fixed pause
 * and a firmware update take no real time. Device changes caused by
 * Sim_plug and Sim_unplug reach the device-change callback (once
 * Start_device_listener has been called) before the call returns, on the
 * calling thread. The hidapi entry points are not simulated: they forward
 * to the installed hidapi as in the production library.
 *
 * One state: the mouse keeps, per profile, its report rate, response time,
 * lift-off distance, angle snapping, resolution stages and their colours,
 * stored lighting, button codes, macro blocks and launch targets, and
 * every command that reads a profile returns what the last command that
 * wrote it left there. A lighting preview is shown, never stored; the
 * factory reset brings every profile back to the default one.
 *
 * Kept between runs on request: without Sim_use_state_file (or the
 * environment variable ORVIN_SIM_STATE naming a file, read when the
 * library is first used) every process starts with a mouse fresh from the
 * factory. With a state file, the mouse's whole state - settings,
 * profiles, blocks, mode and the faults still to come - is read from it
 * and written back, atomically, after every change.
 */
#ifndef ORVIN_SIM_H
#define ORVIN_SIM_H

#include "orvin_dll.h"

/* Plugs the mouse in (again) in MODE_APPLICATION or MODE_BOOT_LOADER; a
 * mouse already present is removed first. A mouse plugged in its boot
 * loader stays there, as after an interrupted update, until a firmware
 * update finishes or it is plugged in application mode. Returns 1, or 2
 * for another mode. */
ORVIN_API(int32_t) Sim_plug(int32_t mode);

/* Unplugs the mouse; returns 1. */
ORVIN_API(int32_t) Sim_unplug(void);

/* The mouse's mode: MODE_APPLICATION, MODE_BOOT_LOADER or MODE_NONE. */
ORVIN_API(int32_t) Sim_get_mode(void);

/* Queues one event input report with this code and value for the capture
 * (Capture_cb_data). Returns 1, or 20 when the mouse is not in application
 * mode. */
ORVIN_API(int32_t) Sim_inject_event(uint8_t code, uint8_t value);

/* Milliseconds of virtual time the simulated mouse has spent so far. */
ORVIN_API(uint64_t) Sim_virtual_time_ms(void);

/* ---- state kept in a file ------------------------------------------- */

/* Follows the state file at path (UTF-8) from now on; NULL or "" follows
 * none (the mouse keeps its state in memory). A file present is loaded; a
 * missing one is created, and its folders with it. Returns 1; or 20 with
 * Sim_last_message saying why, when the file is damaged (the mouse starts
 * fresh, the file is kept beside it as path.damaged), was written by a
 * newer version (the mouse starts fresh, the file is left alone and not
 * followed) or cannot be written. */
ORVIN_API(int32_t) Sim_use_state_file(const char *path);

/* Copies the path of the state file followed (NUL-terminated, cut to
 * size) into out; returns the path's length, 0 when none is followed.
 * out may be NULL when size is 0. */
ORVIN_API(uint32_t) Sim_state_file(char *out, uint32_t size);

/* The last message about the state file, as Sim_state_file copies;
 * returns its length, 0 when all went well. */
ORVIN_API(uint32_t) Sim_last_message(char *out, uint32_t size);

/* A mouse fresh from the factory: default profiles, no blocks, no faults,
 * default versions, plugged in application mode (written to the state
 * file followed). Returns 1. */
ORVIN_API(int32_t) Sim_reset(void);

/* ---- faults on call (kept in the state file) ------------------------ */

/* The next count commands are refused: answered with status 0 and not
 * carried out, so each fails with RESULT_FAILED. 0 cancels. Returns 1, or
 * 2 for a negative count. */
ORVIN_API(int32_t) Sim_refuse_commands(int32_t count);

/* With on = 1 the mouse stops answering: it stays present, takes every
 * frame and carries none out, and its answers read busy, so every command
 * fails with RESULT_FAILED after the transport's busy re-reads. 0, a
 * Sim_plug or Sim_reset revives it. Returns 1, or 2 for another value. */
ORVIN_API(int32_t) Sim_set_unresponsive(int32_t on);

#define SIM_FAIL_RETRYABLE 1 /* an error the transport tries again after */
#define SIM_FAIL_FINAL 2     /* an error the transport gives up on at once */

/* The next count set-feature transfers fail with an error of this kind.
 * The transport tries a frame up to four times after a retryable error,
 * so fewer than four retryable failures are absorbed; one final failure
 * fails the command. 0 cancels. Returns 1, or 2 for a negative count or
 * another kind. */
ORVIN_API(int32_t) Sim_fail_transfers(int32_t count, int32_t kind);

/* The faults still to come, each pointer may be NULL: commands to refuse,
 * 1 when not answering, transfers to fail and their kind (0 when none).
 * Returns 1. */
ORVIN_API(int32_t) Sim_pending_faults(int32_t *refusals, int32_t *unresponsive,
                                      int32_t *failures, int32_t *failure_kind);

#endif /* ORVIN_SIM_H */
