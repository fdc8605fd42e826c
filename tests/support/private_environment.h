// The environment every test runs in: its own, whatever the caller's.
//
// What the suite reads from the environment and the machine would
// otherwise come from whoever runs the tests: a message level or work
// folder in DRAVO_*/DVDBG_*, a store named by DRAVONIX_HKLM/DRAVONIX_HKCU,
// the stores, history and settings below $HOME, the locale's language, the
// installed package's /etc/dravonix/registry.ini. A test passes or fails
// the same with any of them set, because each test process starts in a
// private environment:
//
//   - DRAVO_*, DVDBG_* and DRAVONIX_* are unset, and so are LC_ALL,
//     LC_MESSAGES, LANGUAGE, TEMP, TMP, XDG_CONFIG_DIRS, XDG_DATA_DIRS;
//     LANG is C.UTF-8 (English messages, UTF-8 text);
//   - a fresh folder holds HOME
//     (an empty home/), TMPDIR (tmp/), XDG_RUNTIME_DIR (runtime/) and the
//     XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME and XDG_STATE_HOME
//     below that home, none of which exists yet. The folder is made
//     below the caller's TMPDIR where that is a full path of a folder one
//     can make folders in, else below /tmp (TMPDIR unset, empty,
//     relative, missing or not writable); a test program that gets none
//     runs no test: it ends before main, with exit code 1 and one line
//     saying why on standard error;
//   - DRAVONIX_HKLM names machine-registry.ini in that folder, which does
//     not exist: the machine store is absent until a test writes one, and
//     is never the package's /etc/dravonix/registry.ini or another store
//     the lookup would find. (DRAVONIX_HKCU stays unset: the user store is
//     looked up below the private home.)
//
// A test that needs a store, a home, a variable or a locale sets its own
// (testenv::ScopedEnv, testenv::CommandEnv); the programs a test starts
// inherit the private environment. The folder goes when the process that
// made it ends normally (not a child it forked).
//
// Test programs enter it before main (private_environment.cpp, linked into
// every GoogleTest program by dvx_add_gtest); scripts and other programs a
// test runs directly are started through dvx_private_env (its main), which
// enters it and then runs its command line.
#pragma once

#include <string>

namespace private_environment {

// Enters the private environment described above; once per process (a
// second call changes nothing). Returns false when the folder could not be
// made (the variables are scrubbed anyway), with why in *why when given:
// each place tried and what stopped it.
bool enter(std::string* why = nullptr);

}  // namespace private_environment
