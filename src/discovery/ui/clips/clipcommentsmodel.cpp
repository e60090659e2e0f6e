/*
 * Loads a clip's comments and posts new ones as coroutines, with one changed signal telling the
 * view to read everything again. load() runs once the component is complete, and again from send()
 * when a post returns no stored comment. Both keep a failure aside, ask the LateGuard whether the
 * model still stands, and only then touch members.
 */
#include "clipcommentsmodel.h"

#include "core/app/appcontext.h"
#include "core/async/lateguard.h"
#include "core/text/s.h"
#include "design/views/zvfriendlynetworkerror.h"
#include "core/net/apiexception.h"
#include "discovery/clips/clipsservice.h"

// Rethrows the error to sort it by type: the fallback serves only what does not derive from
// std::exception. `error` must hold an exception, so callers test it first.
QString clipFailureText(std::exception_ptr error, const QString &fallback)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &) {
        return zvFriendlyNetworkError(error, zvApp().texts());
    } catch (...) {
        return fallback;
    }
}

ClipCommentsModel::ClipCommentsModel(QObject *parent)
    : QObject(parent)
    , m_deps(ClipsScreenDeps::forQml())
{
}

ClipCommentsModel::ClipCommentsModel(qint64 clipId, ClipsScreenDeps deps, QObject *parent)
    : QObject(parent)
    , m_deps(ClipsScreenDeps::completed(std::move(deps)))
    , m_clipId(clipId)
{
}

void ClipCommentsModel::setClipId(qint64 id)
{
    m_clipId = id;
    Q_EMIT changed();
}

void ClipCommentsModel::componentComplete()
{
    // QML has assigned the initial properties by now, so m_clipId is the one to load.
    zvStart(load(), lcDiscovery(), "loading the clip's comments");
}

QVariantList ClipCommentsModel::commentList() const
{
    QVariantList list;
    for (const ClipComment &c : m_comments)
        list << QVariant::fromValue(c);
    return list;
}

QCoro::Task<> ClipCommentsModel::load()
{
    m_loading = true;
    m_error.clear();
    Q_EMIT changed();
    const LateGuard guard(this);
    std::shared_ptr<ClipsService> service = m_deps.clips();
    QList<ClipComment> list;
    std::exception_ptr failure;
    try {
        list = co_await service->fetchComments(m_clipId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!guard)
        co_return;
    m_loading = false;
    if (failure) {
        // The comments of an earlier load stay listed, and counted is not sent, so the clip's
        // count does not drop to zero.
        m_error = clipFailureText(failure, QStringLiteral("Could not load comments"));
        Q_EMIT changed();
        co_return;
    }
    m_comments = list;
    Q_EMIT changed();
    Q_EMIT counted(count());
}

QCoro::Task<> ClipCommentsModel::send(QString typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty() || m_sending)
        co_return;
    const LateGuard guard(this);
    if (!m_deps.signedIn()) {
        const bool in = co_await m_deps.signIn();
        // m_sending is tested again because a second send may have started during the sign-in.
        if (!guard || !in || m_sending)
            co_return;
    }
    m_sending = true;
    Q_EMIT changed();
    std::shared_ptr<ClipsService> service = m_deps.clips();
    std::optional<ClipComment> stored;
    std::exception_ptr failure;
    try {
        stored = co_await service->postComment(m_clipId, text);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!guard)
        co_return;
    if (failure) {
        Q_EMIT snackBar(clipFailureText(failure, QStringLiteral("Comment failed")));
    } else {
        Q_EMIT posted();
        if (stored) {
            m_comments.append(*stored);
            Q_EMIT changed();
            Q_EMIT counted(count());
        } else {
            // load() keeps its own failures to itself, so m_sending is still cleared below, but
            // the model may go during this second wait.
            co_await load(); // counts by itself
            if (!guard)
                co_return;
        }
    }
    m_sending = false;
    Q_EMIT changed();
}
