/*
 * Fakes the part of the service that channel tests need, along with a live-alert switch that lives
 * in memory. ChannelSite's constructor starts the fake server, points the test environment at its
 * address and installs handlers that read the reply fields when a request comes in. A test adds
 * channels, changes reply fields between requests as it likes, runs the code under test, then asks
 * writes() or requestsTo() what was sent.
 */
#pragma once

#include "account/followstate.h"
#include "account/livealertsswitch.h"
#include "account/userservice.h"
#include "core/net/apiclient.h"
#include "session/authservice.h"
#include "support/fakeservice.h"
#include "support/testenv.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <memory>

// The live-alert switch of a test.
class TestAlerts final : public LiveAlertsSwitch
{
public:
    bool on = true;
    bool enabled() const override { return on; }
    QCoro::Task<> setEnabled(bool value) override
    {
        // The value is stored before the signal, so a listener that calls enabled() sees the new
        // one. The signal goes out even when the value is unchanged.
        on = value;
        Q_EMIT changed();
        co_return;
    }
};

// The corner of the service that channel pages talk to, on the fake site: profiles by name, the
// follow writes (answered as `followReply` says, held when `holdFollows` is set), the followed list,
// subscription status, the moderation rights and the live-alert switch. The app's shared client
// talks to it through the test environment.
class ChannelSite
{
public:
    ChannelSite()
        : site(std::make_unique<FakeService>())
        , env(std::make_unique<TestEnv>(site->baseUrl()))
    {
        // The handlers hold `this`, so the site must stay at one address while the server runs.
        site->on("*", QStringLiteral("/api/mobile.php"), [this](const RecordedRequest &r) {
            const QString action = r.queryValue(QStringLiteral("action"));
            if (action == QLatin1String("bootstrap"))
                return ScriptedReply::json({{"success", true}, {"csrf_token", "tok"}});
            if (action == QLatin1String("enable_follow_live_alerts"))
                return alertsReply;
            if (action == QLatin1String("profile"))
                return profileReply(r.queryValue(QStringLiteral("username")));
            return ScriptedReply::json({{"success", false}, {"error", "Not found"}}, 404);
        });
        site->on("GET", QStringLiteral("/api/user.php"), [this](const RecordedRequest &r) {
            if (r.queryValue(QStringLiteral("action")) == QLatin1String("following"))
                return followingReply;
            // Whatever the action, a GET other than `following` is taken as a profile lookup.
            return profileReply(r.queryValue(QStringLiteral("username")));
        });
        site->on("POST", QStringLiteral("/api/user.php"), [this](const RecordedRequest &) {
            // The action is not looked at: follow and unfollow get the same reply, and writes()
            // tells them apart afterwards.
            return holdFollows ? ScriptedReply::held(followReply) : followReply;
        });
        site->on("GET", QStringLiteral("/api/subscriptions.php"), [this](const RecordedRequest &) { return subReply; });
        site->on("GET", QStringLiteral("/api/moderation.php"), [this](const RecordedRequest &) { return modReply; });
    }
    ~ChannelSite()
    {
        // The environment goes first, while the server its address belongs to is still there.
        env.reset();
        site.reset();
    }

    // Follow writes through the user service on the app's client, with `auth`'s tokens.
    static FollowState::Request requestsWith(AuthService &auth)
    {
        // `auth` is held by reference, so it must outlive the returned function.
        return [&auth](qint64 userId, bool follow) {
            UserService service(ApiClient::instance(), auth);
            return follow ? service.follow(userId) : service.unfollow(userId);
        };
    }

    // A channel the profile routes know.
    void addChannel(const QJsonObject &user) { users.insert(user.value("username").toString().toLower(), user); }

    ScriptedReply profileReply(const QString &name) const
    {
        // addChannel() keys by lower-case name, so " Sara " finds the channel added as "SARA".
        const auto it = users.constFind(name.trimmed().toLower());
        if (it == users.cend())
            return ScriptedReply::json({{"success", false}, {"error", "User not found"}}, 404);
        return ScriptedReply::json({{"success", true}, {"user", *it}});
    }

    QList<RecordedRequest> writes(const QString &action) const
    {
        QList<RecordedRequest> out;
        for (const RecordedRequest &r : site->requestsTo(QStringLiteral("/api/user.php")))
            if (r.method == "POST" && r.queryValue(QStringLiteral("action")) == action)
                out << r;
        return out;
    }
    int requestsTo(const QString &path, const QString &action) const
    {
        int n = 0;
        // The comparison adds 1 or 0, whatever the method, unlike writes(), which takes POSTs
        // alone.
        for (const RecordedRequest &r : site->requestsTo(path))
            n += r.queryValue(QStringLiteral("action")) == action;
        return n;
    }

    std::unique_ptr<FakeService> site;
    // Declared after `site`, because its construction needs the fake server's address.
    std::unique_ptr<TestEnv> env;
    QHash<QString, QJsonObject> users;
    ScriptedReply followReply = ScriptedReply::json({{"success", true}});
    bool holdFollows = false;
    ScriptedReply followingReply = ScriptedReply::json({{"following", QJsonArray()}});
    ScriptedReply subReply = ScriptedReply::json({{"subscribed", false}});
    ScriptedReply modReply = ScriptedReply::json({{"success", true}, {"actor_role", "viewer"}});
    ScriptedReply alertsReply = ScriptedReply::json({{"success", true}});
};
