/*
 * Makes chosen requests go wrong on purpose. A table maps route patterns to faults, and a rule at
 * the head of the router looks each request up in it, then either writes the broken answer
 * straight to the socket or lets the request pass on to its own route. Switches are checked when
 * they are set and stamped with the time, which the "stuck" and "restart" playlist faults are
 * later worked out from. The table is read afresh for each request, so a change takes effect with
 * the next one.
 */
#include "faults.h"

#include "httpkit.h"

#include <QDateTime>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerRouterRule>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

namespace {

const QString chatRoute = QStringLiteral("chat");
const QString controlPath = QStringLiteral("/__faults");

// Writes the answer by hand, because the rule's handler is given the bare socket. Content-Length
// is the size of the whole body.
void reply(QTcpSocket *socket, int status, const QByteArray &type, const QByteArray &body, qsizetype sent = -1)
{
    socket->write("HTTP/1.1 " + QByteArray::number(status) + " Fault\r\nContent-Type: " + type
                  + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n"
                  + (sent < 0 ? body : body.left(sent)));
    socket->flush();
}

// The path part of a switch's route matches `path` ('*' stands for anything, slashes included; every
// other character for itself).
bool pathMatches(const QString &route, const QString &path)
{
    const qsizetype q = route.indexOf(QLatin1Char('?'));
    QString pattern = QRegularExpression::escape(q < 0 ? route : route.left(q));
    pattern.replace(QStringLiteral("\\*"), QStringLiteral(".*"));
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern)).match(path).hasMatch();
}

// The route part of a switch matches the request's path (wildcards allowed) and, when it names one, its
// action.
bool routeMatches(const QString &route, const QHttpServerRequest &request)
{
    const qsizetype q = route.indexOf(QLatin1Char('?'));
    if (!pathMatches(route, request.url().path()))
        return false;
    if (q < 0)
        return true;
    // Each pair the switch names has to be in the request with the same value; further parameters
    // of the request don't matter. A parameter the request lacks reads as empty.
    const QUrlQuery wanted(route.mid(q + 1));
    for (const auto &[key, value] : wanted.queryItems())
        if (HttpKit::queryValue(request.url(), key) != value)
            return false;
    return true;
}

// In front of every route: takes the requests a switch names, lets the others through.
class FaultRule : public QHttpServerRouterRule
{
public:
    // The "/" pattern is only a placeholder, since matches() is overridden and decides without it.
    // The handler looks the fault up again because matches() can hand over nothing but the path
    // match.
    explicit FaultRule(const Faults *faults)
        : QHttpServerRouterRule(QStringLiteral("/"),
                                [faults](const QRegularExpressionMatch &, const QHttpServerRequest &request, QTcpSocket *socket) {
                                    if (const auto fault = faults->faultFor(request))
                                        Faults::act(*fault, socket);
                                })
        , m_faults(faults)
    {
    }

protected:
    bool matches(const QHttpServerRequest &request, QRegularExpressionMatch *match) const override
    {
        // Returning false sends the request on to the rules added later. That is how "stuck" and
        // "restart" reach the playlist's own route.
        if (!m_faults->faultFor(request) || m_faults->carriedOutByTheRoute(request))
            return false;
        *match = QRegularExpression(QStringLiteral(".*")).match(request.url().path());
        return true;
    }

private:
    // Not owned: the Faults object has to outlive the server that holds this rule.
    const Faults *m_faults;
};

} // namespace

const QStringList &Faults::kinds()
{
    // The named faults a path can take. Status numbers, "none" and the chat's "refuse" are not
    // listed, as set() deals with them separately.
    static const QStringList all{QStringLiteral("html"), QStringLiteral("truncated"), QStringLiteral("wrongtype"),
                                 QStringLiteral("slow"), QStringLiteral("hang"), QStringLiteral("drop"),
                                 QStringLiteral("stuck"), QStringLiteral("restart"), QStringLiteral("ended")};
    return all;
}

bool Faults::encoderKind(const QString &fault)
{
    return fault == QLatin1String("stuck") || fault == QLatin1String("restart") || fault == QLatin1String("ended");
}

bool Faults::carriedOutByTheRoute(const QHttpServerRequest &request) const
{
    const std::optional<QString> fault = faultFor(request);
    // An ended live's playlists and segments are gone: the rule answers 404 for them.
    return fault && encoderKind(*fault) && *fault != QLatin1String("ended");
}

// Looks up by path alone, so switches that name an action are passed over: there is no query here
// to compare them with.
std::optional<QString> Faults::faultForPath(const QString &path) const
{
    for (auto it = m_switches.cbegin(); it != m_switches.cend(); ++it) {
        if (it.key() != chatRoute && !it.key().contains(QLatin1Char('?')) && pathMatches(it.key(), path))
            return it.value();
    }
    return std::nullopt;
}

Faults::PlaylistClock Faults::playlistClock(const QString &path, qint64 nowMs) const
{
    PlaylistClock clock{nowMs, 0};
    for (auto it = m_switches.cbegin(); it != m_switches.cend(); ++it) {
        if (it.key() == chatRoute || it.key().contains(QLatin1Char('?')) || !pathMatches(it.key(), path))
            continue;
        if (it.value() == QLatin1String("stuck"))
            clock.now = m_setAt.value(it.key(), nowMs);
        else if (it.value() == QLatin1String("restart"))
            clock.startedAt = m_setAt.value(it.key(), 0);
    }
    return clock;
}

bool Faults::liveEnded(const QString &username) const
{
    return faultForPath(QStringLiteral("/hls/%1/master.m3u8").arg(username)) == QStringLiteral("ended");
}

bool Faults::set(const QString &route, const QString &fault, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (route.isEmpty() || (route != chatRoute && !route.startsWith(QLatin1Char('/'))))
        return fail(QStringLiteral("a route is a path or \"chat\": %1").arg(route));
    if (route.startsWith(controlPath))
        return fail(QStringLiteral("the switches themselves can't fail"));
    // Clearing comes before the checks on the fault's name, so "none" works for paths and for the
    // chat alike, also when nothing was set.
    if (fault == QLatin1String("none")) {
        m_switches.remove(route);
        m_setAt.remove(route);
    } else if (route == chatRoute) {
        if (fault != QLatin1String("drop") && fault != QLatin1String("refuse"))
            return fail(QStringLiteral("the chat socket takes drop or refuse"));
        // No time is kept for the chat, as only the playlist clock reads the times and it skips
        // this route.
        m_switches.insert(route, fault);
    } else {
        bool number = false;
        const int status = fault.toInt(&number);
        // A number has to be an error status, so 404 passes while 399 and 600 are refused;
        // anything else has to be one of kinds().
        if (!(number ? status >= 400 && status <= 599 : kinds().contains(fault)))
            return fail(QStringLiteral("unknown fault: %1").arg(fault));
        m_switches.insert(route, fault);
        // Setting the same fault again renews the time, which moves the moment a "stuck" or
        // "restart" playlist counts from.
        m_setAt.insert(route, QDateTime::currentMSecsSinceEpoch());
    }
    // Sent after the table has changed, so a slot that asks chatFault() sees the new state.
    // Refused switches have returned before this point.
    if (route == chatRoute)
        Q_EMIT chatChanged(fault);
    return true;
}

bool Faults::setFromOption(const QString &option, QString *error)
{
    // Split at the last '=', because the route may hold one itself:
    // "/api/mobile.php?action=live=500" gives the route "/api/mobile.php?action=live" and the
    // fault "500". An empty route is refused along with a missing '='.
    const qsizetype eq = option.lastIndexOf(QLatin1Char('='));
    if (eq <= 0) {
        *error = QStringLiteral("--fault takes ROUTE=FAULT: %1").arg(option);
        return false;
    }
    return set(option.left(eq), option.mid(eq + 1), error);
}

void Faults::clear()
{
    // Has to be read before the table is emptied; the signal is sent only if the chat had a switch
    // to lose.
    const bool chat = m_switches.contains(chatRoute);
    m_switches.clear();
    m_setAt.clear();
    if (chat)
        Q_EMIT chatChanged(QStringLiteral("none"));
}

std::optional<QString> Faults::faultFor(const QHttpServerRequest &request) const
{
    if (request.url().path().startsWith(controlPath))
        return std::nullopt;
    for (auto it = m_switches.cbegin(); it != m_switches.cend(); ++it) {
        if (it.key() != chatRoute && routeMatches(it.key(), request))
            return it.value();
    }
    return std::nullopt;
}

std::optional<QString> Faults::chatFault() const
{
    const auto it = m_switches.constFind(chatRoute);
    return it == m_switches.cend() ? std::nullopt : std::optional<QString>(*it);
}

void Faults::act(const QString &fault, QTcpSocket *socket)
{
    bool number = false;
    const int status = fault.toInt(&number);
    if (number) {
        reply(socket, status, HttpKit::jsonType, HttpKit::jsonBytes(HttpKit::failure(QStringLiteral("Internal error"))));
    } else if (fault == QLatin1String("html")) {
        reply(socket, 502, "text/html; charset=utf-8",
              "<!doctype html><html><head><title>502 Bad Gateway</title></head><body><h1>Bad Gateway</h1></body></html>");
    } else if (fault == QLatin1String("truncated")) {
        // The length announced is that of the cut text, so the transfer itself completes and the
        // failure shows only when the JSON is parsed.
        const QByteArray body = R"({"success":true,"cards":[{"username":"sara","title":"Live","viewer_count":12},{"user)";
        reply(socket, 200, HttpKit::jsonType, body);
    } else if (fault == QLatin1String("wrongtype")) {
        reply(socket, 200, HttpKit::jsonType,
              R"({"success":"perhaps","cards":"none","categories":7,"messages":{"id":1},"pinned":5,"stream":[],"user":"x",)"
              R"("qualities":5,"hls_url":5,"is_live":"no","csrf_token":5,"access_token":[1],"error":{"text":1}})");
    } else if (fault == QLatin1String("slow")) {
        // A whole JSON answer, announced at once and sent a byte every two seconds.
        const QByteArray body = R"({"success":true,"cards":[],"categories":[],"messages":[]})";
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                      + QByteArray::number(body.size()) + "\r\n\r\n");
        socket->flush();
        // The timer is the socket's child and goes with it, so a client that hangs up early leaves
        // nothing running. The 57 bytes take 114 seconds, the first one arriving after two.
        auto *drip = new QTimer(socket);
        // Shared because the lambda is not mutable and could not advance a counter captured by
        // value.
        auto sent = std::make_shared<qsizetype>(0);
        QObject::connect(drip, &QTimer::timeout, socket, [socket, drip, sent, body] {
            if (*sent >= body.size()) {
                drip->stop();
                return;
            }
            socket->write(body.mid((*sent)++, 1));
        });
        drip->start(2000);
    } else if (fault == QLatin1String("ended")) {
        reply(socket, 404, HttpKit::jsonType, HttpKit::jsonBytes(HttpKit::failure(QStringLiteral("Not found"))));
    } else if (fault == QLatin1String("hang")) {
        // Nothing, ever: the connection stays open until the client gives up.
    } else {
        // "drop" ends up here: abort() closes at once and discards whatever is still waiting to be
        // written.
        socket->abort();
    }
}

void Faults::install(QHttpServer &server)
{
    // The rule takes nothing from the path: a view of no arguments describes it.
    auto view = [](const QHttpServerRequest &) {};
    // The router tries its rules in the order they were added, so this one sees requests before
    // the routes added after it.
    if (!server.router()->addRule<decltype(view)>(std::make_unique<FaultRule>(this)))
        qFatal("the fault switches could not be put in front of the routes");
    server.route(controlPath, [this](const QHttpServerRequest &request) {
        auto switches = [this] {
            QJsonObject o;
            for (auto it = m_switches.cbegin(); it != m_switches.cend(); ++it)
                o.insert(it.key(), it.value());
            return o;
        };
        if (request.method() != QHttpServerRequest::Method::Post)
            return QHttpServerResponse(switches());
        // Clearing wins over a route and fault given in the same request.
        if (HttpKit::queryValue(request.url(), QStringLiteral("clear")) == QLatin1String("1")) {
            clear();
            return QHttpServerResponse(switches());
        }
        QString error;
        if (!set(HttpKit::queryValue(request.url(), QStringLiteral("route")),
                 HttpKit::queryValue(request.url(), QStringLiteral("fault")), &error))
            return QHttpServerResponse(HttpKit::failure(error), QHttpServerResponse::StatusCode::BadRequest);
        return QHttpServerResponse(switches());
    });
}
