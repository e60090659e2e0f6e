/*
 * Supplies the signed-in user's follower and view counts, preferring those fetched from the public
 * profile over the session's own. readCounts() stores a result with the username it was asked for,
 * and both getters go through countsOfViewer(), which checks that name against the session at each
 * call. A switch of account therefore needs no reset of the stored counts.
 */
#include "ownprofilescreenmodel.h"

#include "account/userservice.h"
#include "core/app/appcontext.h"
#include "core/async/lateguard.h"
#include "core/diag/zvlog.h"
#include "core/net/apiclient.h"
#include "core/registry/providers.h"
#include "core/text/s.h"
#include "session/authstate.h"

#include <QRegularExpression>

QString OwnProfileScreenModel::withoutLeadingNumber(const QString &text)
{
    // The Unicode option lets \d match Persian digits too; without it their number would stay in
    // the label. "12 followers" gives "followers", and a text with no leading digit comes back
    // unchanged.
    static const QRegularExpression number(QStringLiteral("^\\d+\\s*"), QRegularExpression::UseUnicodePropertiesOption);
    QString out = text;
    out.remove(number);
    return out;
}

QString OwnProfileScreenModel::followersLabel(qint64 n)
{
    return withoutLeadingNumber(S::followers(n));
}

QString OwnProfileScreenModel::viewsLabel(qint64 n)
{
    return withoutLeadingNumber(S::views(n));
}

OwnProfileScreenModel::OwnProfileScreenModel(QObject *parent)
    : QObject(parent)
{
    // A new session can change which counts apply, so QML is told to read them again; nothing is
    // fetched here.
    if (AuthState *auth = Providers::get<AuthState>())
        connect(auth, &AuthState::changed, this, &OwnProfileScreenModel::countsChanged);
}

const OwnProfileScreenModel::Counts *OwnProfileScreenModel::countsOfViewer() const
{
    const AuthState *auth = Providers::get<AuthState>();
    if (!m_counts || !auth || !auth->user() || auth->user()->username().compare(m_counts->username, Qt::CaseInsensitive) != 0)
        return nullptr;
    // Points into m_counts, so use it at once and don't keep it across a co_await.
    return &*m_counts;
}

qint64 OwnProfileScreenModel::followerCount() const
{
    if (const Counts *counts = countsOfViewer())
        return counts->followers;
    const AuthState *auth = Providers::get<AuthState>();
    return auth && auth->user() ? auth->user()->followerCount() : 0;
}

qint64 OwnProfileScreenModel::totalViews() const
{
    if (const Counts *counts = countsOfViewer())
        return counts->views;
    const AuthState *auth = Providers::get<AuthState>();
    return auth && auth->user() ? auth->user()->totalViews() : 0;
}

QCoro::Task<> OwnProfileScreenModel::readCounts()
{
    const LateGuard guard(this);
    AuthState *auth = Providers::get<AuthState>();
    if (!auth || !auth->user())
        co_return;
    // Copied before the wait: the session may have another user by the time the reply comes.
    const QString username = auth->user()->username();
    std::optional<ChannelProfile> profile;
    try {
        UserService service(zvApp().client(), auth->authService());
        profile = co_await service.fetchChannel(username);
    } catch (...) {
        // The counts stay as they are shown; the next opening reads them again.
        ZvLog::swallowed(lcAccount(), "the own profile's counts did not load");
    }
    // The guard is tested before any member is touched. A failed read leaves the profile empty, so
    // earlier counts survive.
    if (!guard || !profile)
        co_return;
    m_counts = Counts{username, profile->followerCount(), profile->user().totalViews()};
    Q_EMIT countsChanged();
}

QCoro::Task<> OwnProfileScreenModel::signOutAndWait()
{
    if (AuthState *auth = Providers::get<AuthState>())
        co_await auth->logout();
}
