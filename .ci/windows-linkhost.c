/* SPDX-License-Identifier: MIT */
/* A C host linked against the shipped import library instead of loading
 * the DLL itself: built with clang for the MSVC target and linked by
 * lld-link (with /safeseh on 32-bit), or by MinGW's gcc against the MinGW
 * import library. It needs no C runtime: kernel32 for output and exit, the
 * library for the rest. Prints the same two lines as the host of
 * docs/windows.md. */
#include "orvin_dll.h"

#define STD_OUTPUT_HANDLE ((unsigned long)-11)
__declspec(dllimport) void *__stdcall GetStdHandle(unsigned long which);
__declspec(dllimport) int __stdcall WriteFile(void *file, const void *data, unsigned long size,
                                              unsigned long *written, void *overlapped);
__declspec(dllimport) void __stdcall ExitProcess(unsigned code);

static void put(const char *text) {
  unsigned long size = 0, written = 0;
  while (text[size] != '\0') ++size;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, size, &written, 0);
}

static void put_number(unsigned value) {
  char digits[12];
  int at = 11;
  digits[at] = '\0';
  do {
    digits[--at] = (char)('0' + value % 10);
    value /= 10;
  } while (value != 0 && at > 0);
  put(digits + at);
}

void entry(void) {
  uint16_t version = 0;
  const int32_t version_result = Get_dll_version(&version);
  put("Get_dll_version: result ");
  put_number((unsigned)version_result);
  put(", version ");
  put_number(version);
  put("\n");

  uint16_t status = 0;
  const uint8_t status_result = Get_device_status(&status);
  put("Get_device_status: result ");
  put_number(status_result);
  put(", status ");
  put_number(status);
  put("\n");
  Close_device();
  ExitProcess(0);
}
