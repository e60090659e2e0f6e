#pragma once

#include "core/net/apireply.h"

#include <QHostAddress>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QTcpSocket>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class QHttpServer;
class QHttpServerRequest;
class QHttpServerResponder;

// One request as the fake service received it.
struct RecordedRequest
{
    QByteArray method;
    QString path; // decoded
    QString rawPath; // as sent, still percent-encoded
    QString rawQuery; // as sent, still percent-encoded
    QueryParams query; // decoded, in order
    HttpHeaders headers;
    QByteArray body;

    QByteArray header(const QByteArray &name) const;
    int headerCount(const QByteArray &name) const;
    QString queryValue(const QString &name) const;
    QJsonObject json() const;
};

// A scripted answer.
struct ScriptedReply
{
    enum class Mode {
        Normal,
        Stall, // never answers (until the service goes)
        CutShort, // announces more body than it sends, then closes
        Drop, // closes the connection without a byte of reply
        Hold, // answers as Normal, but only when the test releases it
        Trickle, // sends the status and headers, then one byte of the body every `trickleEvery`
    };

    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    HttpHeaders headers;
    Mode mode = Mode::Normal;
    std::chrono::milliseconds trickleEvery{0};

    static ScriptedReply json(const QJsonObject &object, int status = 200);
    // A reply recorded from the service's contract (tests/fixtures/service/<endpoint>/<name>.json,
    // the one the dev service answers with), with `fields` written over its body when given.
    static ScriptedReply recorded(const QString &endpoint, const QString &name, const QJsonObject &fields = {});
    static ScriptedReply text(const QByteArray &body, int status = 200, QByteArray contentType = "text/plain");
    static ScriptedReply stall();
    static ScriptedReply cutShort(const QByteArray &start);
    static ScriptedReply drop();
    // A whole reply, sent a byte at a time, each `every` after the last.
    static ScriptedReply trickle(const QByteArray &body, std::chrono::milliseconds every);
    // `answer`, held back until FakeService::release: lets a test decide the order replies land in.
    static ScriptedReply held(ScriptedReply answer);
};

// The in-process stand-in for the service: QHttpServer on 127.0.0.1, scripted replies by method and
// path, and a log of every request. Unscripted paths answer 404 with an error object.
class FakeService : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<ScriptedReply(const RecordedRequest &)>;

    explicit FakeService(QObject *parent = nullptr);
    // On another loopback address (127.0.0.2, ...): a second origin beside the site.
    explicit FakeService(const QHostAddress &address, QObject *parent = nullptr);
    ~FakeService() override;

    quint16 port() const { return m_port; }
    QString baseUrl() const;

    // `method` "*" matches any. A later script for the same method and path replaces the earlier.
    void on(const QByteArray &method, const QString &path, ScriptedReply reply);
    void on(const QByteArray &method, const QString &path, Handler handler);

    const QList<RecordedRequest> &requests() const { return m_requests; }
    QList<RecordedRequest> requestsTo(const QString &path) const;
    RecordedRequest last() const { return m_requests.isEmpty() ? RecordedRequest{} : m_requests.last(); }
    void clearLog() { m_requests.clear(); }

    // The requests whose held replies are still waiting, oldest first.
    QList<RecordedRequest> heldRequests() const;
    // Sends the held reply at `index` of heldRequests(); false when there is none.
    bool release(qsizetype index = 0);

Q_SIGNALS:
    void requestReceived();
    void replyHeld();

private:
    void handle(const QHttpServerRequest &request, QHttpServerResponder &&responder);
    static void answer(QHttpServerResponder &responder, const ScriptedReply &reply);

    struct Route
    {
        QByteArray method;
        QString path;
        Handler handler;
    };
    std::unique_ptr<QHttpServer> m_server;
    quint16 m_port = 0;
    QString m_host = QStringLiteral("127.0.0.1");
    std::vector<Route> m_routes;
    QList<RecordedRequest> m_requests;
    std::vector<std::unique_ptr<QHttpServerResponder>> m_stalled;
    struct Held
    {
        RecordedRequest request;
        ScriptedReply reply;
        std::unique_ptr<QHttpServerResponder> responder;
        QPointer<QTcpSocket> socket; // the client may have gone meanwhile
    };
    std::vector<Held> m_held;
};
