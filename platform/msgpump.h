// Window-message pump hook.
//
// The engine's long loops give a windowed caller the chance to handle one
// pending window message per pass. A caller with a message loop registers a
// function that handles at most one pending message and returns 1 when it
// handled one, 0 when none was waiting. With no hook registered there is
// nothing to pump. A window message shows: msgpump_once is a sink of the
// show guard (show_guard.h).
#pragma once

typedef int (*MessagePumpFn)(void* user);

// Registers (or with fn nullptr removes) the hook of this module.
void msgpump_set(MessagePumpFn fn, void* user);

// Handles at most one pending message through the hook: 1 when one was
// handled, 0 when none was waiting or no hook is registered.
int msgpump_once();

// 1 when a hook is registered.
int msgpump_present();
