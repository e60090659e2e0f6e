#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

// Secrets (the bearer token): the desktop's keychain where a Secret Service answers, otherwise a file
// of mode 0600 in the app's private data directory. Never the preferences, never in the clear on a
// shared path.
class SecretStore
{
public:
    enum class Backend { Auto, Keychain, File };

    static SecretStore &instance();

    // Auto tries the keychain first and falls back to files for the rest of the run when it can't
    // be reached. Tests and machines without a Secret Service can pick the file backend.
    void setBackend(Backend backend) { m_backend = backend; }
    Backend backend() const { return m_backend; }

    QCoro::Task<std::optional<QString>> read(QString key);
    QCoro::Task<bool> write(QString key, QString value);
    QCoro::Task<bool> remove(QString key);

    static QString filePath(const QString &key);

private:
    SecretStore();

    Backend m_backend = Backend::Auto;
};
