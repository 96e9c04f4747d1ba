// The GLib main loop as the answer thread of the request path.
#pragma once

#include <functional>

#include "core/request.h"
#include "core/worker.h"

namespace orvane::loop {

// Runs `work` on the thread of the default GLib main context, after the callback in
// hand. Safe from any thread.
void post(std::function<void()> work);

// Clears the loop thread's stack below the loop (scrub_stack) once the callback in hand
// and everything waiting have run. Called after reading a call that may carry a
// password: libsoup and WebKit read through stack buffers of their own.
void scrub_stack_when_idle();

// Vault and masking commands on `worker`, their answers on the main loop.
Threads worker_then_loop(Worker& worker);

}  // namespace orvane::loop
