#pragma once

#include <QString>
#include <QtGlobal>

// The on-disk shader caches: Qt's compiled programs under the app's cache folder and the GL driver's
// own beside it. The driver maps its cache's index file and writes into the mapping from the first
// frame on: when the disk under it fills at any moment of the run, that write is a bus error that
// ends the program. So the driver's cache is always kept off (a room check at start cannot know what
// the disk does later). Qt's own writes through ordinary files, whose failure on a full disk is only
// a failed write; it stays on where the cache folder has room at start. Both are decided before any
// GL context exists; the driver then compiles the app's few shaders at each start.
namespace ShaderCache {

// Least free room a cache folder must have for the caches to stay on.
constexpr qint64 minimumFreeBytes = 64ll * 1024 * 1024;

// Whether `folder` (made when missing) takes a file and has `minimumFree` bytes free.
bool hasRoom(const QString &folder, qint64 minimumFree = minimumFreeBytes);

// Keeps the driver's cache off, and Qt's too unless the user's cache folder has room (in the
// environment, before the application object); a setting the user made for either wins. Answers
// whether Qt's stays on.
bool keepOffWithoutRoom();

} // namespace ShaderCache
