#pragma once

#include <QString>
#include <QtGlobal>

// The on-disk shader caches: Qt's compiled programs under the app's cache folder and the GL driver's
// own beside it. Written from the first frame on, and the software driver maps its cache file and
// dies with a bus error when the disk under it is full. So they are kept off, before any GL context
// exists, where the cache folder cannot take them; the app then compiles its shaders at each start.
namespace ShaderCache {

// Least free room a cache folder must have for the caches to stay on.
constexpr qint64 minimumFreeBytes = 64ll * 1024 * 1024;

// Whether `folder` (made when missing) takes a file and has `minimumFree` bytes free.
bool hasRoom(const QString &folder, qint64 minimumFree = minimumFreeBytes);

// Keeps both caches off (in the environment, before the application object) unless the user's cache
// folder has room; a setting the user made for either wins. Answers whether they stay on.
bool keepOffWithoutRoom();

} // namespace ShaderCache
