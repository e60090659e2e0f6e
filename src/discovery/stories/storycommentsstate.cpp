/*
 * Loads a story's comments and posts new ones, reporting through signals. Setting the story id
 * starts a load, while a send either appends the returned comment or loads the list again. A guard
 * is checked after each wait, before any member is touched.
 */
#include "storycommentsstate.h"

#include "core/async/lateguard.h"
#include "core/async/zvstart.h"

#include <QVariantMap>

StoryCommentsState::StoryCommentsState(QObject *parent)
    : StoryCommentsState(StoryBackend::live(), parent)
{
}

StoryCommentsState::StoryCommentsState(StoryBackend backend, QObject *parent)
    : QObject(parent)
    , m_backend(std::move(backend))
{
}

void StoryCommentsState::setStoryId(qint64 id)
{
    // The id starts at 0, so setting 0 on a new object loads nothing.
    if (id == m_storyId)
        return;
    m_storyId = id;
    Q_EMIT storyIdChanged();
    zvStart(load(), lcDiscovery(), "loading the story's comments");
}

QVariantList StoryCommentsState::commentRows() const
{
    QVariantList out;
    for (const StoryComment &c : m_comments)
        out << QVariantMap{{"name", c.name()}, {"message", c.message}, {"avatarUrl", c.avatarUrl.value_or(QString())}};
    return out;
}

QCoro::Task<> StoryCommentsState::load()
{
    const LateGuard guard(this);
    m_loading = true;
    m_error.clear();
    m_failure = {};
    Q_EMIT changed();
    try {
        QList<StoryComment> comments = co_await m_backend.fetchComments(m_storyId);
        if (!guard)
            co_return;
        m_comments = std::move(comments);
    } catch (...) {
        if (!guard)
            co_return;
        // The comments already held stay in place; only the error changes.
        m_error = storyFailureText(std::current_exception());
        m_failure = ZvError::fromCurrentException();
    }
    m_loading = false;
    Q_EMIT changed();
}

void StoryCommentsState::send(const QString &text)
{
    zvStart(sendAndWait(text), lcDiscovery(), "sending a story comment");
}

// Takes its own copy of the text, since the coroutine runs on after send() has returned.
QCoro::Task<> StoryCommentsState::sendAndWait(QString typed)
{
    const QString text = typed.trimmed();
    // Blank text, a second send during the first and a signed-out user end here without a signal.
    if (text.isEmpty() || m_sending || !m_backend.signedIn())
        co_return;
    const LateGuard guard(this);
    m_sending = true;
    Q_EMIT changed();
    std::optional<StoryComment> posted;
    try {
        posted = co_await m_backend.postComment(text, m_storyId);
    } catch (...) {
        if (!guard)
            co_return;
        // Cleared before failed() goes out, so a listener may send again at once.
        m_sending = false;
        Q_EMIT changed();
        Q_EMIT failed(storyFailureText(std::current_exception()), ZvError::fromCurrentException());
        co_return;
    }
    if (!guard)
        co_return;
    Q_EMIT sent();
    if (posted) {
        m_comments.append(*posted);
    } else {
        // load() keeps its failure in m_error and does not throw, so m_sending is still cleared
        // below.
        co_await load();
        if (!guard)
            co_return;
    }
    m_sending = false;
    Q_EMIT changed();
}
