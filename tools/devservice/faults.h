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
//           is closed at once, as a restart would) and "refuse" (sockets are also turned away)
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

    // Carries out `fault` on the request's connection.
    static void act(const QString &fault, QTcpSocket *socket);

    // Puts the switches in front of every other route of `server` and adds /__faults. Call before any
    // other route is added.
    void install(QHttpServer &server);

Q_SIGNALS:
    // The chat socket's switch changed.
    void chatChanged(const QString &fault);

private:
    QHash<QString, QString> m_switches;
};
