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
 * and written back, atomically, after every change; a read writes
 * nothing. Processes that share the file each lock it (path.lock) for a
 * change, read it again and write it back, so none loses another's
 * change; a change whose state cannot be written fails (the command with
 * RESULT_FAILED or a transfer error) and is not kept, with
 * Sim_last_message saying why.
 */
#ifndef ORVIN_SIM_H
#define ORVIN_SIM_H

#include "orvin_dll.h"

/** Plugs the mouse in (again); a mouse already present is removed first.
 * A mouse plugged in its boot loader stays there, as after an interrupted
 * update, until a firmware update finishes or it is plugged in application
 * mode; plugging in also revives a mouse that stopped answering.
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

/** Follows a state file from now on. A file present is loaded; a missing
 * one is created, with its folders, by the first change. A damaged file leaves a fresh mouse
 * and is kept beside the new one as path.damaged; a file written by a
 * newer version leaves a fresh mouse and is neither overwritten nor
 * followed.
 * @param path the file (UTF-8); NULL or "" follows none (the state stays
 * in memory).
 * @return 1; or 20 when the file was damaged, newer or could not be
 * written, with Sim_last_message saying why. */
ORVIN_API(int32_t) Sim_use_state_file(const char *path);

/** The state file followed.
 * @param out receives the path, NUL-terminated and cut to size; may be
 * NULL when size is 0.
 * @param size the bytes out holds.
 * @return the path's length, 0 when no file is followed. */
ORVIN_API(uint32_t) Sim_state_file(char *out, uint32_t size);

/** What the last load or write of the state file had to say.
 * @param out receives the message as Sim_state_file's path.
 * @param size the bytes out holds.
 * @return the message's length, 0 when all went well. */
ORVIN_API(uint32_t) Sim_last_message(char *out, uint32_t size);

/** A mouse fresh from the factory: default profiles, no blocks, no faults
 * to come, default versions, in application mode (plugged in again only if
 * it was not); written to the state file followed.
 * @return 1. */
ORVIN_API(int32_t) Sim_reset(void);

/** The mouse refuses the next commands: each is answered with status 0
 * and not carried out, so it fails with RESULT_FAILED.
 * @param count commands to refuse; 0 cancels.
 * @return 1, or 2 for a negative count. */
ORVIN_API(int32_t) Sim_refuse_commands(int32_t count);

/** The mouse stops answering: it stays present and takes every frame but
 * carries none out, and every answer reads busy, so each command fails
 * with RESULT_FAILED after the transport's busy re-reads. Sim_plug and
 * Sim_reset revive it.
 * @param on 1 to stop answering, 0 to answer again.
 * @return 1, or 2 for another value. */
ORVIN_API(int32_t) Sim_set_unresponsive(int32_t on);

/** An error the transport tries the frame again after (up to 4 times). */
#define SIM_FAIL_RETRYABLE 1
/** An error the transport gives up on at once. */
#define SIM_FAIL_FINAL 2

/** The next set-feature transfers fail. Fewer than four retryable
 * failures are absorbed by the transport's retries; one final failure
 * fails its command.
 * @param count transfers to fail; 0 cancels.
 * @param kind SIM_FAIL_RETRYABLE or SIM_FAIL_FINAL.
 * @return 1, or 2 for a negative count or another kind. */
ORVIN_API(int32_t) Sim_fail_transfers(int32_t count, int32_t kind);

/** The faults still to come; each pointer may be NULL.
 * @param refusals receives the commands still to refuse.
 * @param unresponsive receives 1 when the mouse does not answer.
 * @param failures receives the transfers still to fail.
 * @param failure_kind receives their kind, 0 when none is to come.
 * @return 1. */
ORVIN_API(int32_t)
Sim_pending_faults(int32_t *refusals, int32_t *unresponsive, int32_t *failures,
                   int32_t *failure_kind);

#endif /* ORVIN_SIM_H */
