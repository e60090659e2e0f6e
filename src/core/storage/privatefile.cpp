/*
 * Replaces a file so that its name leads to either the old content or the whole new one. stage()
 * writes a temporary file, commit() syncs it and renames it over the target, and discard() drops
 * one that is not wanted. Between these steps the caller is responsible for the staged file.
 */
#include "privatefile.h"

#include "appdirs.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// For a file, fdatasync covers the content and the size needed to read it back; a folder gets a
// full fsync. Calls interrupted by a signal are repeated.
bool syncPath(const QString &path, int flags)
{
    int fd;
    do
        fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    int rc;
    do
        rc = (flags & O_DIRECTORY) ? ::fsync(fd) : ::fdatasync(fd);
    while (rc < 0 && errno == EINTR);
    ::close(fd);
    return rc == 0;
}

} // namespace

namespace PrivateFile {

std::optional<QString> stage(const QString &path, const QByteArray &content)
{
    const QFileInfo target(path);
    if (!AppDirs::ensurePrivateDir(target.absolutePath()))
        return std::nullopt;
    // A rename can replace a file (or a link), never a directory or anything else standing there.
    if (target.exists() && !target.isFile() && !target.isSymLink())
        return std::nullopt;
    // The temporary file sits in the target's own folder because a rename can't cross file
    // systems.
    QTemporaryFile file(target.absoluteFilePath() + QStringLiteral(".XXXXXX"));
    if (!file.open())
        return std::nullopt;
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || file.write(content) != content.size() || !file.flush())
        return std::nullopt; // the temporary file removes itself
    file.close();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    // From here the file outlives this object, and the caller has to commit or discard it.
    file.setAutoRemove(false);
    return file.fileName();
}

bool commit(const QString &staged, const QString &path)
{
    // The content is synced before the rename; otherwise a power cut could leave the name on a
    // file with missing data.
    if (!syncPath(staged, O_RDONLY)
        || std::rename(QFile::encodeName(staged).constData(), QFile::encodeName(path).constData()) != 0) {
        discard(staged);
        return false;
    }
    // The rename is only durable once the directory that holds the name is synced too.
    return syncPath(QFileInfo(path).absolutePath(), O_RDONLY | O_DIRECTORY);
}

void discard(const QString &staged)
{
    QFile::remove(staged);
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
