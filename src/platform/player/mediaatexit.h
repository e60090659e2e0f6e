#pragma once

// The media backend's threads queue events for the main thread (bus messages, frames) that hold the last
// reference to a video sink. When such an event is still queued as the application object goes, Qt frees
// it while holding the lock of the event queue, the sink's finalizer asks for that same lock, and the
// program hangs instead of ending. `install` (once, after the application object exists) drops what is
// still queued just before that, through the call that frees the events outside the lock.
namespace MediaAtExit {
void install();
}
