#pragma once

class QObject;

// The media stack's first player costs what later ones don't (GStreamer's plugins loaded, the sound
// devices looked up: some 80-100 ms). Paid once the app stands idle, not at the tap on a stream: a
// player is made and let go at once, with no source.
namespace MediaWarmUp {

// Soon after this returns, on `context`'s thread (nothing when `context` is gone by then).
void soon(QObject *context);

} // namespace MediaWarmUp
