/*
 * Binds the story calls to the app's client and the current session. Each call builds a
 * short-lived StoriesService, which may vanish while its task still runs, because the task does
 * not refer to it. Session and user are looked up at call time, so a backend made before sign-in
 * sees the user afterwards.
 */
#include "storybackend.h"

#include "core/app/appcontext.h"
#include "storiesservice.h"
#include "core/errors/zverror.h"
#include "core/net/apiclient.h"
#include "core/registry/providers.h"
#include "session/authservice.h"
#include "session/authstate.h"

namespace {

// The session's auth service; the client's own one while no session exists (tests of other screens).
AuthService &auth()
{
    if (AuthState *state = Providers::get<AuthState>())
        return state->authService();
    // Built on the first call without a session, then kept for the rest of the run.
    static AuthService fallback(zvApp().client());
    return fallback;
}

StoriesService service()
{
    return StoriesService(zvApp().client(), auth());
}

} // namespace

StoryBackend StoryBackend::live()
{
    StoryBackend b;
    b.fetchFeed = [] { return service().fetchFeed(); };
    // The task is dropped: no caller waits for a view mark, and its failures are swallowed inside.
    b.markViewed = [](qint64 id) { service().markViewed(id); };
    b.like = [](qint64 id) { return service().like(id); };
    b.fetchComments = [](qint64 id) { return service().fetchComments(id); };
    b.postComment = [](QString message, qint64 id) { return service().postComment(std::move(message), id); };
    b.upload = [](QString path, QPointer<RequestCanceller> canceller) {
        return service().upload(std::move(path), std::move(canceller));
    };
    b.me = []() -> std::optional<Me> {
        AuthState *state = Providers::get<AuthState>();
        // A session without a user counts as signed out, just like no session.
        if (!state || !state->user())
            return std::nullopt;
        const ZvUser &u = *state->user();
        return Me{u.id(), u.displayName(), u.avatarUrl().value_or(QString())};
    };
    return b;
}

QString storyFailureText(std::exception_ptr failure)
{
    return ZvError::fromException(failure).shownText(QStringLiteral("Something went wrong"),
                                                     ZvError::NetworkName::KindOnly);
}
