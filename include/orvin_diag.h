/**
 * @file orvin_diag.h
 * @brief Diagnostics of the orvin configuration library.
 *
 * An extension next to orvin_dll.h: it tells a host why the library found
 * no mouse, which the device commands' results (20, 255) do not. Same
 * calling convention and rules as orvin_dll.h.
 */
#ifndef ORVIN_DIAG_H
#define ORVIN_DIAG_H

#include "orvin_dll.h"

/** @name Search reasons
 * Why the last search for the mouse's configuration interface ended as it
 * did. Only the search for the configuration link counts (the open
 * functions, Get_device_status, a device command's open check, the
 * firmware update); a command on a link already open searches nothing and
 * leaves the reason as it was. On Windows, where the interface list names
 * no device until it is opened, a node that cannot be opened counts as no
 * node of the mouse: there the search tells only 1, 2 and 3.
 * @{ */
#define ORVIN_SEARCH_NOT_YET 0 /**< no search since the library was loaded */
#define ORVIN_SEARCH_FOUND 1   /**< the last search opened the mouse */
#define ORVIN_SEARCH_NO_HIDAPI                                                            \
  2                                  /**< the HID layer is missing (hidapi not installed; \
                                        Windows: the HID interface list cannot be had) */
#define ORVIN_SEARCH_NO_DEVICE 3     /**< no node of the mouse is present */
#define ORVIN_SEARCH_NO_PERMISSION 4 /**< a node of the mouse that this user may not open */
#define ORVIN_SEARCH_OPEN_FAILED 5   /**< a node of the mouse could not be opened otherwise */
/** @} */

/** Why the last search for the mouse's configuration interface ended as it
 * did. Takes no lock, never touches the device; safe from any thread.
 * 32-bit result.
 * @return one of the ORVIN_SEARCH_ codes. */
ORVIN_API(int32_t) Get_last_search_reason(void);

#endif /* ORVIN_DIAG_H */
