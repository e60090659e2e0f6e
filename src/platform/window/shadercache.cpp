#include "shadercache.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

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

QString driverCacheFolder()
{
    // The other layouts keep their index in a folder named after the driver's build.
    if (qEnvironmentVariableIsSet("MESA_DISK_CACHE_SINGLE_FILE") || qEnvironmentVariableIsSet("MESA_DISK_CACHE_DATABASE"))
        return {};
    const QString below = QStringLiteral("/mesa_shader_cache");
    for (const char *name : {"MESA_SHADER_CACHE_DIR", "MESA_GLSL_CACHE_DIR", "XDG_CACHE_HOME"}) {
        if (qEnvironmentVariableIsSet(name))
            return qEnvironmentVariable(name) + below;
    }
    const QString home = QDir::homePath();
    return home.isEmpty() ? QString() : home + QStringLiteral("/.cache") + below;
}

bool allocateDriverIndex(const QString &folder)
{
    if (!hasRoom(folder))
        return false;
    const QByteArray path = QFile::encodeName(folder + QStringLiteral("/index"));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    struct stat file
    { };
    // fallocate itself, not posix_fallocate: where the file system cannot reserve blocks, the library's
    // stand-in would write into the driver's file.
    const bool allocated = ::fstat(fd, &file) == 0
        && ::fallocate(fd, 0, 0, std::max<off_t>(file.st_size, off_t(driverIndexBytes))) == 0;
    ::close(fd);
    return allocated;
}

bool keepOffWithoutRoom(bool driverMayLoad)
{
    // Mesa's switches (its older name too) go off unless its index could be given its blocks; a user
    // who switched it off gets no index made.
    const QByteArray userSwitch = qgetenv("MESA_SHADER_CACHE_DISABLE").toLower();
    const bool userOff = userSwitch == "1" || userSwitch == "true" || userSwitch == "y" || userSwitch == "yes";
    if (userOff || !driverMayLoad || !allocateDriverIndex(driverCacheFolder())) {
        for (const char *name : {"MESA_SHADER_CACHE_DISABLE", "MESA_GLSL_CACHE_DISABLE"}) {
            if (!qEnvironmentVariableIsSet(name))
                qputenv(name, "true");
        }
    }
    // The generic cache folder: the app's own (where Qt writes) is one below it.
    if (hasRoom(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)))
        return true;
    if (!qEnvironmentVariableIsSet("QT_DISABLE_SHADER_DISK_CACHE"))
        qputenv("QT_DISABLE_SHADER_DISK_CACHE", "1");
    return false;
}

} // namespace ShaderCache
