/* SPDX-License-Identifier: MIT */
/**
 * @file orvin_dll.h
 * @brief Configuration library of the orvin USB gaming mouse.
 *
 * The library is a flat set of C functions with undecorated names. Every
 * record that crosses the interface is byte-exact and little-endian; the
 * sizes and offsets below are part of the binary interface and are checked
 * at compile time.
 *
 * Calling convention: every export and every callback uses the C calling
 * convention (ORVIN_CALL, __cdecl on 32-bit Windows; the platform default
 * elsewhere). A host that declares another convention corrupts its stack.
 *
 * Results: device commands return RESULT_OK (1), RESULT_INVALID_ARGUMENT (2,
 * nothing was sent), RESULT_FAILED (20) or, where stated, RESULT_NO_DEVICE
 * (255). Functions documented as "8-bit" return uint8_t; the rest return a
 * 32-bit integer. No function throws; none keeps a pointer to a caller's
 * record after it returns (the three callback registrations keep the
 * callback pointer). Output pointers must point to valid storage.
 *
 * Notes: where this library departs from the behaviour its hosts may know.
 * - No success after a failure: Write_profile_data and
 *   Set_all_button_settings return 20 when any macro block failed (not
 *   only the last one, or none); Read_profile_data_path returns 20 when a
 *   block read failed. The remaining steps still run.
 * - No value cut to another: Set_performance_settings takes the whole
 *   response time (0x110 returns 2, it is not sent as 16) and refuses a
 *   lift-off distance above 255; the button commands and
 *   Write_profile_data refuse a buttonNumber above 255 and a macro with
 *   more than 72 events (it used to go out as a count without events);
 *   Write_profile_data refuses a profileId or liftOffDistance above 255.
 * - A read back stays inside its record: stageCount within 1..6,
 *   activeStage within 1..stageCount, a macro's eventCount at most 72,
 *   whatever the mouse's bytes say (see ButtonSetting for eventCount).
 * - Close_device does not call hid_exit: hidapi stays initialised for the
 *   rest of the process, as the listener, a running update and the host's
 *   own hid_* calls may still use it.
 * - A second Close_device waits for one in progress to end, and when
 *   either returns no capture callback runs.
 * - Update_firmware keeps the library loaded for the rest of the process,
 *   as Start_device_listener does; the update and its progress callbacks
 *   outlive Close_device.
 * - Get_dll_version takes no lock.
 * - A transfer that fails with an error that cannot change (the device is
 *   gone, the handle is bad, the request is invalid: EINVAL on Linux) is
 *   not tried again, on the first try or a later one.
 * - The search for the mouse does not hold the handle lock while it walks
 *   the interfaces; a close during the walk wins (that search keeps
 *   nothing). On Windows the interfaces are listed through query-only
 *   opens, and only the mouse's interfaces are opened for reading and
 *   writing, so the search tells "no permission" there too.
 * - The Windows listener window's class is registered on the library's
 *   own module, under a name of its own per copy of the library, and a
 *   failed registration ends the listener thread.
 *
 * Every departure, with what the original did and why, is listed in
 * docs/departures.md.
 */
#ifndef ORVIN_DLL_H
#define ORVIN_DLL_H

#include <stddef.h>
#include <stdint.h>

/** @cond ORVIN_INTERNAL */
#if defined(_WIN32)
#  define ORVIN_CALL __cdecl
#  if defined(ORVIN_BUILDING_LIBRARY)
#    define ORVIN_EXPORT __declspec(dllexport)
#  else
#    define ORVIN_EXPORT
#  endif
#else
#  define ORVIN_CALL
#  if defined(ORVIN_BUILDING_LIBRARY)
#    define ORVIN_EXPORT __attribute__((visibility("default")))
#  else
#    define ORVIN_EXPORT
#  endif
#endif

#ifdef __cplusplus
#  define ORVIN_EXTERN_C extern "C"
#else
#  define ORVIN_EXTERN_C
#endif

/* Declares one exported function. */
#define ORVIN_API(ret) ORVIN_EXTERN_C ORVIN_EXPORT ret ORVIN_CALL

/* Compile-time checks of the records' layout. C11 and C++ have a keyword
 * for it; a C89 or C99 compiler gets a typedef of an array whose size is
 * negative when the check fails (one name per line of this header). */
#if defined(__cplusplus)
#  define ORVIN_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#  define ORVIN_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#else
#  define ORVIN_STATIC_ASSERT_NAME2(line) orvin_static_assert_line_##line
#  define ORVIN_STATIC_ASSERT_NAME(line) ORVIN_STATIC_ASSERT_NAME2(line)
#  define ORVIN_STATIC_ASSERT(cond, msg) \
    typedef char ORVIN_STATIC_ASSERT_NAME(__LINE__)[(cond) ? 1 : -1]
#endif
/** @endcond */

/* ------------------------------------------------------------------ */
/* Result codes                                                        */
/* ------------------------------------------------------------------ */
/** Results of the device commands and the registrations. */
enum {
    RESULT_OK = 1,               /**< done; the mouse accepted the command */
    RESULT_INVALID_ARGUMENT = 2, /**< an argument is out of range; nothing was sent */
    RESULT_FAILED = 20,          /**< no mouse, or the exchange failed */
    RESULT_NO_DEVICE = 255       /**< the mouse (or its event collection) is not there */
};

/** Capture_cb_data returns this when its capture thread runs. */
enum {
    RESULT_CAPTURE_STARTED = 5
};

/** Version that Get_dll_version reports. */
enum {
    ORVIN_DLL_VERSION = 50
};

/** Firmware-update progress codes (the byte the progress callback's code
 * points to) and the device modes of the update procedure. The restart into
 * the boot loader carries the guard bytes 0x5A 0xA5 0x3C (bytes 5 to 7 of
 * command 0x3A) that the mouse's firmware asks for. */
enum {
    FW_PROGRESS = 1,                 /**< a step is done; value: how far, 1..100 */
    FW_ERR_NO_IMAGE = 80,            /**< there was no image to write */
    FW_ERR_ENTER_BOOT_LOADER = 81,   /**< the restart into the boot loader failed */
    FW_ERR_BOOT_LOADER_MISSING = 82, /**< the boot loader did not appear */
    FW_ERR_BEGIN = 83,               /**< the boot loader refused the image's announcement */
    FW_ERR_PAGE = 84,                /**< a page was not accepted after its retries */
    FW_ERR_FINISH = 85,              /**< the boot loader refused the finish */
    FW_ERR_NO_DEVICE = 86,           /**< no mouse to update */
    /** The mouse did not come back in application mode within 60 s after
     * the update was finished; value: the last progress value (100). */
    FW_ERR_NO_RETURN = 87,
    FW_DONE_VERSION = 96 /**< done; value: the new firmware version */
};

/** A firmware image is written in pages of this many bytes, at most this
 * many pages. */
enum {
    ORVIN_FIRMWARE_PAGE_SIZE = 1024, /**< bytes in a page */
    ORVIN_FIRMWARE_MAX_PAGES = 100   /**< most pages in an image */
};

/** Modes of the mouse: its application, its boot loader, or not there. */
enum {
    MODE_APPLICATION = 1, /**< the mouse runs its application */
    MODE_BOOT_LOADER = 2, /**< the mouse runs its boot loader */
    MODE_NONE = 255       /**< no mouse */
};

/** Device-change codes handed to the device-change callback. */
enum {
    DEVICE_ARRIVED = 1,             /**< the mouse arrived in application mode */
    DEVICE_ARRIVED_BOOT_LOADER = 2, /**< the mouse arrived in its boot loader */
    DEVICE_CHANGED = 3,             /**< another program changed the mouse: read again what
                                         is shown (see Start_device_listener) */
    DEVICE_REMOVED = 255            /**< the mouse left */
};

/** Button action types (ButtonSetting.actionType). 10, 11, 22 and 23 are
 * plain actions without a parameter. */
enum {
    ACTION_PLAIN_10 = 10,    /**< plain action 10 */
    ACTION_PLAIN_11 = 11,    /**< plain action 11 */
    ACTION_KEY = 16,         /**< a key; actionValue is its virtual-key code */
    ACTION_MACRO = 17,       /**< a macro; the events follow in the record */
    ACTION_APPLICATION = 18, /**< an application function (actionByte) */
    ACTION_MOUSE = 19,       /**< a mouse function (actionByte) */
    ACTION_DPI = 20,         /**< a resolution function (actionByte) */
    ACTION_MEDIA = 21,       /**< a media function (actionByte) */
    ACTION_PLAIN_22 = 22,    /**< plain action 22 */
    ACTION_PLAIN_23 = 23     /**< plain action 23 */
};

/** Functions (ButtonSetting.actionByte) that the launch commands and the
 * resolution function use: application functions 35 and 36 run a program
 * or a browser with the button's stored target; resolution function 10
 * sets the resolution in actionValue (read back in eventCount as well).
 * Mouse function 20 carries actionValue; mouse function 19 carries
 * nothing. */
enum {
    APP_RUN_PROGRAM = 35, /**< run the stored program */
    APP_RUN_BROWSER = 36, /**< open the stored address in a browser */
    DPI_SET = 10          /**< set the resolution carried in eventCount */
};
/** Mouse functions (ButtonSetting.actionByte of ACTION_MOUSE). */
enum {
    MOUSE_PLAIN_FUNCTION = 19, /**< a mouse function without a value */
    MOUSE_VALUE_FUNCTION = 20  /**< a mouse function that carries actionValue */
};

/** Report rates (reports per second) and the rate code the mouse keeps for
 * each, its report interval in milliseconds. Writes take the rate; a
 * profile read back gives the code (ProfileData.reportRate). Every rate
 * without a row, 1000 included, is sent as code 1; every code without a
 * row reads as 1000 reports per second. The library converts with the
 * same two macros. This one gives the code a rate is sent as. */
#define ORVIN_RATE_TO_CODE(rate) ((rate) == 125 ? 8 : (rate) == 250 ? 4 : (rate) == 500 ? 2 : 1)
/** The rate (reports per second) a profile's rate code reads as. */
#define ORVIN_CODE_TO_RATE(code) ((code) == 8 ? 125 : (code) == 4 ? 250 : (code) == 2 ? 500 : 1000)

/** The button response time that Set_button_response_time and
 * Set_performance_settings accept: even, 0 to 16 (milliseconds). */
enum {
    ORVIN_MAX_RESPONSE_TIME = 16 /**< the longest response time */
};

/* ------------------------------------------------------------------ */
/* Callbacks. The pointed-to values belong to the reporting thread and  */
/* are valid only during the call. Callbacks run on library threads     */
/* with no library lock held.                                           */
/* ------------------------------------------------------------------ */
/* Locking rule for callbacks: a callback may call any export, Close_device
 * included (from the capture callback it ends that capture without waiting
 * for itself). Close_device and Capture_cb_data wait until a running
 * capture callback has returned, so a host must not call them while it
 * holds a lock that its capture callback takes: that deadlocks. The
 * firmware-progress callback is not waited for by Close_device: it goes on
 * being called until the update has made its last report. Every other wait
 * of the library for a thread that may be inside a host's callback or log
 * hook is bounded: Close_device and Update_firmware wait at most 2 s for an
 * update's final report and its thread's closing log line, and
 * Close_device at most 2 s for a capture reader's closing log line (the
 * capture device is closed at once); a thread still inside the host's code
 * then is joined by a later Close_device. The listener
 * runs until the process ends, so a device-change callback (and an
 * update's progress callback) may still be called while the process
 * exits: what they touch must not be destroyed by the host's static
 * destructors. */

/** Firmware-update progress: *code is one of the FW_ codes, *value its
 * value. Called on the update thread. */
typedef void(ORVIN_CALL *FirmwareProgressCallback)(uint8_t *code, int32_t *value);
/** Device change: *code is DEVICE_ARRIVED, DEVICE_ARRIVED_BOOT_LOADER,
 * DEVICE_CHANGED or DEVICE_REMOVED. Called on the listener thread. */
typedef void(ORVIN_CALL *DeviceChangeCallback)(uint8_t *code);
/** An event the mouse reported: its code and value bytes. Called on the
 * capture thread. */
typedef void(ORVIN_CALL *CaptureCallback)(uint8_t *code, uint8_t *value);

/* ------------------------------------------------------------------ */
/* Records                                                             */
/* ------------------------------------------------------------------ */

/** One sensor-resolution stage, 8 bytes. */
typedef struct DpiStage {
    uint16_t dpiX;    /**< 0 */
    uint16_t dpiY;    /**< 2 */
    uint8_t red;      /**< 4 */
    uint8_t green;    /**< 5 */
    uint8_t blue;     /**< 6 */
    uint8_t reserved; /**< 7, never read or written */
} DpiStage;

/** The six resolution stages, 50 bytes. */
typedef struct DpiStages {
    uint8_t stageCount;  /**< 0, default 6 */
    uint8_t activeStage; /**< 1, default 2 */
    DpiStage stage[6];   /**< 2 + 8(n-1) for stage n = 1..6 */
} DpiStages;

/** The stages of the default profile (what Reset_profile_default writes),
 * as an initializer of DpiStages: six stages, the second active;
 * 400, 800, 1600, 3200, 5000 and 10000 dpi on both axes, each with its
 * colour. */
#define ORVIN_DEFAULT_DPI_STAGES                                                      \
  {                                                                                   \
    6, 2, {                                                                           \
      {400, 400, 255, 255, 0, 0}, {800, 800, 0, 0, 0, 0}, {1600, 1600, 255, 0, 0, 0}, \
          {3200, 3200, 0, 255, 0, 0}, {5000, 5000, 160, 32, 240, 0},                  \
          {10000, 10000, 0, 255, 255, 0},                                             \
    }                                                                                 \
  }

/** Lighting of one profile, 48 bytes. */
typedef struct LightingSettings {
    int32_t effect;       /**< 0, host effect number */
    uint8_t colors[39];   /**< 4, 13 entries of 3 bytes, entry k at 4 + 3k */
    uint8_t effectOption; /**< 43 */
    uint8_t effectValueA; /**< 44 */
    uint8_t effectValueB; /**< 45 */
    uint8_t effectValueC; /**< 46 */
    uint8_t reserved;     /**< 47, never read */
} LightingSettings;

/** One macro event, 12 bytes. */
typedef struct MacroEvent {
    uint8_t eventKind;    /**< 0: 0x10, 0x11, 0x12 or another kind */
    uint8_t reserved1;    /**< 1 */
    uint16_t keyCode;     /**< 2: virtual-key code */
    uint8_t attribute;    /**< 4 */
    uint8_t reserved2[3]; /**< 5 */
    uint32_t eventValue;  /**< 8: low 24 bits carried */
} MacroEvent;

/** Most events a macro button carries. */
enum {
    ORVIN_MAX_MACRO_EVENTS = 72
};

/** One button's assignment, 884 bytes.
 *
 * eventCount travels in the second 16-bit parameter of the button's code
 * and carries, by actionType:
 * - ACTION_MACRO: the number of events in events[], 0 to 72. A write
 *   refuses a larger count with 2; a read back never gives more than 72.
 * - ACTION_DPI with actionByte DPI_SET: nothing on a write (the resolution
 *   in actionValue is sent in its place); read back, the resolution again,
 *   so it may be far above 72.
 * - every other type: nothing on a write; read back, whatever the mouse
 *   holds in those two bytes (0 for what the library wrote).
 * Only for ACTION_MACRO is it a count of events[]; for every other type it
 * is not an index and must not be used as one.
 *
 * buttonNumber travels as one byte: a write refuses a number above 255
 * with 2. */
typedef struct ButtonSetting {
    uint32_t buttonNumber;                     /**< 0: 1..18; low byte is the button index */
    int32_t actionType;                        /**< 4: 10..23 */
    uint8_t actionByte;                        /**< 8 */
    uint8_t reserved1;                         /**< 9 */
    uint16_t actionValue;                      /**< 10 */
    uint8_t macroParam;                        /**< 12 */
    uint8_t reserved2;                         /**< 13 */
    uint16_t eventCount;                       /**< 14: see below */
    uint8_t actionByteCopy;                    /**< 16: written by Read_profile_data_path only */
    uint8_t reserved3[3];                      /**< 17 */
    MacroEvent events[ORVIN_MAX_MACRO_EVENTS]; /**< 20 + 12i */
} ButtonSetting;

/** Buttons of the mouse, and records in a profile. */
enum {
    ORVIN_BUTTON_COUNT = 18
};

/** A whole profile, 16028 bytes. */
typedef struct ProfileData {
    uint32_t profileId;                        /**< 0 */
    int32_t reportRate;                        /**< 4: Hz on write, rate code on read */
    uint8_t buttonResponseTime;                /**< 8 */
    uint8_t reserved1[3];                      /**< 9 */
    uint32_t liftOffDistance;                  /**< 12 */
    DpiStages stages;                          /**< 16 */
    uint8_t reserved2[2];                      /**< 66 */
    LightingSettings lighting;                 /**< 68 */
    ButtonSetting buttons[ORVIN_BUTTON_COUNT]; /**< 116 + (k-1) * 884 */
} ProfileData;

/** Argument of Set_button_run_program / Set_button_run_browser.
 * 32-bit build: 16 bytes (target at 8, targetLength at 12, reserved 14).
 * 64-bit build: 24 bytes (target at 8, targetLength at 16, reserved 18,
 * 4 bytes of padding to the pointer's alignment at 20). */
typedef struct LaunchSetting {
    uint32_t profileNumber; /**< 0: 1..3 */
    int32_t buttonNumber;   /**< 4: 1..6 */
    const uint8_t *target;  /**< 8: bytes to store, copied uninterpreted */
    uint16_t targetLength;  /**< 12 (32-bit) / 16 (64-bit): at most 1024 */
    uint8_t reserved[2];    /**< not read */
} LaunchSetting;

/** Output area of Read_profile_data_path, 18444 bytes. */
typedef struct ProfilePathArea {
    uint8_t pathSlot[18][1024]; /**< slot k at 1024(k-1); slots 1..6 written */
    uint16_t pathWord[6];       /**< word k at 18432 + 2(k-1) */
} ProfilePathArea;

ORVIN_STATIC_ASSERT(sizeof(DpiStage) == 8, "DpiStage is 8 bytes");
ORVIN_STATIC_ASSERT(offsetof(DpiStage, red) == 4, "DpiStage.red at 4");
ORVIN_STATIC_ASSERT(sizeof(DpiStages) == 50, "DpiStages is 50 bytes");
ORVIN_STATIC_ASSERT(offsetof(DpiStages, stage) == 2, "stage 1 at 2");
ORVIN_STATIC_ASSERT(sizeof(LightingSettings) == 48, "LightingSettings is 48 bytes");
ORVIN_STATIC_ASSERT(offsetof(LightingSettings, colors) == 4, "colors at 4");
ORVIN_STATIC_ASSERT(offsetof(LightingSettings, effectOption) == 43, "effectOption at 43");
ORVIN_STATIC_ASSERT(offsetof(LightingSettings, effectValueA) == 44, "effectValueA at 44");
ORVIN_STATIC_ASSERT(offsetof(LightingSettings, effectValueC) == 46, "effectValueC at 46");
ORVIN_STATIC_ASSERT(sizeof(MacroEvent) == 12, "MacroEvent is 12 bytes");
ORVIN_STATIC_ASSERT(offsetof(MacroEvent, keyCode) == 2, "keyCode at 2");
ORVIN_STATIC_ASSERT(offsetof(MacroEvent, attribute) == 4, "attribute at 4");
ORVIN_STATIC_ASSERT(offsetof(MacroEvent, eventValue) == 8, "eventValue at 8");
ORVIN_STATIC_ASSERT(sizeof(ButtonSetting) == 884, "ButtonSetting is 884 bytes");
ORVIN_STATIC_ASSERT(offsetof(ButtonSetting, actionType) == 4, "actionType at 4");
ORVIN_STATIC_ASSERT(offsetof(ButtonSetting, actionByte) == 8, "actionByte at 8");
ORVIN_STATIC_ASSERT(offsetof(ButtonSetting, actionValue) == 10, "actionValue at 10");
ORVIN_STATIC_ASSERT(offsetof(ButtonSetting, macroParam) == 12, "macroParam at 12");
ORVIN_STATIC_ASSERT(offsetof(ButtonSetting, eventCount) == 14, "eventCount at 14");
ORVIN_STATIC_ASSERT(offsetof(ButtonSetting, actionByteCopy) == 16, "actionByteCopy at 16");
ORVIN_STATIC_ASSERT(offsetof(ButtonSetting, events) == 20, "events at 20");
ORVIN_STATIC_ASSERT(sizeof(ProfileData) == 16028, "ProfileData is 16028 bytes");
ORVIN_STATIC_ASSERT(offsetof(ProfileData, reportRate) == 4, "reportRate at 4");
ORVIN_STATIC_ASSERT(offsetof(ProfileData, buttonResponseTime) == 8, "buttonResponseTime at 8");
ORVIN_STATIC_ASSERT(offsetof(ProfileData, liftOffDistance) == 12, "liftOffDistance at 12");
ORVIN_STATIC_ASSERT(offsetof(ProfileData, stages) == 16, "stages at 16");
ORVIN_STATIC_ASSERT(offsetof(ProfileData, lighting) == 68, "lighting at 68");
ORVIN_STATIC_ASSERT(offsetof(ProfileData, buttons) == 116, "buttons at 116");
ORVIN_STATIC_ASSERT(offsetof(ProfileData, buttons) + 17 * sizeof(ButtonSetting) == 15144,
                    "button 18 at 15144");
ORVIN_STATIC_ASSERT(sizeof(ProfilePathArea) == 18444, "ProfilePathArea is 18444 bytes");
ORVIN_STATIC_ASSERT(offsetof(ProfilePathArea, pathWord) == 18432, "path words at 18432");
ORVIN_STATIC_ASSERT(offsetof(LaunchSetting, buttonNumber) == 4, "buttonNumber at 4");
ORVIN_STATIC_ASSERT(offsetof(LaunchSetting, target) == 8, "target at 8");
#if UINTPTR_MAX == 0xFFFFFFFFu
ORVIN_STATIC_ASSERT(sizeof(LaunchSetting) == 16, "LaunchSetting is 16 bytes in 32-bit builds");
ORVIN_STATIC_ASSERT(offsetof(LaunchSetting, targetLength) == 12, "targetLength at 12");
#else
ORVIN_STATIC_ASSERT(sizeof(LaunchSetting) == 24, "LaunchSetting is 24 bytes in 64-bit builds");
ORVIN_STATIC_ASSERT(offsetof(LaunchSetting, targetLength) == 16, "targetLength at 16");
#endif

/* ------------------------------------------------------------------ */
/* Version                                                             */
/* ------------------------------------------------------------------ */

/** Writes ORVIN_DLL_VERSION (50) to *version. Needs no mouse and takes no
 * lock: it answers at once while a command runs.
 * @param version receives the version.
 * @return 1. */
ORVIN_API(int32_t) Get_dll_version(uint16_t *version);

/* ------------------------------------------------------------------ */
/* Connection (no API lock)                                            */
/* ------------------------------------------------------------------ */

/** Opens the configuration interface in application mode.
 * @return 1 opened, 0 not; Get_last_search_reason says why. */
ORVIN_API(int32_t) Open_q7_device(void);
/** Opens the configuration interface of the boot loader.
 * @return 1 opened, 0 not; Get_last_search_reason says why. */
ORVIN_API(int32_t) Open_q7bl_device(void);
/** Opens the mouse's event collection and keeps it open until
 * Close_device (or until the library is unloaded); a second call replaces
 * the first handle.
 * @return 1 opened, 0 not. */
ORVIN_API(int32_t) Open_q7Compliant_device(void);
/** Closes the configuration link; the next command searches for the mouse again.
 * @return 1, always. */
ORVIN_API(int32_t) Close_q7_device(void);
/** Closes the configuration link; the same function as Close_q7_device.
 * @return 1, always. */
ORVIN_API(int32_t) Close_q7bl_device(void);
/** 8-bit. Ends a running capture (waiting for its reader and its callback
 * to return) and closes the configuration link and the event collection
 * of Open_q7Compliant_device. When it returns no capture
 * callback runs any more. A second Close_device on another thread waits
 * for the end of the one in progress. A running firmware update is not
 * stopped: it and its progress callbacks outlive Close_device (the library
 * stays loaded until it ends, see Update_firmware); an update thread that
 * has ended, or made its final report, is joined. Call it before unloading
 * the library.
 * @return 1. */
ORVIN_API(uint8_t) Close_device(void);
/** 8-bit. Tells whether the configuration link is open or could be opened.
 * @param status receives 1 when it is, 255 when it is not.
 * @return 1 when the link is open, 20 when not. */
ORVIN_API(uint8_t) Get_device_status(uint16_t *status);

/* ------------------------------------------------------------------ */
/* Parameters (8-bit results)                                          */
/* ------------------------------------------------------------------ */
/** Reads the firmware version; its digits read as a decimal number (0x0123
 * reads 123).
 * @param version receives the version when the result is 1.
 * @return 1 done, 20 no mouse or the mouse did not accept. */
ORVIN_API(uint8_t) Get_fw_version(uint16_t *version);
/** Reads the boot loader's version, read as Get_fw_version reads its own.
 * @param version receives the version when the result is 1.
 * @return 1 done, 20 no mouse or the mouse did not accept. */
ORVIN_API(uint8_t) Get_bl_version(uint16_t *version);
/** Sets the report rate of one profile.
 * @param profile 1..3.
 * @param rate in Hz: 125, 250, 500; anything else is sent as 1000
 *        (ORVIN_RATE_TO_CODE).
 * @return 1 done, 2 an argument is out of range (nothing was sent), 20 no
 * mouse or the mouse did not accept. */
ORVIN_API(uint8_t) Set_polling_rate(uint32_t profile, int32_t rate);
/** Sets the button response time of one profile.
 * @param profile 1..3.
 * @param time even, 0..16.
 * @return 1 done, 2 an argument is out of range (nothing was sent), 20 no
 * mouse or the mouse did not accept. */
ORVIN_API(uint8_t) Set_button_response_time(uint32_t profile, uint8_t time);
/** Sets the lift-off distance of one profile.
 * @param profile 1..3.
 * @param value 0 or 1.
 * @return 1 done, 2 an argument is out of range (nothing was sent), 20 no
 * mouse or the mouse did not accept. */
ORVIN_API(uint8_t) Set_lod(uint32_t profile, uint32_t value);
/** Turns angle snapping of one profile on or off.
 * @param profile 1..3.
 * @param value 0 or 1.
 * @return 1 done, 2 an argument is out of range (nothing was sent), 20 no
 * mouse or the mouse did not accept. */
ORVIN_API(uint8_t) Set_angle_snapping(uint32_t profile, uint32_t value);
/** Turns the mouse's lighting on.
 * @return 1 done, 20 no mouse or the mouse did not accept. */
ORVIN_API(uint8_t) Set_led_on(void);
/** Turns the mouse's lighting off.
 * @return 1 done, 20 no mouse or the mouse did not accept. */
ORVIN_API(uint8_t) Set_led_off(void);
/** Kept for older hosts: takes no lock and sends nothing.
 * @return 20, always. */
ORVIN_API(uint8_t) Set_dpi_settings(void);

/* ------------------------------------------------------------------ */
/* Profile slots (8-bit results)                                       */
/* ------------------------------------------------------------------ */
/** Resets one profile to its defaults.
 * @param profile 1..3.
 * @return 1 done, 2 an argument is out of range (nothing was sent), 20 no
 * mouse or the mouse did not accept. */
ORVIN_API(uint8_t) Reset_profile_default(uint32_t profile);
/** Synchronises one profile slot.
 * @param profile 1..6.
 * @return 1 done, 2 an argument is out of range (nothing was sent), 20 no
 * mouse or the mouse did not accept. */
ORVIN_API(uint8_t) Sync_profile(uint32_t profile);
/** Reads the number of the active profile.
 * @param profile receives the number when the result is 1.
 * @return 1 done (a number of 1..5); 20 no mouse, the mouse did not
 * accept, or it kept answering a number no profile has (0, above 5). */
ORVIN_API(uint8_t) Get_current_profile_id(uint8_t *profile);
/** Makes one profile the active one.
 * @param profile 1..3.
 * @return 1 done, 2 an argument is out of range (nothing was sent), 20 no
 * mouse or the mouse did not accept. */
ORVIN_API(uint8_t) Set_current_profile_id(uint32_t profile);
/** Adds one profile slot.
 * @param profile 1..3.
 * @return 1 done, 2 an argument is out of range (nothing was sent), 20 no
 * mouse or the mouse did not accept. */
ORVIN_API(uint8_t) Add_profile(uint32_t profile);
/** Deletes one profile slot.
 * @param profile 1..3.
 * @return 1 done, 2 an argument is out of range (nothing was sent), 20 no
 * mouse or the mouse did not accept. */
ORVIN_API(uint8_t) Delete_profile(uint32_t profile);
/** Copies one profile onto another.
 * @param first the profile copied, 1..3.
 * @param second the profile overwritten, 1..3.
 * @return 1 done, 2 an argument is out of range (nothing was sent), 20 no
 * mouse or the mouse did not accept. */
ORVIN_API(uint8_t) Copy_profile_data(uint32_t first, uint32_t second);
/** Reads how many profiles the mouse holds.
 * @param count receives the count the mouse answered, even outside 1..5.
 * @return 1 for a count of 1..5; 20 for another count (after reading it
 * again), no mouse, or an exchange that failed. */
ORVIN_API(uint8_t) Get_number_of_profiles_in_mouse(uint8_t *count);
/** Resets the whole mouse to its factory settings.
 * @return 1 done, 20 no mouse or the mouse did not accept. */
ORVIN_API(uint8_t) Reset_factory_default(void);

/* ------------------------------------------------------------------ */
/* Performance and lighting (8-bit results)                            */
/* ------------------------------------------------------------------ */
/** Sets a profile's report rate, response time, lift-off distance and
 * resolution stages in one report. The stages block is passed by value
 * right after liftOffDistance.
 * @param profile 1..3.
 * @param reportRate in Hz, as for Set_polling_rate.
 * @param buttonResponseTime even, 0..16; any other value returns 2.
 * @param liftOffDistance 0..255, sent as given; a larger value returns 2.
 * @param stages the six stages, sent as they are.
 * @return 1 done, 2 an argument is out of range (nothing was sent), 20 no
 * mouse or the mouse did not accept. */
ORVIN_API(uint8_t)
Set_performance_settings(uint32_t profile, int32_t reportRate, uint32_t buttonResponseTime,
                         uint32_t liftOffDistance, DpiStages stages);
/** Stores the lighting in a profile.
 * @param profile 1..3.
 * @param settings the lighting; null returns 2.
 * @return 1 done, 2 an argument is out of range (nothing was sent), 20 no
 * mouse or the mouse did not accept. */
ORVIN_API(uint8_t) Update_lighting_settings(uint32_t profile, const LightingSettings *settings);
/** Shows the lighting without storing it; the record is passed by value.
 * @param profile 1..3.
 * @param settings the lighting.
 * @return 1 done, 2 an argument is out of range (nothing was sent), 20 no
 * mouse or the mouse did not accept. */
ORVIN_API(uint8_t) Update_lighting_settings_dont_save(uint32_t profile, LightingSettings settings);

/* ------------------------------------------------------------------ */
/* Profile data (8-bit results); null records return 2                 */
/* ------------------------------------------------------------------ */
/** Writes a whole profile: its settings, lighting, buttons and macros.
 * @param profile 1..3.
 * @param data the profile; null returns 2. Only buttons 1..9 are sent; a value
 *        that cannot travel as it is returns 2 (profileId or liftOffDistance
 *        above 255; among buttons 1..9 a buttonNumber above 255 or a macro
 *        with more than 72 events).
 * @return 1 done, 2 an argument is out of range (nothing was sent), 20 no
 * mouse, or the image or any macro block did not go through (the blocks
 * after a failed one are still written). */
ORVIN_API(uint8_t) Write_profile_data(uint32_t profile, const ProfileData *data);
/** Reads a whole profile. Counts read from the mouse are bounded by the
 * record: stageCount within 1..6, activeStage within 1..stageCount, at
 * most 72 events per macro button, whatever the mouse's bytes say.
 * @param profile 1..3.
 * @param out receives the profile, only when the result is 1; null returns 2.
 * @return 1 done, 2 an argument is out of range (nothing was sent), 20 no
 * mouse or the mouse did not accept. */
ORVIN_API(uint8_t) Read_profile_data(uint32_t profile, ProfileData *out);
/** Reads a whole profile as Read_profile_data does, and the launch targets
 * of its buttons 1 to 6.
 * @param profile 1..3.
 * @param out receives the profile; null returns 2.
 * @param paths receives the stored targets and their words; null returns 2.
 * @return 1 done, 2 an argument is out of range (nothing was sent), 20 no
 * mouse, the mouse did not accept, or a block could not be read (*out and
 * the other slots are written all the same; the failed button's slot or
 * events come from a cleared block). */
ORVIN_API(uint8_t)
Read_profile_data_path(uint32_t profile, ProfileData *out, ProfilePathArea *paths);

/* ------------------------------------------------------------------ */
/* Buttons (8-bit results); null records return 2                      */
/* ------------------------------------------------------------------ */
/** Assigns all 18 buttons of a profile, with their macros.
 * @param profile 1..3.
 * @param settings points to 18 consecutive records; null returns 2, and so
 *        does one that cannot travel as it is (buttonNumber above 255, a
 *        macro with more than 72 events).
 * @return 1 done, 2 an argument is out of range (nothing was sent), 20 no
 * mouse, or the image or any macro block did not go through (the blocks
 * after a failed one are still written). */
ORVIN_API(uint8_t) Set_all_button_settings(uint32_t profile, const ButtonSetting *settings);
/** Assigns one button of a profile (ButtonSetting.buttonNumber), with its macro.
 * @param profile 1..3.
 * @param setting the button; null returns 2, and so does a buttonNumber
 *        above 255 or a macro with more than 72 events.
 * @return 1 done, 2 an argument is out of range (nothing was sent), 20 no
 * mouse or the mouse did not accept. */
ORVIN_API(uint8_t) Set_button_settings(uint32_t profile, const ButtonSetting *setting);
/** Makes a button run a program, stored on the mouse as the target's bytes.
 * @param launch the profile (1..3), the button (1..6) and the target;
 * null, another number or a targetLength above 1024 returns 2.
 * @return 1 done, 2 an argument is out of range (nothing was sent), 20 no
 * mouse or the mouse did not accept. */
ORVIN_API(uint8_t) Set_button_run_program(const LaunchSetting *launch);
/** Makes a button open an address in a browser, as Set_button_run_program.
 * @param launch as for Set_button_run_program.
 * @return 1 done, 2 an argument is out of range (nothing was sent), 20 no
 * mouse or the mouse did not accept. */
ORVIN_API(uint8_t) Set_button_run_browser(const LaunchSetting *launch);

/* ------------------------------------------------------------------ */
/* Firmware update                                                     */
/* ------------------------------------------------------------------ */
/** 32-bit. Registers the progress callback of the firmware update.
 * @param callback called on the update thread; null returns 20.
 * @return 1 registered, 20 for null. */
ORVIN_API(int32_t) Firmware_update_progress(FirmwareProgressCallback callback);
/** 8-bit. Copies the image (at most 100 pages of 1024 bytes) and starts the
 * update in the background; the outcome arrives through the progress
 * callback. Every update that was started ends with exactly one report
 * whose code is not FW_PROGRESS (FW_DONE_VERSION or an FW_ERR_ code): that
 * final report is its end, and a host waits for it instead of polling
 * anything else. While an update runs, device commands on other
 * threads may fail with 20. The update thread is joined by the next update or by Close_device,
 * never left detached. A started update outlives Close_device: the progress callback goes on until
 * its last report, and the library keeps itself loaded for the rest of the process (unloading it no
 * longer unmaps the update's code).
 * @param size bytes in the image, at most 102400.
 * @param data the image; copied before the call returns.
 * @return 1 started (at once); 2 for an image over 102400 bytes or a null
 * data pointer with a non-zero size; 20 while another update runs, or when
 * the image copy cannot be allocated, the update thread cannot be started
 * or the system refuses to keep the library loaded (nothing is reported
 * then). An update that has made its final
 * report has ended: a call from another thread waits for its thread to
 * return (at most 2 s, while that report's callback still runs) and
 * starts the next; a call from inside that callback returns 20. */
ORVIN_API(uint8_t) Update_firmware(uint32_t size, const uint8_t *data);

/* ------------------------------------------------------------------ */
/* Notifications (32-bit results)                                      */
/* ------------------------------------------------------------------ */
/** Registers the device-change callback.
 * @param callback called on the listener thread; null returns 20.
 * @return 1 registered, 20 for null. */
ORVIN_API(int32_t) Device_change_message(DeviceChangeCallback callback);
/** Starts the device-change listener, which runs until the process ends.
 * From then on the library stays loaded: unloading it (dlclose,
 * FreeLibrary) no longer unmaps its code, which that thread runs. A second
 * call starts nothing more.
 *
 * Besides arrivals and removals the listener reports DEVICE_CHANGED when
 * another program (another process with this library) changed the mouse:
 * a setting, a profile, the buttons, the active profile, a firmware
 * update. It comes within a second of the change, without any traffic to
 * the mouse (a change stamp in the user's runtime folder, watched with
 * inotify on Linux and a directory change notification on Windows), never
 * for this process's own
 * changes, and carries no detail: the host reads again what it shows.
 * Changes made by a program of another user, or by a web page, are not
 * reported.
 * @return 1 running, 20 when the listener cannot be started. */
ORVIN_API(int32_t) Start_device_listener(void);
/** Starts the capture thread, which hands the mouse's events to the
 * callback until Close_device.
 * @param callback called on the capture thread; null returns 20.
 * @return 5 when capture runs, 255 when the event collection cannot be
 * opened, 20 for a null callback or a thread that cannot be started. */
ORVIN_API(int32_t) Capture_cb_data(CaptureCallback callback);

/* ------------------------------------------------------------------ */
/* hidapi entry points                                                 */
/* ------------------------------------------------------------------ */
/* The library also exports hidapi's C functions under hidapi's own names
 * (hid_init, hid_exit, hid_enumerate, hid_free_enumeration, hid_open,
 * hid_open_path, hid_write, hid_read, hid_read_timeout,
 * hid_set_nonblocking, hid_send_feature_report, hid_get_feature_report,
 * hid_close, hid_get_*_string, hid_error), declared by hidapi's hidapi.h,
 * not here. They forward to hidapi (Linux, loaded at run time) or to the
 * library's own HID layer (Windows), with one difference: hid_open opens
 * only the mouse's event collection (usage page 0xFF02, usage 1) of the
 * given vendor and product ID, not the first interface. Calls that touch
 * hidapi's process-wide state (init, exit, enumerate, free_enumeration,
 * open, open_path, hid_error(NULL)) are serialised with the library's own.
 * hid_error returns a copy of the text that belongs to the calling thread:
 * it stays valid until that thread's next hid_error, whatever other threads
 * call meanwhile (hidapi's own text is freed by its next call on any
 * thread).
 * A host that links hidapi itself gets, for each of these names, whichever
 * definition the dynamic linker binds first. Such a host avoids the clash
 * by loading this library at run time with its symbols kept local
 * (dlopen(..., RTLD_LOCAL), which is dlopen's default, or LoadLibrary and
 * GetProcAddress on Windows) and resolving only the names above it needs,
 * rather than linking it; it then calls its own hidapi by name. */

#endif /* ORVIN_DLL_H */
