// SPDX-License-Identifier: MIT
// How long the library's code stays in the process.
//
// The device-change listener's thread runs for the rest of the process and
// cannot be stopped from the host (there is no export for it). Once it
// runs, the library keeps itself loaded: a host's unload (dlclose,
// FreeLibrary) then no longer unmaps the code that thread executes. This
// is chosen over ending and joining the thread at unload because the
// unload runs under the system loader's lock, where joining a thread that
// may itself need the loader (hidapi is loaded on first use) can hang the
// host, and on Windows always does.
#pragma once

namespace orvin::device {

// Keeps the module holding this code mapped until the process ends.
// Idempotent. false when the system refused; true in a program that links
// the library statically, whose code stays as long as the program runs.
bool KeepLibraryLoaded();

}  // namespace orvin::device
