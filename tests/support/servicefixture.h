#pragma once

#include "fakeservice.h"
#include "testenv.h"

#include "actionroutes.h"

#include <memory>

class ApiClient;

// The world of one service test: the fake site, a clean environment pointed at it, an initialised
// client on it, and /api/mobile.php answering by its `action`. Made in init(), dropped in cleanup().
class ServiceFixture
{
public:
    enum class Parts {
        All,
        EnvironmentOnly, // no site and no client: for services that only keep things on disk
    };

    explicit ServiceFixture(Parts parts = Parts::All);
    ~ServiceFixture();

    FakeService &site() { return *m_site; }
    const FakeService &site() const { return *m_site; }
    TestEnv &env() { return *m_env; }
    ApiClient &client() { return *m_client; }
    // The client goes now, as at the application's end; client() is gone after.
    void dropClient();
    QString siteUrl() const { return m_site->baseUrl(); }

    // The mobile action `action` answers with `reply` (or what `handler` gives), until scripted again.
    void mobile(const QString &action, ScriptedReply reply);
    void mobile(const QString &action, FakeService::Handler handler);
    // Every bootstrap answers a new anti-forgery token: "t1", "t2", ... `issueToken` takes the next
    // number, for a page of the test's own that hands out tokens from the same count.
    void freshTokenPerBootstrap();
    int issueToken() { return ++m_issued; }
    // What an action nobody scripted answers; by default 404 with {"success": false, "error": "Not found"}.
    void unscriptedMobile(ScriptedReply reply) { m_unscripted = std::move(reply); }

    // The requests to `path` whose query `action` is `action`, in order.
    QList<RecordedRequest> callsTo(const QString &path, const QString &action) const;
    QList<RecordedRequest> mobileCalls(const QString &action) const;

private:
    std::unique_ptr<FakeService> m_site;
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<ApiClient> m_client;
    ActionRoutes<ScriptedReply, RecordedRequest> m_mobile;
    ScriptedReply m_unscripted;
    int m_issued = 0;
};
