#pragma once

#include "methodchannel.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

// Event channels: a named stream of events from the host to the App library (one per opened camera of
// the publisher, for example). The host sets a stream handler per channel; the App listens, and the
// handler's sink delivers to that listener until it cancels.

namespace EventChannelDetail {
struct Listener;
}

// The handler's end of one listener's stream. Usable from any thread: what it sends reaches the
// listener on the messenger's thread, in the order it was sent, and nothing after a cancel.
class EventSink
{
public:
    void success(const QVariant &event) const;
    // An error event; the stream stays open.
    void error(const QString &code, const QString &message, const QVariant &details = {}) const;
    // Ends the stream: the listener hears nothing more.
    void endOfStream() const;

private:
    friend class EventChannel;
    explicit EventSink(std::shared_ptr<EventChannelDetail::Listener> listener);
    std::shared_ptr<EventChannelDetail::Listener> m_listener;
};

struct StreamHandler
{
    // A listener came, with the arguments it listened with.
    std::function<void(const QVariant &arguments, const EventSink &events)> onListen;
    // It went (not called when the stream ended on the handler's side).
    std::function<void(const QVariant &arguments)> onCancel;
};

// One listening. Cancels when dropped; moving hands the listening over.
class EventSubscription
{
public:
    EventSubscription() = default;
    EventSubscription(EventSubscription &&) noexcept = default;
    EventSubscription &operator=(EventSubscription &&other) noexcept;
    EventSubscription(const EventSubscription &) = delete;
    EventSubscription &operator=(const EventSubscription &) = delete;
    ~EventSubscription();

    void cancel();
    // Listening and neither cancelled nor ended.
    bool active() const;

private:
    friend class EventChannel;
    explicit EventSubscription(std::shared_ptr<EventChannelDetail::Listener> listener);
    std::shared_ptr<EventChannelDetail::Listener> m_listener;
};

class EventChannel
{
public:
    using OnEvent = std::function<void(const QVariant &event)>;
    // A handler's error event, or (kind MissingHandler, the stream then over) nobody handles the channel.
    using OnError = std::function<void(const ChannelException &error)>;
    using OnDone = std::function<void()>;

    explicit EventChannel(QString name, ChannelMessenger *messenger = &ChannelMessenger::instance());

    const QString &name() const { return m_name; }
    // The host's side; an empty handler (no onListen) removes it. Listeners already served keep their sinks.
    void setStreamHandler(StreamHandler handler);
    // The App's side. The handler hears of it from the event loop, never inside this call.
    EventSubscription listen(OnEvent onEvent, OnError onError = {}, OnDone onDone = {}, QVariant arguments = {});

private:
    QString m_name;
    ChannelMessenger *m_messenger;
};
