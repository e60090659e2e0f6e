#include "privatefile.h"

#include "appdirs.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace PrivateFile {

bool write(const QString &path, const QByteArray &content)
{
    if (!AppDirs::ensurePrivateDir(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        file.cancelWriting();
        return false;
    }
    if (file.write(content) != content.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

std::optional<QByteArray> read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

bool remove(const QString &path)
{
    return !QFile::exists(path) || QFile::remove(path);
}

} // namespace PrivateFile
