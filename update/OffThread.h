#pragma once

#include <functional>

// Runs Work on a thread of its own while the calling thread (the window's)
// goes on handling its events; returns when Work has ended and throws what
// Work threw. Work must not touch widgets: it hands results back through
// queued calls.
void RunOffThread(const std::function<void()> &work);
