/*
 * Drives the search page from two sources: user hits fetched from the service and live channels
 * matched locally against the typed text. An edit updates the local matches at once and puts off
 * the service search, while clear, a chosen recent and submit search immediately. Searches and
 * live reloads each raise their own generation number, and the guards made from it make late
 * answers leave without replacing newer data. Recent terms and profiles are read again from the
 * local cache after each change made here.
 */
#include "searchscreenmodel.h"

#include "core/app/appcontext.h"
#include "core/async/lateguard.h"
#include "core/diag/zvlog.h"
#include "core/errors/zverror.h"
#include "core/net/apiclient.h"
#include "core/text/s.h"
#include "core/values/variantlist.h"
#include "discovery/searchtext.h"
#include "core/registry/providers.h"
#include "discovery/streamsservice.h"
#include "session/authstate.h"
#include "session/localcacheservice.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <utility>

namespace {

// One flag is enough: a user who is neither streamer nor partner but is live right now counts as a
// streamer.
bool streamerLike(const ZvUser &user)
{
    return user.isStreamer() || user.isPartner() || user.isLive();
}

} // namespace

SearchScreenModel::SearchScreenModel(QObject *parent)
    : SearchScreenModel(Dependencies{}, parent)
{
}

SearchScreenModel::SearchScreenModel(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
{
    // The default constructor passes no factory, and both setText() and componentComplete() call
    // it unchecked, so it has to be filled here.
    if (!m_deps.timers)
        m_deps.timers = zvQtTimerFactory();
    // The sign-in hint is a text of the table: a language switch says it again in the new language.
    connect(&zvApp().texts(), &S::languageChanged, this, &SearchScreenModel::changed);
    // Signing in or out anywhere searches again, so the hint and the results follow the session.
    if (AuthState *auth = Providers::get<AuthState>()) {
        // The last known sign-in state is kept because changed may fire without it flipping; only
        // a real flip searches again.
        m_signedIn = auth->signedIn();
        connect(auth, &AuthState::changed, this, [this, auth] {
            if (auth->signedIn() == m_signedIn)
                return;
            m_signedIn = auth->signedIn();
            // Before the first search there is nothing to repeat.
            if (m_searched)
                zvStart(runSearch(), lcDiscovery(), "searching again after signing in");
        });
    }
}

SearchScreenModel::~SearchScreenModel() = default;

void SearchScreenModel::setAsTab(bool asTab)
{
    if (asTab == m_asTab)
        return;
    m_asTab = asTab;
    Q_EMIT asTabChanged();
}

void SearchScreenModel::setInitialQuery(const QString &query)
{
    if (query == m_initialQuery)
        return;
    m_initialQuery = query;
    Q_EMIT initialQueryChanged();
}

void SearchScreenModel::prepare()
{
    // A blank initial query leaves the text as it is. Matches computed here may still run on an
    // empty live list; reloadLive() computes them again when the list arrives.
    const QString initial = m_initialQuery.trimmed();
    if (!initial.isEmpty()) {
        m_text = initial;
        Q_EMIT textChanged();
        updateLiveMatches();
    }
    zvStart(reloadLive(), lcDiscovery(), "loading the live channels");
    loadRecents();
}

void SearchScreenModel::componentComplete()
{
    prepare();
    // The first search right after the page's first frame.
    m_startTimer = m_deps.timers(std::chrono::milliseconds(0), [this] {
        zvStart(runSearch(), lcDiscovery(), "searching");
    });
}

QCoro::Task<> SearchScreenModel::start()
{
    // Same preparation as componentComplete(), but the search starts without a timer and its task
    // goes back to the caller, who can await it.
    prepare();
    return runSearch();
}

void SearchScreenModel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    Q_EMIT textChanged();
    // Has to come before changed(), which makes the page read showsNoResults() and with it the
    // match count.
    updateLiveMatches();
    Q_EMIT changed();
    // Assigning destroys the timer of the previous key, so keys at 0, 200 and 400 ms lead to one
    // search, at 750 ms.
    m_debounce = m_deps.timers(pause, [this] {
        // Drop the timer before it runs the search: the search may start a new one.
        auto fired = std::move(m_debounce);
        zvStart(runSearch(), lcDiscovery(), "searching");
    });
}

QString SearchScreenModel::error() const
{
    return m_needsSignIn ? S::signInToSearchUsers() : m_error;
}

QList<ZvUser> SearchScreenModel::streamerUsers() const
{
    QList<ZvUser> hits;
    for (const ZvUser &user : m_results) {
        if (streamerLike(user))
            hits.append(user);
    }
    return hits;
}

QList<ZvUser> SearchScreenModel::regularUsers() const
{
    // The ids are collected first because a user may be listed twice with different flags. If id 7
    // comes once as live and once with no flag, it appears among the streamers only, never in both
    // groups.
    QSet<qint64> streamerIds;
    for (const ZvUser &user : m_results) {
        if (streamerLike(user))
            streamerIds.insert(user.id());
    }
    QList<ZvUser> hits;
    for (const ZvUser &user : m_results) {
        if (!streamerIds.contains(user.id()))
            hits.append(user);
    }
    return hits;
}

QVariantList SearchScreenModel::streamerHits() const { return toVariantList(streamerUsers()); }
QVariantList SearchScreenModel::regularHits() const { return toVariantList(regularUsers()); }
QVariantList SearchScreenModel::recentProfilesShown() const { return toVariantList(m_recentProfiles.mid(0, recentProfilesLimit)); }

bool SearchScreenModel::showsNoResults() const
{
    // One typed character never counts as a search without results, in line with
    // updateLiveMatches(), which matches nothing for it.
    return !m_loading && m_liveMatches.count() == 0 && m_results.isEmpty() && query().size() >= 2;
}

void SearchScreenModel::updateLiveMatches()
{
    // Three cases by trimmed length: empty offers the first 12 live channels, one character gives
    // no matches, and two or more keep each channel whose folded key contains the folded query.
    const QString q = query();
    QList<StreamPreview> matches;
    if (q.isEmpty()) {
        matches = m_live.mid(0, liveWithoutQuery);
    } else if (q.size() >= 2) {
        const QString folded = SearchText::fold(q);
        for (qsizetype i = 0; i < m_live.size(); ++i) {
            // Row i of m_liveKeys belongs to row i of m_live; reloadLive() replaces both with no
            // await between them, so the index is valid in both.
            if (m_liveKeys.at(i).contains(folded))
                matches.append(m_live.at(i));
        }
    }
    m_liveMatches.reset(std::move(matches));
}

QCoro::Task<> SearchScreenModel::runSearch()
{
    // Raised before the guards are made, so those of earlier searches stop holding while this
    // one's holds until the next search.
    ++m_searchGen;
    // Two questions are asked after the await: whether the model still exists, and whether this is
    // also still the newest search. An overtaken search may still store its term, so it needs the
    // first alone.
    const LateGuard alive(this);
    const LateGuard newest(this, m_searchGen);
    // Copied now, since the field may be edited during the await and the term stored later must be
    // the one that was sent.
    QString q = query();
    m_searched = true;
    m_loading = true;
    m_error.clear();
    m_needsSignIn = false;
    Q_EMIT changed();
    // Not awaited, so the search and the live list arrive independently and in either order.
    zvStart(reloadLive(), lcDiscovery(), "loading the live channels");

    ApiClient &client = m_deps.client ? *m_deps.client : zvApp().client();
    QList<ZvUser> users;
    QString error;
    try {
        // Built before the await: GCC 12 miscompiles string literals inside a co_await expression.
        QString action = QStringLiteral("search");
        QueryParams params{{QStringLiteral("q"), q}};
        const ApiReply reply = co_await client.mobileGet(std::move(action), std::move(params));
        // Refused for lack of a session: the hint is set through the flag, not m_error, so error()
        // can word it in the current language. The term is not stored as a recent.
        if (reply.status == 401) {
            if (newest) {
                m_needsSignIn = true;
                m_loading = false;
                Q_EMIT changed();
            }
            co_return;
        }
        // A body that is not an object, or has no users array, gives an empty list and no error.
        const QJsonValue list = reply.body.isObject() ? reply.body.toObject().value(QLatin1String("users")) : QJsonValue();
        if (list.isArray()) {
            for (const QJsonValue &entry : list.toArray()) {
                if (entry.isObject())
                    users.append(ZvUser::fromJson(entry.toObject()));
            }
        }
        // Single characters are not stored. The alive check is needed because loadRecents() writes
        // members.
        if (q.size() >= 2 && alive) {
            if (LocalCacheService *cache = LocalCacheService::forApp())
                cache->pushSearchRecent(q);
            loadRecents();
        }
    } catch (...) {
        // Held in a local until the check below, as the model may no longer exist when the failure
        // arrives.
        error = ZvError::fromCurrentException().shownText();
    }
    // An overtaken search leaves m_loading set, because the newer one clears it when it ends.
    if (!newest) {
        qCDebug(lcDiscovery) << "an answer to an older search was dropped";
        co_return;
    }
    m_error = error;
    m_results = std::move(users);
    m_loading = false;
    Q_EMIT changed();
}

void SearchScreenModel::clear()
{
    m_text.clear();
    Q_EMIT textChanged();
    m_results.clear();
    m_error.clear();
    // With the text now empty, this brings back the first live channels instead of matches.
    updateLiveMatches();
    Q_EMIT changed();
    zvStart(runSearch(), lcDiscovery(), "searching");
}

QCoro::Task<> SearchScreenModel::reloadLive()
{
    // Counted apart from the searches, so reloading the live list never discards a pending search
    // answer.
    ++m_liveGen;
    const LateGuard guard(this, m_liveGen);
    StreamsService service(m_deps.client ? *m_deps.client : zvApp().client());
    try {
        QList<StreamPreview> live = co_await service.fetchLive();
        if (!guard)
            co_return;
        m_live = std::move(live);
        // Fields apart by a character no query holds once trimmed, so no match spans two of them.
        m_liveKeys.clear();
        m_liveKeys.reserve(m_live.size());
        for (const StreamPreview &channel : std::as_const(m_live))
            m_liveKeys.append(SearchText::fold(channel.username() + u'\n' + channel.name() + u'\n' + channel.title()));
        // Uses the text as it is now, which may have changed since the fetch began.
        updateLiveMatches();
        Q_EMIT changed();
    } catch (...) {
        // The earlier list serves on.
        ZvLog::swallowed(lcDiscovery(), "the live channels to search did not load");
    }
}

void SearchScreenModel::loadRecents()
{
    const LocalCacheService *cache = LocalCacheService::forApp();
    // Without a cache both lists become empty, and the page is still notified.
    m_recentSearches = cache ? cache->loadSearchRecent() : QStringList();
    m_recentProfiles = cache ? cache->loadRecentProfiles() : QList<ZvUser>();
    Q_EMIT recentsChanged();
}

void SearchScreenModel::chooseRecent(const QString &query)
{
    // Set directly, not through setText(), so no delayed search is started beside the immediate
    // one.
    m_text = query;
    Q_EMIT textChanged();
    updateLiveMatches();
    zvStart(runSearch(), lcDiscovery(), "searching");
}

void SearchScreenModel::removeRecent(const QString &query)
{
    try {
        if (LocalCacheService *cache = LocalCacheService::forApp())
            cache->removeSearchRecent(query);
    } catch (const std::exception &) {
        ZvLog::swallowed(lcDiscovery(), "a recent search could not be removed", QtWarningMsg);
    }
    // Runs after a failure too, so the page shows what the cache really holds.
    loadRecents();
}

void SearchScreenModel::clearRecents()
{
    if (LocalCacheService *cache = LocalCacheService::forApp())
        cache->clearSearchRecent();
    loadRecents();
}

StreamPreview SearchScreenModel::placeholderFor(const ZvUser &user)
{
    // A user record brings no stream details here, so title and category are fixed words and the
    // viewer count and stream id are 0; the identity fields are copied from the user.
    return StreamPreview({
        .username = user.username(),
        .title = QStringLiteral("Live"),
        .category = QStringLiteral("Live"),
        .viewerCount = 0,
        .displayName = user.displayName(),
        .avatarUrl = user.avatarUrl(),
        .isLive = true,
        .isZelvane = true,
        .streamId = 0,
        .userId = user.id(),
        .isVerified = user.isVerified(),
        .isPartner = user.isPartner(),
        .isStreamer = user.isStreamer(),
    });
}

void SearchScreenModel::openUser(const QVariant &user)
{
    // A value from QML that does not convert to a user is ignored.
    if (user.canConvert<ZvUser>())
        openUser(user.value<ZvUser>());
}

void SearchScreenModel::openUser(const ZvUser &user)
{
    try {
        if (LocalCacheService *cache = LocalCacheService::forApp())
            cache->rememberProfile(
                user.username(), user.displayName(), user.avatarUrl(),
                {.userId = user.id(), .isPartner = user.isPartner(), .isVerified = user.isVerified(), .isLive = user.isLive()});
    } catch (const std::exception &) {
        // Not remembering a profile is no reason not to open it.
        ZvLog::swallowed(lcDiscovery(), "a profile opened from search could not be remembered", QtWarningMsg);
    }
    loadRecents();
    // Live users go to the live screen with a placeholder; others go to their profile with the
    // record already found as its seed.
    if (user.isLive())
        Q_EMIT openLive(QVariant::fromValue(placeholderFor(user)));
    else
        Q_EMIT openProfile(user.username(), QVariant::fromValue(user));
}

void SearchScreenModel::openLiveMatch(int row)
{
    if (row < 0 || row >= m_liveMatches.count())
        return;
    // A copy, because loadRecents() emits before the channel is used again, and a reference would
    // dangle if a slot replaced the matches.
    const StreamPreview channel = m_liveMatches.items().at(row);
    try {
        if (LocalCacheService *cache = LocalCacheService::forApp())
            cache->rememberProfile(
                channel.username(), channel.displayName(), channel.avatarUrl(),
                {.userId = channel.userId(), .isPartner = channel.isPartner(), .isVerified = channel.isVerified(), .isLive = true});
    } catch (const std::exception &) {
        ZvLog::swallowed(lcDiscovery(), "a channel opened from search could not be remembered", QtWarningMsg);
    }
    loadRecents();
    Q_EMIT openLive(QVariant::fromValue(channel));
}
