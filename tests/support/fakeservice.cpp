/*
 * Runs a local HTTP server whose replies a test scripts. Each request comes to handle(), which
 * records it, looks up a route, announces the request and then plays the reply in its mode:
 * answered at once, held, stalled, dropped, cut short or sent byte by byte. The ScriptedReply
 * builders only fill in data for that step. Held replies wait in a list until release() sends them
 * through the same answer() as normal ones.
 */
#include "support/fakeservice.h"

#include "httpkit.h"
#include "recordedreplies.h"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>
#include <memory>

// Names match in any case and the first match wins. An absent header gives the same empty value as
// one sent empty; headerCount() tells the two apart.
QByteArray RecordedRequest::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

int RecordedRequest::headerCount(const QByteArray &name) const
{
    int n = 0;
    for (const auto &entry : headers)
        n += entry.first.compare(name, Qt::CaseInsensitive) == 0;
    return n;
}

QString RecordedRequest::queryValue(const QString &name) const
{
    for (const auto &[key, value] : query) {
        if (key == name)
            return value;
    }
    return {};
}

QJsonObject RecordedRequest::json() const
{
    return HttpKit::jsonBody(body);
}

ScriptedReply ScriptedReply::json(const QJsonObject &object, int status)
{
    ScriptedReply r;
    r.status = status;
    r.body = HttpKit::jsonBytes(object);
    return r;
}

ScriptedReply ScriptedReply::recorded(const QString &endpoint, const QString &name, const QJsonObject &fields)
{
    const RecordedReply recorded = fields.isEmpty() ? RecordedReply::of(endpoint, name) : RecordedReply::of(endpoint, name, fields);
    ScriptedReply r;
    r.status = recorded.status;
    r.body = recorded.bytes();
    // A text body is what a proxy's page or a broken script sends: no JSON type for it.
    if (recorded.body.isString())
        r.contentType = "text/html";
    for (const auto &[header, value] : recorded.headers)
        r.headers.append({header, value});
    return r;
}

ScriptedReply ScriptedReply::text(const QByteArray &body, int status, QByteArray contentType)
{
    ScriptedReply r;
    r.status = status;
    r.body = body;
    r.contentType = std::move(contentType);
    return r;
}

ScriptedReply ScriptedReply::stall()
{
    ScriptedReply r;
    r.mode = Mode::Stall;
    return r;
}

ScriptedReply ScriptedReply::cutShort(const QByteArray &start)
{
    ScriptedReply r;
    r.mode = Mode::CutShort;
    r.body = start;
    return r;
}

ScriptedReply ScriptedReply::drop()
{
    ScriptedReply r;
    r.mode = Mode::Drop;
    return r;
}

ScriptedReply ScriptedReply::trickle(const QByteArray &body, std::chrono::milliseconds every)
{
    ScriptedReply r;
    r.mode = Mode::Trickle;
    r.body = body;
    r.trickleEvery = every;
    return r;
}

// Only the mode changes: status, body and headers stay for release() to send. A trickling or
// stalled answer passed in loses that mode and goes out whole.
ScriptedReply ScriptedReply::held(ScriptedReply answer)
{
    answer.mode = Mode::Hold;
    return answer;
}

namespace {
QByteArray methodName(QHttpServerRequest::Method m)
{
    switch (m) {
    case QHttpServerRequest::Method::Get: return "GET";
    case QHttpServerRequest::Method::Put: return "PUT";
    case QHttpServerRequest::Method::Delete: return "DELETE";
    case QHttpServerRequest::Method::Post: return "POST";
    case QHttpServerRequest::Method::Head: return "HEAD";
    case QHttpServerRequest::Method::Options: return "OPTIONS";
    case QHttpServerRequest::Method::Patch: return "PATCH";
    default: return "OTHER";
    }
}
} // namespace

FakeService::FakeService(QObject *parent)
    : FakeService(QHostAddress(QHostAddress::LocalHost), parent)
{
}

FakeService::FakeService(const QHostAddress &address, QObject *parent)
    : QObject(parent)
    , m_server(std::make_unique<QHttpServer>())
    , m_host(address.toString())
{
    // No routes are given to QHttpServer itself, so its missing handler gets every request and
    // m_routes alone decides the reply.
    m_server->setMissingHandler([this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
        handle(request, std::move(responder));
    });
    // Port 0 lets the system pick a free port, so several services can run side by side.
    m_port = m_server->listen(address, 0);
}

FakeService::~FakeService() = default;

QString FakeService::baseUrl() const
{
    return QStringLiteral("http://%1:%2").arg(m_host).arg(m_port);
}

void FakeService::on(const QByteArray &method, const QString &path, ScriptedReply reply)
{
    on(method, path, [reply](const RecordedRequest &) { return reply; });
}

void FakeService::on(const QByteArray &method, const QString &path, Handler handler)
{
    // The same method and path replace the handler in place, so a test can change a reply midway.
    // Place matters because handle() takes the first match: a "*" route set before a "GET" one for
    // the same path answers the GETs too.
    for (Route &route : m_routes) {
        if (route.method == method && route.path == path) {
            route.handler = std::move(handler);
            return;
        }
    }
    m_routes.push_back({method, path, std::move(handler)});
}

QList<RecordedRequest> FakeService::requestsTo(const QString &path) const
{
    QList<RecordedRequest> result;
    for (const RecordedRequest &r : m_requests) {
        if (r.path == path)
            result << r;
    }
    return result;
}

void FakeService::handle(const QHttpServerRequest &request, QHttpServerResponder &&responder)
{
    RecordedRequest recorded;
    recorded.method = methodName(request.method());
    // Routes are compared with this decoded path, without the query: /a%20b?x=1 is matched as "/a
    // b", while rawPath keeps "/a%20b".
    recorded.path = request.url().path();
    recorded.rawPath = request.url().path(QUrl::FullyEncoded);
    recorded.rawQuery = request.url().query(QUrl::FullyEncoded);
    for (const auto &[key, value] : QUrlQuery(request.url()).queryItems(QUrl::FullyDecoded))
        recorded.query << std::make_pair(key, value);
    for (const auto &[key, value] : request.headers())
        recorded.headers << std::make_pair(key, value);
    recorded.body = request.body();
    // Recorded before a handler runs, and whether or not a route matches, so a handler can already
    // find its own request in requestsTo().
    m_requests << recorded;

    ScriptedReply reply = ScriptedReply::json(HttpKit::failure(QStringLiteral("not found")), 404);
    for (const Route &route : m_routes) {
        if ((route.method == "*" || route.method == recorded.method) && route.path == recorded.path) {
            reply = route.handler(recorded);
            break;
        }
    }
    Q_EMIT requestReceived();

    switch (reply.mode) {
    case ScriptedReply::Mode::Stall:
        m_stalled.push_back(std::make_unique<QHttpServerResponder>(std::move(responder)));
        return;
    case ScriptedReply::Mode::Drop:
        responder.socket()->disconnectFromHost();
        return;
    case ScriptedReply::Mode::CutShort: {
        QTcpSocket *socket = responder.socket();
        // Announces 100 bytes more than it sends: a 20-byte start claims 120, so the client sees
        // the connection end inside the body.
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                      + QByteArray::number(reply.body.size() + 100) + "\r\n\r\n" + reply.body);
        socket->flush();
        socket->disconnectFromHost();
        return;
    }
    case ScriptedReply::Mode::Trickle: {
        QTcpSocket *socket = responder.socket();
        socket->write("HTTP/1.1 " + QByteArray::number(reply.status) + " OK\r\nContent-Type: " + reply.contentType
                      + "\r\nContent-Length: " + QByteArray::number(reply.body.size()) + "\r\n\r\n");
        socket->flush();
        // The timer lives on the socket: a client that goes away ends the trickle.
        auto *drip = new QTimer(socket);
        auto sent = std::make_shared<qsizetype>(0);
        // One byte goes out per tick, after headers that promise the full length. A 3-byte body
        // every 50 ms is sent at about 50, 100 and 150 ms, and the fourth tick stops the timer.
        // The count is shared because the lambda's own copies are const.
        connect(drip, &QTimer::timeout, socket, [socket, drip, sent, body = reply.body] {
            if (*sent >= body.size()) {
                drip->stop();
                return;
            }
            socket->write(body.mid((*sent)++, 1));
            socket->flush();
        });
        drip->start(reply.trickleEvery);
        // The responder must not answer on its own when it goes.
        m_stalled.push_back(std::make_unique<QHttpServerResponder>(std::move(responder)));
        return;
    }
    case ScriptedReply::Mode::Hold:
        // The socket is read before the next line moves the responder away. The signal comes last,
        // so a slot may release this entry straight away.
        m_held.push_back({recorded, reply, nullptr, responder.socket()});
        m_held.back().responder = std::make_unique<QHttpServerResponder>(std::move(responder));
        Q_EMIT replyHeld();
        return;
    case ScriptedReply::Mode::Normal:
        break;
    }
    answer(responder, reply);
}

QList<RecordedRequest> FakeService::heldRequests() const
{
    QList<RecordedRequest> result;
    for (const Held &held : m_held)
        result << held.request;
    return result;
}

bool FakeService::release(qsizetype index)
{
    if (index < 0 || index >= qsizetype(m_held.size()))
        return false;
    // Taken out of the list before answering, so later entries move down by one: release(0) twice
    // answers the two oldest. With a null socket nothing is sent, yet the result is true, as it
    // only says that the index was held.
    Held held = std::move(m_held[index]);
    m_held.erase(m_held.begin() + index);
    if (held.socket)
        answer(*held.responder, held.reply);
    return true;
}

void FakeService::answer(QHttpServerResponder &responder, const ScriptedReply &reply)
{
    responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(reply.status));
    responder.writeHeader("Content-Type", reply.contentType);
    for (const auto &[name, value] : std::as_const(reply.headers))
        responder.writeHeader(name, value);
    // The length tells the client where the body ends on a connection that stays open.
    responder.writeHeader("Content-Length", QByteArray::number(reply.body.size()));
    responder.writeBody(reply.body);
}
