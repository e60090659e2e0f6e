/*
 * Carries events from a stream handler to one listener through a shared Listener record. listen()
 * makes the record and queues a first delivery that finds the handler and gives it an EventSink;
 * the sink's calls are queued through the same post(), so the listener's callbacks run from the
 * messenger's event loop. The active flag joins both ends: cancelling, a missing handler or
 * endOfStream() clears it, and deliveries still queued then do nothing.
 */
#include "eventchannel.h"

#include <QPointer>
#include <QTimer>
#include <atomic>

namespace EventChannelDetail {
struct Listener
{
    EventChannel::OnEvent onEvent;
    EventChannel::OnError onError;
    EventChannel::OnDone onDone;
    QVariant arguments;
    QPointer<ChannelMessenger> messenger;
    std::atomic<bool> active{true};
    // Set once the handler heard of this listener: only then is it told of the cancel.
    std::shared_ptr<const StreamHandler> handler;

    // Runs `deliver` on the messenger's thread if the listening is still on by then.
    template<typename F>
    void post(F deliver)
    {
        if (!active || !messenger)
            return;
        QMetaObject::invokeMethod(
            messenger.data(),
            [keep = selfRef.lock(), deliver = std::move(deliver)] {
                // Checked again because a cancel may come between queuing and delivery; `keep`
                // holds the record alive even if both ends are gone.
                if (keep && keep->active)
                    deliver(*keep);
            },
            Qt::QueuedConnection);
    }
    // Weak, because a shared pointer to itself would keep the record alive for ever.
    std::weak_ptr<Listener> selfRef;
};
} // namespace EventChannelDetail

using EventChannelDetail::Listener;

EventSink::EventSink(std::shared_ptr<Listener> listener)
    : m_listener(std::move(listener))
{
}

void EventSink::success(const QVariant &event) const
{
    m_listener->post([event](Listener &l) {
        if (l.onEvent)
            l.onEvent(event);
    });
}

void EventSink::error(const QString &code, const QString &message, const QVariant &details) const
{
    m_listener->post([code, message, details](Listener &l) {
        if (l.onError)
            l.onError(ChannelException(ChannelException::Kind::PlatformError, code, message, details));
    });
}

void EventSink::endOfStream() const
{
    m_listener->post([](Listener &l) {
        // Cleared before onDone runs, so dropping the subscription inside onDone does not also
        // call onCancel.
        l.active = false;
        l.handler.reset();
        if (l.onDone)
            l.onDone();
    });
}

EventSubscription::EventSubscription(std::shared_ptr<Listener> listener)
    : m_listener(std::move(listener))
{
}

EventSubscription &EventSubscription::operator=(EventSubscription &&other) noexcept
{
    if (this != &other) {
        // The listening held so far is cancelled before the new one is taken over.
        cancel();
        m_listener = std::move(other.m_listener);
    }
    return *this;
}

EventSubscription::~EventSubscription()
{
    cancel();
}

void EventSubscription::cancel()
{
    if (!m_listener)
        return;
    // Emptied first, so a nested cancel() from onCancel finds nothing to do.
    const std::shared_ptr<Listener> listener = std::move(m_listener);
    // Only the call that turns the flag from true to false goes on, so onCancel runs at most once
    // and not after the stream ended.
    if (!listener->active.exchange(false))
        return;
    const std::shared_ptr<const StreamHandler> handler = std::move(listener->handler);
    if (handler && handler->onCancel)
        handler->onCancel(listener->arguments);
}

bool EventSubscription::active() const
{
    return m_listener && m_listener->active;
}

EventChannel::EventChannel(QString name, ChannelMessenger *messenger)
    : m_name(std::move(name))
    , m_messenger(messenger)
{
}

void EventChannel::setStreamHandler(StreamHandler handler)
{
    m_messenger->setStreamHandler(m_name, handler.onListen ? std::make_shared<const StreamHandler>(std::move(handler)) : nullptr);
}

EventSubscription EventChannel::listen(OnEvent onEvent, OnError onError, OnDone onDone, QVariant arguments)
{
    auto listener = std::make_shared<Listener>();
    listener->selfRef = listener;
    listener->onEvent = std::move(onEvent);
    listener->onError = std::move(onError);
    listener->onDone = std::move(onDone);
    listener->arguments = std::move(arguments);
    listener->messenger = m_messenger;
    const QString channel = m_name;
    // The handler is looked up when the listening starts, as a call's is when it is delivered.
    listener->post([channel](Listener &l) {
        const std::shared_ptr<const StreamHandler> handler = l.messenger->streamHandler(channel);
        if (!handler) {
            l.active = false;
            if (l.onError)
                l.onError(ChannelException(ChannelException::Kind::MissingHandler, QStringLiteral("missing_handler"),
                                           QStringLiteral("No handler for channel %1").arg(channel)));
            return;
        }
        // Stored before onListen runs, so a cancel made from inside it still reaches onCancel.
        l.handler = handler;
        handler->onListen(l.arguments, EventSink(l.selfRef.lock()));
    });
    return EventSubscription(std::move(listener));
}
