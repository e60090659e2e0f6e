#include "secretstore.h"

#include "appdirs.h"
#include "privatefile.h"

#include <QCoroSignal>
#include <QProcessEnvironment>
#include <qt6keychain/keychain.h>

namespace {
const QString service = QStringLiteral("Zelvane");

template<typename Job>
QCoro::Task<QKeychain::Error> runJob(Job *job)
{
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    const QKeychain::Error error = job->error();
    co_return error;
}

bool unreachable(QKeychain::Error e)
{
    return e != QKeychain::NoError && e != QKeychain::EntryNotFound;
}
} // namespace

SecretStore &SecretStore::instance()
{
    static SecretStore store;
    return store;
}

SecretStore::SecretStore()
{
    const QString chosen = QProcessEnvironment::systemEnvironment().value(QStringLiteral("ZELVANE_SECRET_BACKEND"));
    if (chosen == QLatin1String("file"))
        m_backend = Backend::File;
    else if (chosen == QLatin1String("keychain"))
        m_backend = Backend::Keychain;
}

QString SecretStore::filePath(const QString &key)
{
    return AppDirs::current().firstAvailable() + QStringLiteral("/secrets/") + key;
}

QCoro::Task<std::optional<QString>> SecretStore::read(QString key)
{
    if (m_backend != Backend::File) {
        std::unique_ptr<QKeychain::ReadPasswordJob> job(new QKeychain::ReadPasswordJob(service));
        job->setKey(key);
        const QKeychain::Error error = co_await runJob(job.get());
        if (error == QKeychain::NoError)
            co_return job->textData();
        if (unreachable(error) && m_backend == Backend::Auto)
            m_backend = Backend::File;
        else if (m_backend == Backend::Keychain)
            co_return std::nullopt;
    }
    // Also the place a secret written while no keychain answered is found again.
    const auto bytes = PrivateFile::read(filePath(key));
    if (!bytes)
        co_return std::nullopt;
    co_return QString::fromUtf8(*bytes);
}

QCoro::Task<bool> SecretStore::write(QString key, QString value)
{
    if (m_backend != Backend::File) {
        std::unique_ptr<QKeychain::WritePasswordJob> job(new QKeychain::WritePasswordJob(service));
        job->setKey(key);
        job->setTextData(value);
        const QKeychain::Error error = co_await runJob(job.get());
        if (error == QKeychain::NoError) {
            PrivateFile::remove(filePath(key));
            co_return true;
        }
        if (m_backend == Backend::Keychain)
            co_return false;
        m_backend = Backend::File;
    }
    co_return PrivateFile::write(filePath(key), value.toUtf8());
}

QCoro::Task<bool> SecretStore::remove(QString key)
{
    bool ok = true;
    if (m_backend != Backend::File) {
        std::unique_ptr<QKeychain::DeletePasswordJob> job(new QKeychain::DeletePasswordJob(service));
        job->setKey(key);
        const QKeychain::Error error = co_await runJob(job.get());
        if (unreachable(error)) {
            if (m_backend == Backend::Auto)
                m_backend = Backend::File;
            else
                ok = false;
        }
    }
    co_return PrivateFile::remove(filePath(key)) && ok;
}
