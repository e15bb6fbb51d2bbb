/* SPDX-License-Identifier: MIT */
/**
 * @file orvin_diag.h
 * @brief Diagnostics of the orvin configuration library.
 *
 * An extension next to orvin_dll.h: it tells a host why the library found
 * no mouse, which the device commands' results (20, 255) do not, and hands
 * a host that asks for it a trace of what the library does. Same calling
 * convention and rules as orvin_dll.h.
 */
#ifndef ORVIN_DIAG_H
#define ORVIN_DIAG_H

#include "orvin_dll.h"

/** @name Search reasons
 * Why the last search for the mouse's configuration interface ended as it
 * did. Only the search for the configuration link counts (the open
 * functions, Get_device_status, a device command's open check, the
 * firmware update); a command on a link already open searches nothing and
 * leaves the reason as it was. On Windows the interfaces are named through
 * query-only opens; an interface that cannot even be asked counts as no
 * node of the mouse.
 * @{ */
#define ORVIN_SEARCH_NOT_YET 0 /**< no search since the library was loaded */
#define ORVIN_SEARCH_FOUND 1   /**< the last search opened the mouse */
#define ORVIN_SEARCH_NO_HIDAPI                                                            \
  2                                  /**< the HID layer is missing (hidapi not installed; \
                                        Windows: the HID interface list cannot be had) */
#define ORVIN_SEARCH_NO_DEVICE 3     /**< no node of the mouse is present */
#define ORVIN_SEARCH_NO_PERMISSION 4 /**< a node of the mouse that this user may not open */
#define ORVIN_SEARCH_OPEN_FAILED 5   /**< a node of the mouse could not be opened otherwise */
#define ORVIN_SEARCH_BUSY                                                         \
  6 /**< another program is using the mouse: a device command waited for its turn \
       as long as the longest command takes and failed with 20. Set by that       \
       command, and back to ORVIN_SEARCH_FOUND at the next command that gets its  \
       turn */
/** @} */

/** Why the last search for the mouse's configuration interface ended as it
 * did. Takes no lock, never touches the device; safe from any thread.
 * 32-bit result.
 * @return one of the ORVIN_SEARCH_ codes. */
ORVIN_API(int32_t) Get_last_search_reason(void);

#if defined(__cplusplus) || (defined(__STDC_VERSION__) && __STDC_VERSION__ >= 199901L)
/** A search reason in words, as the library's trace and orvinctl doctor say
 * it ("no node of the mouse"). Defined here, beside the codes, so that every
 * host says the same; not an export (C99 and C++ hosts).
 * @param reason one of the ORVIN_SEARCH_ codes.
 * @return a constant text, never null ("unknown reason" for another code). */
static inline const char *orvin_search_reason_text(int32_t reason) {
    switch (reason) {
        case ORVIN_SEARCH_NOT_YET: return "no search made";
        case ORVIN_SEARCH_FOUND: return "found the mouse";
        case ORVIN_SEARCH_NO_HIDAPI: return "hidapi is missing";
        case ORVIN_SEARCH_NO_DEVICE: return "no node of the mouse";
        case ORVIN_SEARCH_NO_PERMISSION: return "a node of the mouse that this user may not open";
        case ORVIN_SEARCH_OPEN_FAILED: return "the mouse's node could not be opened";
        case ORVIN_SEARCH_BUSY: return "another program is using the mouse";
        default: return "unknown reason";
    }
}
#endif

/** @name Log levels
 * The trace of what the library does, one line at a time, for a host that
 * shows it (a --verbose option, a bug report). A line is plain text
 * without a newline ("sent a1 version query (64 bytes): a1 02 ...").
 * @{ */
#define ORVIN_LOG_OFF 0 /**< no trace; the library formats nothing */
#define ORVIN_LOG_INFO                                       \
  1 /**< searches and opens of the mouse, retries with their \
         pauses, the start and end of the library's threads */
#define ORVIN_LOG_DEBUG                                      \
  2 /**< also every report written and read, in hex with the \
         name of its command */
/** @} */

/** The log hook. It runs on the thread that does the work (the host's,
 * the update, listener or capture thread), with no library lock held; the
 * line is valid only during the call. It must return promptly and must not
 * call the library.
 * @param level ORVIN_LOG_INFO or ORVIN_LOG_DEBUG, the line's level.
 * @param line the line, NUL-terminated. */
typedef void(ORVIN_CALL *LogCallback)(int32_t level, const char *line);

/** Sets the log hook and the most detailed level it hears. A null hook or
 * ORVIN_LOG_OFF removes it, and the library then formats nothing (a trace
 * point costs one relaxed atomic load). Safe from any thread; a line
 * already being delivered may still reach the previous hook. 32-bit result.
 * @param callback the hook, or null.
 * @param level ORVIN_LOG_OFF, ORVIN_LOG_INFO or ORVIN_LOG_DEBUG.
 * @return 1, or 2 (nothing changed) for a level outside 0 to 2. */
ORVIN_API(int32_t) Set_log_callback(LogCallback callback, int32_t level);

#endif /* ORVIN_DIAG_H */
