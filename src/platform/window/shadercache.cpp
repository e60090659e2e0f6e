#include "shadercache.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <sys/statvfs.h>

namespace ShaderCache {

bool hasRoom(const QString &folder, qint64 minimumFree)
{
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return false;
    // A read-only or full folder refuses the write itself; the rest is what statvfs says is left.
    QTemporaryFile probe(folder + QStringLiteral("/.zv-room-XXXXXX"));
    const QByteArray block(4096, '\0');
    if (!probe.open() || probe.write(block) != block.size() || !probe.flush())
        return false;
    struct statvfs room
    { };
    if (::statvfs(QFile::encodeName(folder).constData(), &room) != 0)
        return false;
    return qint64(room.f_bavail) * qint64(room.f_frsize) >= minimumFree;
}

bool keepOffWithoutRoom()
{
    // Mesa's switch (its older name too): off whatever the room, since a disk that fills later
    // faults its mapped file.
    if (!qEnvironmentVariableIsSet("MESA_SHADER_CACHE_DISABLE"))
        qputenv("MESA_SHADER_CACHE_DISABLE", "true");
    if (!qEnvironmentVariableIsSet("MESA_GLSL_CACHE_DISABLE"))
        qputenv("MESA_GLSL_CACHE_DISABLE", "true");
    // The generic cache folder: the app's own (where Qt writes) is one below it.
    if (hasRoom(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)))
        return true;
    if (!qEnvironmentVariableIsSet("QT_DISABLE_SHADER_DISK_CACHE"))
        qputenv("QT_DISABLE_SHADER_DISK_CACHE", "1");
    return false;
}

} // namespace ShaderCache
