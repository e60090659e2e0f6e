/*
 * Hands out paths in a private uploads folder and acts only on files that lie directly in it.
 * newPath makes the folder and a name, the caller writes the file, seal narrows its permissions
 * and discard deletes it. isOurs guards the last two.
 */
#include "uploadfile.h"

#include "appdirs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace UploadFile {

namespace {
QString folderPath()
{
    const AppDirs dirs = AppDirs::current();
    // Never the shared temporary folder: there anyone could read what goes up.
    const QString base = !dirs.cache.isEmpty() ? dirs.cache : dirs.privateData;
    return base.isEmpty() ? QString() : base + QStringLiteral("/uploads");
}
} // namespace

QString folder()
{
    const QString path = folderPath();
    return AppDirs::ensurePrivateDir(path) ? path : QString();
}

QString newPath(const QString &prefix, const QString &suffix)
{
    const QString dir = folder();
    if (dir.isEmpty())
        return {};
    return dir + QLatin1Char('/') + prefix + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::Id128) + suffix;
}

bool seal(const QString &path)
{
    return isOurs(path) && QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

bool isOurs(const QString &path)
{
    const QString dir = folderPath();
    if (dir.isEmpty() || path.isEmpty())
        return false;
    const QFileInfo file(path);
    // Comparing canonical parents resolves symlinks and ".."; a file in a subfolder does not
    // count. A folder that does not exist has an empty canonical path, and the last test keeps two
    // empty ones from matching.
    return QFileInfo(file.absolutePath()).canonicalFilePath() == QFileInfo(dir).canonicalFilePath()
        && !QFileInfo(dir).canonicalFilePath().isEmpty();
}

void discard(const QString &path)
{
    if (isOurs(path))
        QFile::remove(path);
}

} // namespace UploadFile
