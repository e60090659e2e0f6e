/*
 * Drives the wheel page through coroutines that fetch, store and then emit changed(), on which the
 * getters are read again. prepare() notes whose wheel is being loaded and read() stores the
 * status; the winners load apart from it, with their own counter. spin() and claim() send a write
 * and then load again, so that what the page offers next comes from the service. After a wait a
 * LateGuard is asked before any member is touched, because the model may be gone by then.
 * m_loadedFor is shared by the sign-in paths, which compare it with the present viewer to avoid
 * loading the same wheel twice.
 */
#include "wheelscreenmodel.h"

#include "account/accountsession.h"
#include "account/wheel/wheelrules.h"
#include "core/app/appcontext.h"
#include "core/async/lateguard.h"
#include "core/diag/zvlog.h"
#include "core/navigation/navigator.h"
#include "core/net/apiclient.h"
#include "core/registry/providers.h"
#include "core/text/s.h"
#include "design/views/zvfriendlynetworkerror.h"
#include "session/authstate.h"

#include <QRandomGenerator>

WheelScreenModel::Dependencies WheelScreenModel::defaultDependencies()
{
    Dependencies dependencies;
    dependencies.viewer = [] { return AccountSession::viewer(); };
    dependencies.auth = [] { return AccountSession::auth(); };
    dependencies.client = [] { return &zvApp().client(); };
    dependencies.timers = zvQtTimerFactory();
    dependencies.extraTurns = [] { return int(QRandomGenerator::global()->bounded(3)); };
    dependencies.notice = &AccountSession::notice;
    dependencies.signInPage = [] { return AccountSession::openSignIn(QStringLiteral("wheel")); };
    return dependencies;
}

WheelScreenModel::WheelScreenModel(QObject *parent)
    : WheelScreenModel(defaultDependencies(), parent)
{
}

WheelScreenModel::WheelScreenModel(Dependencies dependencies, QObject *parent)
    : ScreenModel(lcAccount(), {"loading the wheel", "refreshing the wheel"}, parent)
    , m_deps(std::move(dependencies))
{
    // The texts and the segments' short labels are the language's.
    connect(&zvApp().texts(), &S::languageChanged, this, &WheelScreenModel::changed);
    // Signing in or out anywhere while the page is open: the page shows the new session's wheel.
    if (AuthState *auth = Providers::get<AuthState>()) {
        // The same viewer needs no new requests, but the getters that ask the session directly,
        // such as signedIn(), may answer differently, so the page is still told.
        connect(auth, &AuthState::changed, this, [this] {
            if (AccountSession::idOf(m_deps.viewer()) == m_loadedFor) {
                Q_EMIT changed();
                return;
            }
            zvStart(load(), lcAccount(), "loading the new viewer's wheel");
            zvStart(loadWinners(), lcAccount(), "loading the wheel's winners");
        });
    }
}

void WheelScreenModel::componentComplete()
{
    ScreenModel::componentComplete();
    zvStart(loadWinners(), lcAccount(), "loading the wheel's winners");
}

void WheelScreenModel::notice(const QString &text) const
{
    if (m_deps.notice && !text.isEmpty())
        m_deps.notice(text);
}

// Notes the viewer before deciding anything, so a signed-out page records "none" and a later
// comparison with a still signed-out session finds nothing new.
bool WheelScreenModel::prepare()
{
    const std::optional<ZvUser> viewer = m_deps.viewer();
    m_loadedFor = AccountSession::idOf(viewer);
    if (viewer && m_deps.auth())
        return true;
    // Without a session the old status must go, or canSpin() and wonText() would go on speaking
    // for the viewer who left.
    m_status.reset();
    return false;
}

QCoro::Task<> WheelScreenModel::read(const LateGuard &guard)
{
    WheelService service(*m_deps.client(), *m_deps.auth());
    // The reply waits in a local until the guard has been asked. A fetch that throws leaves the
    // former status in place.
    WheelStatus status = co_await service.fetchStatus();
    if (!guard)
        co_return;
    m_status = std::move(status);
    showTodaysPrize();
}

QCoro::Task<> WheelScreenModel::loadWinners(QString period)
{
    // The newest choice wins: a list of a period no longer selected is dropped.
    ++m_winnerLoads;
    // Made after the increment, so the guard carries this load's own number; a later call raises
    // the counter and this one then gives way.
    const LateGuard guard(this, m_winnerLoads);
    // The period is set before the request, so the page marks the new choice at once, together
    // with the loading flag.
    m_period = WheelService::periodOrDay(period.isEmpty() ? m_period : period);
    m_winnersLoading = true;
    Q_EMIT changed();
    AuthService *auth = m_deps.auth();
    // Stays empty when signed out or when the request fails, and then replaces the old list, so
    // winners of another period never stand under the new one. A load that was overtaken returns
    // without clearing m_winnersLoading, which belongs to the newer load.
    QList<WheelWinner> winners;
    if (auth) {
        try {
            WheelService service(*m_deps.client(), *auth);
            WheelWinnersPayload payload = co_await service.fetchWinners(m_period);
            if (!guard)
                co_return;
            winners = std::move(payload.winners);
        } catch (...) {
            // No message: the list shows that nobody won.
            ZvLog::swallowed(lcAccount(), "the wheel's winners did not load");
            if (!guard)
                co_return;
        }
    }
    m_winners = std::move(winners);
    m_winnersLoading = false;
    Q_EMIT changed();
}

QCoro::Task<> WheelScreenModel::spin()
{
    const LateGuard guard(this);
    // Signed out, the press only leads to the sign-in page and never spins by itself. The wheel is
    // loaded here only if the viewer differs from m_loadedFor; if they match, the session's own
    // signal has already asked for it.
    if (!signedIn()) {
        co_await m_deps.signInPage();
        if (guard && signedIn() && AccountSession::idOf(m_deps.viewer()) != m_loadedFor)
            co_await load();
        co_return;
    }
    AuthService *auth = m_deps.auth();
    if (!auth || !m_status || !m_status->canSpin || m_spinning)
        co_return;
    // A copy, because a load during the waits below may replace or reset m_status, while the
    // segment count, the prizes and the notice must all belong to the wheel that was turned.
    const WheelStatus status = *m_status;
    m_spinning = true;
    Q_EMIT changed();
    try {
        WheelService service(*m_deps.client(), *auth);
        const WheelSpinResult result = co_await service.spin(streamerName());
        if (!guard)
            co_return;
        // The wheel stops only under the prize the service named; where its index and its label
        // disagree, on the segment showing that label, and where none shows it, nowhere: the
        // notice says the prize in words.
        const int n = WheelRules::segments(status);
        const std::optional<int> k = WheelRules::wonSegment(status.prizes, n, result.prizeIndex, result.prizeLabel);
        if (k) {
            const double from = m_angle;
            const double to = WheelRules::targetAngle(from, *k, n, m_deps.extraTurns());
            Q_EMIT spinStarted(from, to);
            // m_angle keeps the old resting place during these 4200 ms, as the page animates the
            // turn itself from spinStarted; set earlier, angle() would give the end while the disc
            // still turns.
            co_await ZvDelay(m_deps.timers, spinDuration);
            if (!guard)
                co_return;
            m_angle = to;
            // Tells showTodaysPrize(), which the load below reaches through read(), to leave this
            // angle alone.
            m_landed = true;
        }
        // Cleared before the load, since showTodaysPrize() does nothing while a spin runs and may
        // still have to place a disc that found no segment here.
        m_spinning = false;
        Q_EMIT changed();
        QString prize = result.prizeLabel.trimmed();
        // The bound is needed because the wheel can have more segments than prizes: with 8
        // segments and 6 prizes, k = 7 has no label, and no notice is given.
        if (prize.isEmpty() && k && *k < status.prizes.size())
            prize = status.prizes.at(*k).label.trimmed();
        if (!prize.isEmpty())
            notice(S::wheelWon(prize));
        co_await load();
        if (!guard)
            co_return;
        co_await loadWinners();
    } catch (...) {
        if (!guard)
            co_return;
        // A refused or failed spin throws before spinStarted, so the disc has not moved and only
        // the flag has to be taken back.
        m_spinning = false;
        Q_EMIT changed();
        notice(zvFriendlyNetworkError(std::current_exception(), zvApp().texts()));
    }
}

QCoro::Task<> WheelScreenModel::claim()
{
    const LateGuard guard(this);
    // Read once before the wait, so editing the field during the request does not change whom the
    // claim names.
    const QString name = streamerName();
    AuthService *auth = m_deps.auth();
    // One claim at a time: the button is busy until the service answered.
    if (name.isEmpty() || !auth || m_claiming)
        co_return;
    m_claiming = true;
    Q_EMIT changed();
    try {
        WheelService service(*m_deps.client(), *auth);
        co_await service.claimSub(name);
        if (!guard)
            co_return;
        // The button is freed before the reload, so it is busy for the claim alone and not for the
        // refresh after it.
        m_claiming = false;
        Q_EMIT changed();
        notice(S::wheelClaimed());
        co_await load();
    } catch (...) {
        if (!guard)
            co_return;
        m_claiming = false;
        Q_EMIT changed();
        notice(zvFriendlyNetworkError(std::current_exception(), zvApp().texts()));
    }
}

QCoro::Task<> WheelScreenModel::signIn()
{
    const LateGuard guard(this);
    co_await m_deps.signInPage();
    // Closing the page without signing in compares none with none and ends here, as does a sign-in
    // whose load the session's signal already began.
    if (!guard || AccountSession::idOf(m_deps.viewer()) == m_loadedFor)
        co_return;
    zvStart(load(), lcAccount(), "loading the wheel after signing in");
    zvStart(loadWinners(), lcAccount(), "loading the wheel's winners after signing in");
}

QString WheelScreenModel::streamerName() const
{
    // Names are written with "@" everywhere in the app; the service knows them without it.
    QString name = m_streamer.trimmed();
    // One "@" is dropped and the rest trimmed again: " @ anna " becomes "@ anna", then "anna". A
    // field with only "@" gives an empty name, on which claim() stops.
    if (name.startsWith(QLatin1Char('@')))
        name = name.mid(1).trimmed();
    return name;
}

void WheelScreenModel::showTodaysPrize()
{
    // A wheel opened after today's spin stands where that spin stopped, not at rest beside the
    // prize it names; one that turned on this page is already there.
    if (m_landed || m_spinning || !m_status || !m_status->spunToday || !m_status->prizeLabel)
        return;
    const int n = WheelRules::segments(*m_status);
    const std::optional<int> k = WheelRules::wonSegment(m_status->prizes, n, m_status->prizeIndex, *m_status->prizeLabel);
    // m_landed stays false here, so the next read tries again with its own status.
    if (!k)
        return;
    m_angle = WheelRules::restingAngle(*k, n);
    m_landed = true;
}

void WheelScreenModel::setStreamerUsername(const QString &name)
{
    // An unchanged name sends no signal, which keeps a two-way binding with the text field from
    // circling.
    if (name == m_streamer)
        return;
    m_streamer = name;
    Q_EMIT streamerUsernameChanged();
}

QString WheelScreenModel::watchText() const
{
    const qint64 watched = m_status ? m_status->watchSeconds : 0;
    const qint64 required = m_status ? m_status->requiredSeconds : 3600;
    // Whole minutes, rounded down: 3599 watched seconds of 3600 read as 59 of 60. Before a status
    // has come the text is 0 of 60.
    return S::watchProgress(watched / 60, required / 60);
}

QString WheelScreenModel::percentText() const
{
    // The cast cuts the fraction, so 0.999 shows 99 and a full hundred is not shown early.
    return S::percent(qint64(progress() * 100));
}

int WheelScreenModel::segments() const
{
    return m_status ? WheelRules::segments(*m_status) : WheelRules::blankSegments;
}

QStringList WheelScreenModel::labels() const
{
    QStringList out;
    if (!m_status)
        return out;
    const bool persian = zvApp().texts().isPersian();
    for (const WheelPrize &prize : m_status->prizes)
        out << WheelRules::shortLabel(prize.label, persian);
    return out;
}

QString WheelScreenModel::hubText() const
{
    return canSpin() ? S::wheelSpin() : QStringLiteral("•");
}

QString WheelScreenModel::spinButtonText() const
{
    // Asked before spunToday, so a status that allows another spin on the same day offers it.
    if (canSpin())
        return S::spinNow();
    if (m_status && m_status->spunToday)
        return S::alreadySpun();
    return S::needMoreWatch();
}

QString WheelScreenModel::wonText() const
{
    if (!m_status || !m_status->spunToday || !m_status->prizeLabel || m_status->prizeLabel->isEmpty())
        return {};
    return S::wheelWon(*m_status->prizeLabel);
}

QVariantList WheelScreenModel::winnersForQml() const
{
    QVariantList out;
    for (const WheelWinner &w : m_winners) {
        if (out.size() >= winnersShown)
            break;
        // A time that can't be read is shown as the service wrote it. Likewise an empty user gets
        // "?" as the name while `user` stays empty, so the page can tell the two apart.
        const std::optional<QDateTime> at = WheelRules::winTime(w.createdAt);
        out << QVariantMap{{QStringLiteral("user"), w.user},
                           {QStringLiteral("name"), w.user.isEmpty() ? QStringLiteral("?") : w.user},
                           {QStringLiteral("prizeLabel"), w.prizeLabel},
                           {QStringLiteral("time"), at ? S::monthDayTime(*at) : w.createdAt},
                           {QStringLiteral("avatarUrl"), w.avatarUrl.value_or(QString())}};
    }
    return out;
}
