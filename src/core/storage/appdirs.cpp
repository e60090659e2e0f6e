#include "appdirs.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <optional>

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
    if (!QDir().mkpath(path))
        return false;
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}
