/*
 * Loads the usage figures through a replaceable fetch function and shapes them into label and
 * value maps for QML. Construction and each refresh start load(), which stores either the figures
 * or an error text and signals the change; tiles() and moreRows() are then computed anew from the
 * stored figures whenever they are read.
 */
#include "appstatusscreenmodel.h"

#include "core/app/appcontext.h"
#include "core/text/s.h"
#include "design/views/zvfriendlynetworkerror.h"
#include "core/async/lateguard.h"
#include "core/net/apiclient.h"
#include "core/net/apiexception.h"

namespace {
QVariantMap row(const char *label, const QString &value)
{
    return {{QStringLiteral("label"), QString::fromLatin1(label)}, {QStringLiteral("value"), value}};
}

// `label` is passed on as a key, not as the text to show. The glyph is given as a code point, and
// fromUcs4 turns that one character into a string.
QVariantMap tile(const char *label, qint64 value, char32_t glyph, const char *tint)
{
    return {{QStringLiteral("label"), QString::fromLatin1(label)},
            {QStringLiteral("value"), QString::number(value)},
            {QStringLiteral("glyph"), QString::fromUcs4(&glyph, 1)},
            {QStringLiteral("tint"), QString::fromLatin1(tint)}};
}
} // namespace

AppStatusScreenModel::AppStatusScreenModel(QObject *parent)
    : AppStatusScreenModel(
        [] {
            AppPresenceService service(zvApp().client());
            return service.fetchStats();
        },
        parent)
{
}

AppStatusScreenModel::AppStatusScreenModel(Fetch fetch, QObject *parent)
    : QObject(parent)
    , m_fetch(std::move(fetch))
{
    // The load starts at once, so m_fetch has to be set by the initialiser list before this line.
    zvStart(load(), lcCare(), "loading the app status");
}

QCoro::Task<> AppStatusScreenModel::load()
{
    // Each load takes a new number, and the guard is tied to it. If a refresh starts load 2 while
    // load 1 is waiting, load 1 returns without touching the figures, the error or the loading
    // flag, which by then belong to load 2.
    ++m_generation;
    const LateGuard guard(this, m_generation);
    m_loading = true;
    m_error.clear();
    Q_EMIT changed();
    try {
        AppPresenceStats stats = co_await m_fetch();
        if (!guard)
            co_return;
        m_stats = std::move(stats);
    } catch (...) {
        // A late failure is dropped like a late success, or it would put an old error over a newer
        // load.
        if (!guard)
            co_return;
        m_error = zvFriendlyNetworkError(std::current_exception(), zvApp().texts());
    }
    m_loading = false;
    Q_EMIT changed();
}

QVariantList AppStatusScreenModel::tiles() const
{
    // Empty until a first load has succeeded, so QML must cope with no tiles.
    if (!m_stats)
        return {};
    const AppPresenceStats &s = *m_stats;
    return {tile("statusOnlineNow", s.onlineNow, 0xF519, "#22C55E"), // tower-broadcast
            tile("statusOnlineLoggedIn", s.onlineLoggedIn, 0xF007, "#3B82F6"), // user
            tile("statusTotalInstalls", s.totalInstalls, 0xF019, "#F59E0B"), // download
            tile("statusInstallsToday", s.installsToday, 0xF783, "#8B5CF6")}; // calendar-day
}

QVariantList AppStatusScreenModel::moreRows() const
{
    if (!m_stats)
        return {};
    const AppPresenceStats &s = *m_stats;
    QVariantList rows{row("statusInstalls7d", QString::number(s.installs7d)),
                      row("statusAndroid", QString::number(s.android)),
                      row("statusAndroidTv", QString::number(s.androidTv)),
                      row("statusIos", QString::number(s.ios)),
                      row("statusMacos", QString::number(s.macos)),
                      row("statusWindows", QString::number(s.windows))};
    // Unlike the platform rows above, which show a 0, this row appears only when there is
    // something to count.
    if (s.other > 0)
        rows << row("catOther", QString::number(s.other));
    if (s.latestVersion && !s.latestVersion->isEmpty())
        rows << row("latestVersion", *s.latestVersion);
    return rows;
}
