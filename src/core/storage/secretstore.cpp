/*
 * Keeps secrets in the desktop's keychain and falls back to private files handled by
 * FileCommitQueue. read, write and remove put their request through ask, which races the keychain
 * against a timer; under Auto a failure or a timeout there makes giveUpKeychain switch m_backend
 * to File, where it stays until setBackend is called. A file that exists outranks the keychain in
 * an Auto read, so a keychain write that succeeds has to remove it. readKeychain and writeKeychain
 * run the same race but never touch a file.
 */
#include "secretstore.h"

#include "appdirs.h"
#include "core/async/zvrace.h"
#include "core/async/zvstart.h"
#include "core/diag/zvlog.h"
#include "filecommitqueue.h"

#include <QCoroSignal>
#include <QProcessEnvironment>
#include <memory>
#include <qt6keychain/keychain.h>

namespace {
const QString service = QStringLiteral("Zelvane");

template<typename Job>
QCoro::Task<QKeychain::Error> runJob(Job *job)
{
    // The unique_ptr in desktopKeychain owns the job and its result is read after it finished; a
    // job that deleted itself would leave both with a dead pointer.
    job->setAutoDelete(false);
    // Makes QtKeychain report an error instead of storing the secret as plain text when no
    // keychain is available; the store then does its own fallback.
    job->setInsecureFallback(false);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    const QKeychain::Error error = job->error();
    co_return error;
}

QCoro::Task<SecretStore::Answer> desktopKeychain(SecretStore::Operation operation, QString key, QString value)
{
    SecretStore::Answer answer;
    QKeychain::Error error = QKeychain::NoError;
    if (operation == SecretStore::Operation::Read) {
        std::unique_ptr<QKeychain::ReadPasswordJob> job(new QKeychain::ReadPasswordJob(service));
        job->setKey(key);
        error = co_await runJob(job.get());
        answer.text = job->textData();
    } else if (operation == SecretStore::Operation::Write) {
        std::unique_ptr<QKeychain::WritePasswordJob> job(new QKeychain::WritePasswordJob(service));
        job->setKey(key);
        job->setTextData(value);
        error = co_await runJob(job.get());
    } else {
        std::unique_ptr<QKeychain::DeletePasswordJob> job(new QKeychain::DeletePasswordJob(service));
        job->setKey(key);
        error = co_await runJob(job.get());
    }
    answer.ok = error == QKeychain::NoError;
    // An absent entry is an answer, not a failure: ok is false, but callers that see missing do
    // not give the keychain up.
    answer.missing = error == QKeychain::EntryNotFound;
    co_return answer;
}

// Whichever comes first of the keychain's answer (a value) and the time limit (none).
using Race = ZvRace<std::optional<SecretStore::Answer>>;

// Runs on after the store stopped waiting: a dialog closed late still ends its request.
QCoro::Task<> deliver(std::shared_ptr<Race> race, QCoro::Task<SecretStore::Answer> request)
{
    const SecretStore::Answer answer = co_await std::move(request);
    race->settle(answer);
}

const char *operationName(SecretStore::Operation operation)
{
    switch (operation) {
    case SecretStore::Operation::Read:
        return "read";
    case SecretStore::Operation::Write:
        return "write";
    case SecretStore::Operation::Remove:
        return "remove";
    }
    return "";
}
} // namespace

SecretStore &SecretStore::instance()
{
    static SecretStore store;
    return store;
}

SecretStore::SecretStore()
{
    setKeychain({});
    // Another value, or none, leaves m_backend at Auto.
    const QString chosen = QProcessEnvironment::systemEnvironment().value(QStringLiteral("ZELVANE_SECRET_BACKEND"));
    if (chosen == QLatin1String("file"))
        m_backend = Backend::File;
    else if (chosen == QLatin1String("keychain"))
        m_backend = Backend::Keychain;
}

void SecretStore::setKeychain(Keychain keychain, std::chrono::milliseconds limit, ZvTimerFactory timers)
{
    m_keychain = keychain ? std::move(keychain) : Keychain(desktopKeychain);
    m_limit = limit;
    m_timers = timers ? std::move(timers) : zvQtTimerFactory();
}

QString SecretStore::filePath(const QString &key)
{
    return AppDirs::current().firstAvailable() + QStringLiteral("/secrets/") + key;
}

QCoro::Task<std::optional<SecretStore::Answer>> SecretStore::ask(Operation operation, QString key, QString value)
{
    // Shared by the timer's callback, by deliver and by this coroutine, because deliver may still
    // be running after the time limit has ended the wait.
    auto race = std::make_shared<Race>();
    const std::unique_ptr<ZvOneShotTimer> limit = m_timers(m_limit, [race] { race->settle(std::nullopt); });
    QCoro::Task<Answer> request = m_keychain(operation, std::move(key), std::move(value));
    zvStart(deliver(race, std::move(request)), lcStorage(), "asking the secret store");
    const std::optional<Answer> answer = co_await Race::settled(race);
    co_return answer;
}

void SecretStore::giveUpKeychain(Operation operation, const QString &key, const char *why)
{
    // The key names the entry; its value never reaches the log.
    qCWarning(lcStorage).nospace().noquote() << "keychain " << operationName(operation) << " of " << key << ' ' << why
                                             << ": keeping secrets in the private file for the rest of the run";
    m_backend = Backend::File;
    // Lets remove tell this fallback from a file backend chosen on purpose: after a fallback the
    // keychain may still hold a copy that was stored late.
    m_fellBack = true;
}

QCoro::Task<std::optional<QString>> SecretStore::read(QString key)
{
    if (m_backend == Backend::Auto && FileCommitQueue::instance().read(filePath(key))) {
        // A file is left only by a write the keychain did not take, so it is the newer secret.
    } else if (m_backend != Backend::File) {
        const std::optional<Answer> answer = co_await ask(Operation::Read, key, QString());
        if (answer && answer->ok)
            co_return answer->text;
        if (m_backend == Backend::Keychain)
            co_return std::nullopt;
        // Only Auto gets this far. A missing entry keeps the keychain in use and just moves on to
        // the file; a timeout or a failure ends its use.
        if (!answer)
            giveUpKeychain(Operation::Read, key, "timed out");
        else if (!answer->missing)
            giveUpKeychain(Operation::Read, key, "failed");
    }
    // Also the place a secret written while no keychain answered is found again.
    const auto bytes = FileCommitQueue::instance().read(filePath(key));
    if (!bytes)
        co_return std::nullopt;
    co_return QString::fromUtf8(*bytes);
}

QCoro::Task<bool> SecretStore::write(QString key, QString value)
{
    if (m_backend != Backend::File) {
        const std::optional<Answer> answer = co_await ask(Operation::Write, key, value);
        if (answer && answer->ok) {
            // Without this, an older secret left in the file by an earlier fallback would win over
            // the new one at the next Auto read.
            FileCommitQueue::instance().remove(filePath(key));
            co_return true;
        }
        if (m_backend == Backend::Keychain)
            co_return false;
        giveUpKeychain(Operation::Write, key, answer ? "failed" : "timed out");
    }
    co_return FileCommitQueue::instance().write(filePath(key), value.toUtf8());
}

QCoro::Task<bool> SecretStore::remove(QString key)
{
    bool ok = true;
    if (m_backend != Backend::File) {
        const std::optional<Answer> answer = co_await ask(Operation::Remove, key, QString());
        if (!answer || (!answer->ok && !answer->missing)) {
            // Under Auto the result then rests on the file's removal alone; with Keychain a failed
            // request is reported as false, although the file is still removed below.
            if (m_backend == Backend::Auto)
                giveUpKeychain(Operation::Remove, key, answer ? "failed" : "timed out");
            else
                ok = false;
        }
    } else if (m_fellBack) {
        // A request that outlived its limit may still have stored the secret there: ask it to go as
        // well, without waiting for an answer.
        QCoro::Task<Answer> late = m_keychain(Operation::Remove, key, QString());
        Q_UNUSED(late);
    }
    co_return FileCommitQueue::instance().remove(filePath(key)) && ok;
}

QCoro::Task<SecretStore::KeychainRead> SecretStore::readKeychain(QString key)
{
    if (m_backend == Backend::File)
        co_return KeychainRead{};
    const std::optional<Answer> answer = co_await ask(Operation::Read, key, QString());
    if (!answer || (!answer->ok && !answer->missing)) {
        // As any read: a keychain that fails or keeps silent is not asked again this run.
        if (m_backend == Backend::Auto)
            giveUpKeychain(Operation::Read, key, answer ? "failed" : "timed out");
        co_return KeychainRead{};
    }
    // Answered without a value tells the caller that the entry is absent, unlike the default
    // KeychainRead, which says nothing about it.
    co_return KeychainRead{true, answer->ok ? std::optional<QString>(answer->text) : std::nullopt};
}

QCoro::Task<bool> SecretStore::writeKeychain(QString key, QString value)
{
    if (m_backend == Backend::File)
        co_return false;
    // Unlike in write, a failure here neither falls back to a file nor gives the keychain up; the
    // caller just gets false.
    const std::optional<Answer> answer = co_await ask(Operation::Write, std::move(key), std::move(value));
    co_return answer && answer->ok;
}
