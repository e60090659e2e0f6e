#pragma once

// GStreamer makes the element that reads an address from the address's scheme, at every depth: the
// player's own source, and every playlist, segment and key an HLS playlist names. Once held, every
// scheme but http and https is read by an element that refuses to start, so a playlist from outside
// cannot make the player open a local file, a device or anything else. Held before the first player
// is made; safe to call often. False when it could not be held: then nothing may play.
namespace MediaSources {
bool holdToWeb();
}
