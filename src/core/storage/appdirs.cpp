#include "appdirs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <optional>
#include <sys/stat.h>

namespace {
std::optional<AppDirs> &overrideDirs()
{
    static std::optional<AppDirs> dirs;
    return dirs;
}
} // namespace

AppDirs AppDirs::current()
{
    if (overrideDirs())
        return *overrideDirs();
    return AppDirs{
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
        QDir::tempPath(),
        QStandardPaths::writableLocation(QStandardPaths::CacheLocation),
    };
}

QString AppDirs::firstAvailable() const
{
    for (const QString &dir : {privateData, temp}) {
        if (!dir.isEmpty())
            return dir;
    }
    return {};
}

void AppDirs::setOverride(const AppDirs &dirs) { overrideDirs() = dirs; }
void AppDirs::clearOverride() { overrideDirs().reset(); }

bool AppDirs::ensurePrivateDir(const QString &path)
{
    if (path.isEmpty())
        return false;
    // Every folder made on the way is the user's alone as well, from the start: the app's own cache
    // folder above its pictures and uploads, or ~/.cache itself when it is missing (0700, as the XDG
    // base directories ask). Folders that were there already keep their mode.
    QStringList missing;
    for (QString dir = QDir::cleanPath(QDir(path).absolutePath()); !QFileInfo::exists(dir);
         dir = QFileInfo(dir).path()) {
        missing.prepend(dir);
        if (QFileInfo(dir).path() == dir)
            break;
    }
    for (const QString &dir : std::as_const(missing)) {
        if (::mkdir(QFile::encodeName(dir).constData(), S_IRWXU) != 0 && errno != EEXIST)
            return false;
    }
    if (!QFileInfo(path).isDir())
        return false;
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}
