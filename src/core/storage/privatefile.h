#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Files only the user may read, replaced atomically: a crash leaves the old or the new content,
// never half of either.
namespace PrivateFile {
bool write(const QString &path, const QByteArray &content);
std::optional<QByteArray> read(const QString &path);
bool remove(const QString &path);
} // namespace PrivateFile
