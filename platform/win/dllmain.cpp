// SPDX-License-Identifier: MIT
// Entry point of orvin_dll.dll. The runtime's start-up code runs the static
// initialisation (the API lock) before this is called at process attach
// and the matching clean-up after it at process detach. The library does
// nothing else there: no device search, no handle, no thread; attach and
// detach of threads are ignored.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
