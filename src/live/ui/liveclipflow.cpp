/*
 * Carries a clip request from the button to the clips service in one coroutine, which pauses while
 * the viewer fills in the composer. start() settles which stream is meant, asks the page for the
 * composer and waits; submit() or dismiss() stores the answer in shared members and emits the
 * signal that wakes it. The result of the clip request, queued or failed, reaches the page as a
 * timed notice.
 */
#include "liveclipflow.h"

#include "clipcomposermodel.h"
#include "core/diag/zvlog.h"
#include "discovery/clips/clipsservice.h"
#include "discovery/streamsservice.h"
#include "core/async/lateguard.h"
#include "core/errors/zverror.h"
#include "livescreenmodel.h"
#include "session/authstate.h"
#include "core/text/s.h"

#include <QCoroSignal>

LiveClipFlow::Dependencies LiveClipFlow::defaultDependencies()
{
    Dependencies deps;
    deps.signedIn = [] {
        const AuthState *auth = Providers::get<AuthState>();
        return auth && auth->signedIn();
    };
    deps.fetchStream = [](QString username) -> QCoro::Task<StreamDetail> {
        StreamsService streams;
        co_return co_await streams.fetchStream(username);
    };
    deps.resolveStreamId = [](QString username) -> QCoro::Task<qint64> {
        StreamsService streams;
        co_return co_await streams.resolveLiveStreamId(username);
    };
    deps.clips = [] { return std::make_shared<ClipsService>(); };
    return deps;
}

LiveClipFlow::LiveClipFlow(QObject *parent)
    : LiveClipFlow(defaultDependencies(), parent)
{
}

LiveClipFlow::LiveClipFlow(Dependencies deps, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(deps))
{
}

void LiveClipFlow::setScreen(LiveScreenModel *screen)
{
    m_screen = screen;
    Q_EMIT screenChanged();
}

void LiveClipFlow::submit(int duration, int endOffset, const QString &title)
{
    // Stored before the signal goes out, since the waiting start() reads the answer once it wakes.
    m_answer = {true, duration, endOffset, title};
    m_answered = true;
    Q_EMIT composerAnswered();
}

void LiveClipFlow::dismiss()
{
    // A default answer has `given` false, so start() ends without a clip or a notice.
    m_answer = {};
    m_answered = true;
    Q_EMIT composerAnswered();
}

QCoro::Task<> LiveClipFlow::start()
{
    if (!m_screen || m_composing)
        co_return;
    if (!m_deps.signedIn()) {
        // After signing in the viewer presses the button again.
        Q_EMIT loginRequired();
        co_return;
    }
    const LateGuard guard(this);
    const QString username = m_screen->openingPreview().username();
    StreamPreview preview;
    qint64 streamId = 0;
    try {
        if (m_screen->mergedPreview()) {
            preview = *m_screen->mergedPreview();
        } else {
            const StreamDetail detail = co_await m_deps.fetchStream(username);
            if (!guard)
                co_return;
            preview = detail.preview();
        }
        streamId = preview.streamId();
        // A preview with no usable id, such as 0, gets a second lookup by username; 0 again ends
        // in the notice below.
        if (streamId < 1) {
            streamId = co_await m_deps.resolveStreamId(username);
            if (!guard)
                co_return;
        }
    } catch (...) {
        ZvLog::swallowed(lcLive(), "the stream to clip was not found");
        co_return; // the lookups fail quietly
    }
    // The screen is held by a QPointer and may have gone during the lookups while this object
    // lives on.
    if (!guard || !m_screen)
        co_return;
    if (streamId <= 0) {
        Q_EMIT snackBar(QStringLiteral("Clip is not available right now."), notAvailableFor);
        co_return;
    }

    m_composing = true;
    // Cleared before the request, so an answer left from an earlier clip can't pass for this one.
    m_answer = {};
    m_answered = false;
    Q_EMIT composerRequested(preview.title());
    // The sheet may answer at once (a test, a scripted run).
    if (!m_answered)
        co_await qCoro(this, &LiveClipFlow::composerAnswered);
    m_composing = false;
    // A copy, because with m_composing off another start() may reset m_answer while the clip
    // request runs.
    const Answer answer = m_answer;
    if (!answer.given)
        co_return;

    std::shared_ptr<ClipsService> clips = m_deps.clips();
    QString notice;
    try {
        const qint64 id = co_await clips->createClip(answer.duration, answer.endOffset, streamId, answer.title);
        // A clip with id 42 gets a notice ending in " #42".
        notice = S::clipQueued() + QStringLiteral(" #") + QString::number(id);
    } catch (const std::exception &e) {
        notice = ZvError::fromException(e).shownText({}, ZvError::NetworkName::KindOnly);
    }
    if (!guard || !m_screen)
        co_return;
    Q_EMIT snackBar(notice, queuedFor);
}
