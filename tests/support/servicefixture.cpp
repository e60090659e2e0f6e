/*
 * Builds the parts in the order they need each other: the site first, since the environment takes
 * its address, then the client, whose init() runs to its end before the test goes on. Requests to
 * /api/mobile.php meet in one handler, which picks the script by the query's `action`.
 */
#include "servicefixture.h"

#include "core/net/apiclient.h"

ServiceFixture::ServiceFixture(Parts parts)
    : m_unscripted(ScriptedReply::json({{"success", false}, {"error", "Not found"}}, 404))
{
    // The site and the client stay null here, so site(), client() and siteUrl() must not be used.
    if (parts == Parts::EnvironmentOnly) {
        m_env = std::make_unique<TestEnv>();
        return;
    }
    m_site = std::make_unique<FakeService>();
    m_env = std::make_unique<TestEnv>(m_site->baseUrl());
    m_client = std::make_unique<ApiClient>();
    runSync(m_client->init());
    // Both members are read at each request, so a script set later in the test counts from the
    // next call.
    m_site->on("*", QStringLiteral("/api/mobile.php"), [this](const RecordedRequest &r) {
        return m_mobile.dispatch(r.queryValue(QStringLiteral("action")), r).value_or(m_unscripted);
    });
}

// The client goes before the environment it was made in, and the site last.
ServiceFixture::~ServiceFixture()
{
    m_client.reset();
    m_env.reset();
    m_site.reset();
}

void ServiceFixture::dropClient()
{
    m_client.reset();
}

void ServiceFixture::mobile(const QString &action, ScriptedReply reply)
{
    m_mobile.on(action, [reply](const RecordedRequest &) { return reply; });
}

void ServiceFixture::mobile(const QString &action, FakeService::Handler handler)
{
    m_mobile.on(action, std::move(handler));
}

void ServiceFixture::freshTokenPerBootstrap()
{
    mobile(QStringLiteral("bootstrap"), [this](const RecordedRequest &) {
        // The number is taken when the request arrives, so a page that calls issueToken() between
        // two bootstraps moves the second one from "t2" to "t3".
        return ScriptedReply::json({{"success", true}, {"csrf_token", QStringLiteral("t%1").arg(issueToken())}});
    });
}

QList<RecordedRequest> ServiceFixture::callsTo(const QString &path, const QString &action) const
{
    QList<RecordedRequest> calls;
    for (const RecordedRequest &r : m_site->requestsTo(path)) {
        if (r.queryValue(QStringLiteral("action")) == action)
            calls << r;
    }
    return calls;
}

QList<RecordedRequest> ServiceFixture::mobileCalls(const QString &action) const
{
    return callsTo(QStringLiteral("/api/mobile.php"), action);
}
