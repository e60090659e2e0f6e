#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Files only the user may read, replaced atomically: a crash leaves the old or the new content,
// never half of either. The app writes them through FileCommitQueue, which syncs off the caller's thread.
namespace PrivateFile {
std::optional<QByteArray> read(const QString &path);
bool remove(const QString &path);

// A write in two steps, for a writer that puts files in place on a thread of its own. `stage` writes
// `content` to a private temporary file beside `path` and answers its name (nothing when it can't, or
// when `path` could never be replaced, e.g. a directory stands there). `commit` syncs the staged file,
// renames it over `path` and syncs the directory, so the new content survives a crash once it answers
// true; on failure the staged file is removed and `path` keeps what it had. `discard` drops a staged
// file that a newer one made pointless.
std::optional<QString> stage(const QString &path, const QByteArray &content);
bool commit(const QString &staged, const QString &path);
void discard(const QString &staged);
} // namespace PrivateFile
