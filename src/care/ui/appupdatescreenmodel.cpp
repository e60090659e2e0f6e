/*
 * Drives the update screen: it compares nothing itself but loads the local build and the latest
 * release through its own AppUpdateService, opens downloads in the browser, and publishes a new
 * release from the form's fields. load() and publishRelease() are coroutines that check a guard
 * after each wait before touching the model, and a successful publication ends by loading again.
 */
#include "appupdatescreenmodel.h"

#include "apkinstallservice.h"
#include "core/app/appcontext.h"
#include "core/async/lateguard.h"
#include "core/async/zvstart.h"
#include "core/net/apiclient.h"
#include "core/net/apiexception.h"
#include "core/registry/providers.h"
#include "core/text/s.h"
#include "design/views/zvfriendlynetworkerror.h"
#include "session/authservice.h"
#include "session/authstate.h"

AppUpdateScreenModel::AppUpdateScreenModel(QObject *parent)
    : QObject(parent)
    , m_service(std::make_unique<AppUpdateService>(zvApp().client()))
    , m_urlField(ApkInstallService::defaultDownloadUrl())
{
    // Last, because load() uses m_service.
    refresh();
}

AppUpdateScreenModel::~AppUpdateScreenModel() = default;

QString AppUpdateScreenModel::localVersion() const
{
    return m_service->localInfo() ? m_service->localInfo()->versionName : QString();
}

QString AppUpdateScreenModel::localBuild() const
{
    return m_service->localInfo() ? m_service->localInfo()->buildNumberText : QString();
}

// The order matters: signedIn() is checked before user() is dereferenced. The administrator is the
// account with id 1.
bool AppUpdateScreenModel::isAdmin() const
{
    const AuthState *auth = Providers::get<AuthState>();
    return auth && auth->signedIn() && auth->user()->id() == 1;
}

void AppUpdateScreenModel::refresh()
{
    zvStart(load(), lcCare(), "loading the updates");
}

QCoro::Task<> AppUpdateScreenModel::load()
{
    ++m_generation;
    const LateGuard guard(this, m_generation);
    m_loading = true;
    m_error.clear();
    Q_EMIT changed();
    try {
        m_service->loadLocal();
        co_await m_service->fetchLatest();
        if (!guard)
            co_return;
        // Only a successful load refills these two fields, overwriting what was typed; a failed
        // one leaves them alone. The proposed code is one above the local build, so build 41
        // offers "42".
        m_versionField = localVersion();
        m_versionCodeField = QString::number(m_service->localBuild() + 1);
        Q_EMIT fieldsChanged();
    } catch (const std::exception &) {
        if (!guard)
            co_return;
        m_error = zvFriendlyNetworkError(std::current_exception(), zvApp().texts());
    }
    m_loading = false;
    Q_EMIT changed();
}

// Without a release the empty text makes ApkInstallService fall back to the default download
// address.
QString AppUpdateScreenModel::downloadUpdate()
{
    return ApkInstallService::openWebsiteApk(m_service->release() ? m_service->release()->urlForPlatform() : QString());
}

QString AppUpdateScreenModel::downloadFromSite()
{
    return ApkInstallService::openWebsiteApk(m_service->release() ? m_service->release()->url() : QString());
}

void AppUpdateScreenModel::publish()
{
    zvStart(publishRelease(), lcCare(), "publishing a release");
}

QCoro::Task<> AppUpdateScreenModel::publishRelease()
{
    AuthState *auth = Providers::get<AuthState>();
    // m_publishing stays set until the reload is over, so a second press meanwhile does nothing.
    if (!auth || !auth->signedIn() || m_publishing)
        co_return;
    const LateGuard guard(this);
    m_publishing = true;
    Q_EMIT changed();
    // The form is copied before the wait, so edits made while the request is under way do not
    // change what is published.
    AppUpdateService::Publication p;
    p.force = m_force;
    p.message = m_messageField.trimmed();
    p.title = m_titleField.trimmed();
    p.url = m_urlField.trimmed().isEmpty() ? ApkInstallService::defaultDownloadUrl() : m_urlField.trimmed();
    p.version = m_versionField.trimmed();
    bool ok = false;
    const int code = m_versionCodeField.trimmed().toInt(&ok);
    // Text that is not a whole int, such as "12a" or an empty field, gives 1.
    p.versionCode = ok ? code : 1;
    try {
        co_await m_service->publishAsAdmin(p, auth->authService().tokenSource());
        if (!guard)
            co_return;
        Q_EMIT notice(S::updatePublished());
        // load() turns its own failures into m_error, so a failed reload is not announced as a
        // failed publication.
        co_await load();
    } catch (const std::exception &) {
        if (guard)
            Q_EMIT notice(zvFriendlyNetworkError(std::current_exception(), zvApp().texts()));
    }
    // Checked again because the reload and the failure path both arrive here, and the model may
    // have gone during either wait.
    if (!guard)
        co_return;
    m_publishing = false;
    Q_EMIT changed();
}
