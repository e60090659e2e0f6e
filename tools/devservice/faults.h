#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

class QHttpServer;
class QHttpServerRequest;
class QTcpSocket;

// Fault switches, for trying the app against a service that misbehaves. A switch names a route and
// what goes wrong there:
//   ROUTE   a path with * as a wildcard ("/api/mobile.php", "/hls/*.ts"), optionally "?action=A" for the
//           endpoints that take an action ("/api/mobile.php?action=live"); "chat" is the chat socket
//   FAULT   a status from 400 to 599 (a JSON error, as the service sends them), "html" (a 502 HTML
//           page, as a proxy sends), "truncated" (JSON cut off mid-way), "wrongtype" (JSON whose
//           values all have the wrong kind), "slow" (a byte every 2 s: slower than any time-out),
//           "hang" (never answers), "drop" (closes the connection); for "chat": "drop" (every socket
//           is closed at once, as a restart would) and "refuse" (sockets are also turned away).
//           The encoder's, on the live playlists' routes ("/hls/*", "/hls/USER/*"): "stuck" (the
//           playlists say what they said when the switch was set, for as long as it stays), "restart"
//           (the encoder started again when the switch was set: the media sequence counts from 0
//           from that moment), "ended" (the live is over: the stream's details say offline and its
//           playlists and segments answer 404)
// Switches come from --fault ROUTE=FAULT and change while the service runs:
//   POST /__faults?route=ROUTE&fault=FAULT   sets one ("none" clears it), answers the switches in force
//   POST /__faults?clear=1                   clears them all
//   GET  /__faults                           the switches in force, as {route: fault}
class Faults : public QObject
{
    Q_OBJECT
public:
    static const QStringList &kinds();

    // False, with `error` set, when the switch is not of the form above.
    bool set(const QString &route, const QString &fault, QString *error = nullptr);
    bool setFromOption(const QString &option, QString *error);
    void clear();
    QHash<QString, QString> all() const { return m_switches; }

    // The fault for a request to the site, if a switch names it.
    std::optional<QString> faultFor(const QHttpServerRequest &request) const;
    std::optional<QString> chatFault() const;
    // Whether the switch for the request is one its route carries out itself ("stuck", "restart").
    bool carriedOutByTheRoute(const QHttpServerRequest &request) const;

    // Carries out `fault` on the request's connection.
    static void act(const QString &fault, QTcpSocket *socket);

    // The encoder's switches for a live playlist at `path`: the wall-clock time it is answered for
    // (the time "stuck" was set, else now) and the time the encoder last started (when "restart"
    // was set, else 0), both in ms since the epoch.
    struct PlaylistClock
    {
        qint64 now = 0;
        qint64 startedAt = 0;
    };
    PlaylistClock playlistClock(const QString &path, qint64 nowMs) const;
    // Whether "ended" names the live playlists of `username`.
    bool liveEnded(const QString &username) const;

    // Puts the switches in front of every other route of `server` and adds /__faults. Call before any
    // other route is added.
    void install(QHttpServer &server);

Q_SIGNALS:
    // The chat socket's switch changed.
    void chatChanged(const QString &fault);

private:
    // The switches the routes carry out themselves: the fault rule lets their requests through.
    static bool encoderKind(const QString &fault);
    std::optional<QString> faultForPath(const QString &path) const;

    QHash<QString, QString> m_switches;
    // When each switch was last set, in ms since the epoch.
    QHash<QString, qint64> m_setAt;
};
