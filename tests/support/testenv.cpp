/*
 * Points the process-wide directories, secret store, preferences and site address at a test's own,
 * and its destructor puts the directories, preferences and site back. Files still queued are
 * flushed before either a restart or the end.
 */
#include "support/testenv.h"

#include "core/config/appconfig.h"
#include "core/net/apiclient.h"
#include "core/storage/appdirs.h"
#include "core/storage/filecommitqueue.h"
#include "core/storage/preferences.h"
#include "core/storage/secretstore.h"
#include "platform/player/mediaatexit.h"
#include "support/stallwatch.h"

#include <QCoreApplication>
#include <QDir>

TestEnv::TestEnv(const QString &siteUrl)
    : m_previousSite(AppConfig::siteUrl())
{
    QDir().mkpath(privateData());
    QDir().mkpath(documents());
    QDir().mkpath(temp());
    AppDirs::setOverride({privateData(), documents(), temp()});
    SecretStore::instance().setBackend(SecretStore::Backend::File);
    // Comes after the override, so that the preferences opened now belong to the test's
    // directories.
    Preferences::reopen();
    if (!siteUrl.isEmpty())
        AppConfig::setSiteUrl(siteUrl);
    StallWatch::startFromEnvironment();
    MediaAtExit::install();
}

TestEnv::~TestEnv()
{
    // Whatever still waits to be put in place lands before its directory goes.
    FileCommitQueue::instance().flush();
    AppDirs::clearOverride();
    // Reopened only once the override is gone, or they would still belong to the directory about
    // to be deleted.
    Preferences::reopen();
    AppConfig::setSiteUrl(m_previousSite);
}

void TestEnv::setDirs(const QString &privateData, const QString &documents, const QString &temp)
{
    AppDirs::setOverride({privateData, documents, temp});
}

void TestEnv::endRequests()
{
    ApiClient::instance().endRequests();
    // Gives callers woken through the event loop their turn now.
    QCoreApplication::processEvents();
}

void TestEnv::restart()
{
    // A new start finds on disk what the run before wrote.
    FileCommitQueue::instance().flush();
    Preferences::reopen();
}
