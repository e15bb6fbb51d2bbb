/* SPDX-License-Identifier: MIT */
/* A library under hidapi's soname that lacks its entry points: the tests
 * that run with this directory first on LD_LIBRARY_PATH see a machine
 * without a usable hidapi. */
int incomplete_hidapi_marker(void);
__attribute__((visibility("default"))) int incomplete_hidapi_marker(void) { return 1; }
