#pragma once

#include <QByteArrayView>
#include <QJsonArray>
#include <QObject>
#include <QString>
#include <QUrlQuery>
#include <chrono>
#include <functional>

// How a push socket connects and reconnects.
struct PushSocketOptions
{
    QString url; // the server origin
    QString path = QStringLiteral("/socket.io");
    QString nsp = QStringLiteral("/");
    QList<std::pair<QString, QString>> query; // added to the handshake's query string
    bool reconnection = true;
    int reconnectionAttempts = -1; // below 0: unlimited
    std::chrono::milliseconds reconnectionDelay{1000};
    std::chrono::milliseconds reconnectionDelayMax{5000};
    double randomizationFactor = 0.5;
    std::chrono::milliseconds timeout{20000}; // a connection that is not up by then counts as failed
    // The largest message (and frame) read from the server: a longer one ends the connection before
    // it is held in memory, as any other drop does. A chat event is a few hundred bytes.
    quint64 maxMessageBytes = 256 << 10;
};

// A socket the server pushes named events down. The chat reads it through this face only, so that
// tests can push events by hand.
class PushSocket : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts connecting (and, after a drop, reconnecting by itself until close()).
    virtual void open() = 0;
    // Stops for good: no reconnection, no more signals.
    virtual void close() = 0;
    virtual bool isConnected() const = 0;

    // A reader of the events' JSON text (UTF-8: the list of the name and the arguments). With one,
    // every event goes to it as it came, unparsed, instead of to `event`; it answers whether the text
    // was an event (a well-formed list led by a name), as the socket would have found by parsing it.
    using EventReader = std::function<bool(QByteArrayView json)>;
    void setEventReader(EventReader reader) { m_eventReader = std::move(reader); }
    const EventReader &eventReader() const { return m_eventReader; }

Q_SIGNALS:
    void connected();
    void disconnected(const QString &reason);
    void connectError(const QString &message);
    // One event from the server: its name and its arguments.
    void event(const QString &name, const QJsonArray &args);

private:
    EventReader m_eventReader;
};
