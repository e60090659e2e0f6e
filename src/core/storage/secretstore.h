#pragma once

#include "core/async/zvtimer.h"

#include <QCoroTask>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

// Secrets (the bearer token): the desktop's keychain where a Secret Service answers, otherwise a file
// of mode 0600 in the app's private data directory. Never the preferences, never in the clear on a
// shared path.
class SecretStore
{
public:
    enum class Backend {
        Auto,
        Keychain,
        File
    };

    // One keychain request and its answer. `failed` means the keychain could not be reached or
    // refused; `missing` that it answered without such an entry.
    enum class Operation {
        Read,
        Write,
        Remove
    };
    struct Answer
    {
        bool ok = false;
        bool missing = false;
        QString text{};
    };
    using Keychain = std::function<QCoro::Task<Answer>(Operation operation, QString key, QString value)>;

    // A locked keyring may sit behind a password dialog for as long as the user leaves it open: a
    // keychain request gets this long before the file takes over.
    static constexpr std::chrono::milliseconds defaultKeychainLimit{3000};

    static SecretStore &instance();

    // Auto tries the keychain first and falls back to files for the rest of the run when it can't
    // be reached or does not answer in time. Tests and machines without a Secret Service can pick
    // the file backend.
    void setBackend(Backend backend)
    {
        m_backend = backend;
        m_fellBack = false;
    }
    Backend backend() const { return m_backend; }

    // For tests: another keychain, its time limit and the timers that keep it. Empty values restore
    // the desktop's keychain and the real timers.
    void setKeychain(Keychain keychain, std::chrono::milliseconds limit = defaultKeychainLimit,
                     ZvTimerFactory timers = {});

    QCoro::Task<std::optional<QString>> read(QString key);
    QCoro::Task<bool> write(QString key, QString value);
    QCoro::Task<bool> remove(QString key);

    static QString filePath(const QString &key);

    // The keychain alone, never a file: for what is worth keeping only there (the key that seals the
    // cookie jar, which kept beside the jar would guard nothing). Not answered on the file backend,
    // once the keychain was given up, or when it fails or does not answer in time.
    struct KeychainRead
    {
        bool answered = false;
        std::optional<QString> value; // none when it answered without the entry
    };
    QCoro::Task<KeychainRead> readKeychain(QString key);
    QCoro::Task<bool> writeKeychain(QString key, QString value);

private:
    SecretStore();

    // The keychain's answer, or none when it gave none within the limit.
    QCoro::Task<std::optional<Answer>> ask(Operation operation, QString key, QString value);
    void giveUpKeychain(Operation operation, const QString &key, const char *why);

    Backend m_backend = Backend::Auto;
    // Auto gave the keychain up during this run.
    bool m_fellBack = false;
    Keychain m_keychain;
    std::chrono::milliseconds m_limit = defaultKeychainLimit;
    ZvTimerFactory m_timers;
};
