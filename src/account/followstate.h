#pragma once

#include "core/registry/providers.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <functional>
#include <optional>

class AuthState;

// Whom the signed-in viewer follows, as far as this run has seen: the one place the live screen's
// header, the profile page and the followed tab read the follow flag and the follower count of a
// channel from, and the one place that sends follow and unfollow. A change made in one view shows
// in all of them; a channel whose request is under way takes no second one.
//
// Entries are keyed by the channel owner's user id and forgotten when the signed-in user changes.
class FollowState : public QObject, public ProvidedSingleton<FollowState>
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Moves on with every change, so QML bindings over the calls below re-read.
    Q_PROPERTY(int revision READ revision NOTIFY changed)

public:
    // Sends follow (true) or unfollow (false) for a user id; answers whether the service confirmed.
    using Request = std::function<QCoro::Task<bool>(qint64 userId, bool follow)>;

    // `request` empty: the shared client and the session's sign-in service.
    explicit FollowState(Request request, QObject *parent = nullptr);

    // Forgets every entry whenever the signed-in user of `auth` changes.
    void watchSession(AuthState *auth);

    int revision() const { return m_revision; }

    Q_INVOKABLE bool known(qint64 userId) const { return m_entries.contains(userId); }
    // The flag of a known channel, else `fallback`.
    Q_INVOKABLE bool isFollowing(qint64 userId, bool fallback = false) const;
    // The count of a channel whose count is known, else `fallback`.
    Q_INVOKABLE qint64 followerCount(qint64 userId, qint64 fallback = 0) const;
    Q_INVOKABLE bool busy(qint64 userId) const;

    // What a load said about a channel. Ignored while that channel's request runs: its answer is newer.
    void remember(qint64 userId, bool following, std::optional<qint64> followerCount = std::nullopt);
    void clear();

    enum class Outcome {
        Done, // the service confirmed; the state changed
        Refused, // the service answered no; nothing changed
        Failed, // the request failed; nothing changed
        Ignored, // no valid id, or a request for it already runs: nothing sent
    };
    struct Result
    {
        Outcome outcome = Outcome::Ignored;
        // A failure's own text (without the "ApiException: " prefix); empty otherwise. A view tells
        // the viewer this, or its general text for a refusal.
        QString message;
    };

    // Unfollows a channel the viewer follows, follows any other. The flag and the count change only
    // once the service has confirmed; the count never goes below 0.
    QCoro::Task<Result> toggle(qint64 userId);

Q_SIGNALS:
    void changed();
    // A confirmed follow (true) or unfollow (false).
    void followChanged(qint64 userId, bool following);

private:
    struct Entry
    {
        bool following = false;
        std::optional<qint64> followerCount;
        bool busy = false;
    };
    void bump();

    Request m_request;
    QHash<qint64, Entry> m_entries;
    int m_revision = 0;
    qint64 m_viewerId = 0;
};
