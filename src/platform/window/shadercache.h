#pragma once

#include <QString>
#include <QtGlobal>

// The on-disk shader caches: Qt's compiled programs under the app's cache folder and the GL driver's
// own beside it. The driver maps its cache's index file and writes into the mapping from the first
// frame on; a page of that file without a block behind it is a bus error that ends the program when
// the disk under it has filled meanwhile. So the driver's cache stays on only where its folder has
// room at start and its index could be given all its blocks first (a full disk later then only fails
// the cache's ordinary file writes); elsewhere it is kept off and the driver compiles the app's
// shaders at each start. Qt's own writes through ordinary files; it stays on where the cache folder
// has room at start. Both are decided before any GL context exists.
namespace ShaderCache {

// Least free room a cache folder must have for the caches to stay on.
constexpr qint64 minimumFreeBytes = 64ll * 1024 * 1024;

// The driver's index: a count of bytes, then 65,536 keys of 20 bytes.
constexpr qint64 driverIndexBytes = 8 + 65536ll * 20;

// Whether `folder` (made when missing) takes a file and has `minimumFree` bytes free.
bool hasRoom(const QString &folder, qint64 minimumFree = minimumFreeBytes);

// Where the driver keeps its cache and index as the environment tells it; empty for the layouts
// that put the index elsewhere.
QString driverCacheFolder();

// Makes `folder`'s index file (kept as it is when there) with blocks for at least the driver's size,
// where the folder has room. Answers whether it did.
bool allocateDriverIndex(const QString &folder);

// Keeps the driver's cache off unless allocateDriverIndex() did its part, and Qt's unless the user's
// cache folder has room (in the environment, before the application object); a setting the user made
// for either wins. `driverMayLoad` false (the software renderer chosen before any OpenGL loads): the
// driver's cache is kept off with no index made, since nothing of the program draws through it.
// Answers whether Qt's stays on.
bool keepOffWithoutRoom(bool driverMayLoad = true);

} // namespace ShaderCache
