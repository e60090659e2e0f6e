#pragma once

#include <QString>

// Files made to go up (a re-encoded picture, a camera's capture): in the app's private cache, in a
// folder of the user's alone, each file readable by the user alone, and removed once its upload ends.
namespace UploadFile {

// The folder ("" when there is no private place for it): made on first use, mode 0700.
QString folder();
// A new path there, "<prefix>-<random><suffix>"; "" when there is no folder. Nothing is written.
QString newPath(const QString &prefix, const QString &suffix);
// Makes a file the app wrote there readable by the user alone (0600); false when it can't.
bool seal(const QString &path);
// Whether `path` is one of those files (anything else is the user's own and is never removed).
bool isOurs(const QString &path);
// Removes `path` when it is one of those files.
void discard(const QString &path);

// Removes its file (when it is one of those) when it goes: at the end of an upload, however it ends.
class Held
{
public:
    explicit Held(QString path)
        : m_path(std::move(path))
    {
    }
    ~Held() { discard(m_path); }
    Held(const Held &) = delete;
    Held &operator=(const Held &) = delete;

private:
    QString m_path;
};

} // namespace UploadFile
