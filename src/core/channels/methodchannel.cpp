/*
 * Turns a method call into an awaitable reply between two parties who share one State. invoke()
 * queues the delivery, then suspends on the State's signal; the handler gets a MethodResult over
 * the same State and answers at once or later. The first answer fills in a value or a failure,
 * sets done and emits the signal, which wakes the coroutine to return the one or throw the other.
 * A handler has to answer in the end, as the wait has no time limit.
 */
#include "methodchannel.h"

#include <QCoroSignal>
#include <QTimer>
#include <optional>

// m_what is built from the members, not the moved-from parameters, and kept because what() hands
// out a pointer into it. Code "busy" with message "try later" reads "busy: try later".
ChannelException::ChannelException(Kind kind, QString code, QString message, QVariant details)
    : m_kind(kind)
    , m_code(std::move(code))
    , m_message(std::move(message))
    , m_details(std::move(details))
    , m_what((m_code + QStringLiteral(": ") + m_message).toUtf8())
{
}

namespace {
// Wakes the waiting caller once the handler has answered.
class ReplySignal : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
Q_SIGNALS:
    void answered();
};
} // namespace

// Owned jointly by the waiting coroutine and each copy of the MethodResult, so a late answer still
// has somewhere to go.
struct MethodResult::State
{
    bool done = false;
    QVariant value;
    std::optional<ChannelException> failure;
    std::unique_ptr<ReplySignal> signal = std::make_unique<ReplySignal>();

    void finish()
    {
        // Set before the signal, so a second answer made while the caller is being woken is
        // ignored.
        done = true;
        Q_EMIT signal->answered();
    }
};

MethodResult::MethodResult(std::shared_ptr<State> state)
    : m_state(std::move(state))
{
}

bool MethodResult::answered() const { return m_state->done; }

void MethodResult::success(const QVariant &value) const
{
    if (m_state->done)
        return;
    // Stored before finish(), because the woken caller reads it.
    m_state->value = value;
    m_state->finish();
}

void MethodResult::error(const QString &code, const QString &message, const QVariant &details) const
{
    if (m_state->done)
        return;
    m_state->failure.emplace(ChannelException::Kind::PlatformError, code, message, details);
    m_state->finish();
}

void MethodResult::notImplemented() const
{
    if (m_state->done)
        return;
    m_state->failure.emplace(ChannelException::Kind::NotImplemented, QStringLiteral("not_implemented"),
                             QStringLiteral("The method is not implemented on this channel"));
    m_state->finish();
}

ChannelMessenger &ChannelMessenger::instance()
{
    static ChannelMessenger messenger;
    return messenger;
}

void ChannelMessenger::setHandler(const QString &channel, MethodCallHandler handler)
{
    if (handler)
        m_handlers.insert(channel, std::move(handler));
    else
        m_handlers.remove(channel);
}

bool ChannelMessenger::hasHandler(const QString &channel) const
{
    return m_handlers.contains(channel);
}

void ChannelMessenger::setStreamHandler(const QString &channel, std::shared_ptr<const StreamHandler> handler)
{
    if (handler)
        m_streamHandlers.insert(channel, std::move(handler));
    else
        m_streamHandlers.remove(channel);
}

std::shared_ptr<const StreamHandler> ChannelMessenger::streamHandler(const QString &channel) const
{
    return m_streamHandlers.value(channel);
}

QCoro::Task<QVariant> ChannelMessenger::invoke(QString channel, MethodCall call)
{
    auto state = std::make_shared<MethodResult::State>();
    ReplySignal *signal = state->signal.get();
    // With `this` as context the delivery is dropped if the messenger is destroyed first.
    QTimer::singleShot(0, this, [this, channel, call, state] {
        // Looked up at delivery, so a handler set after invoke() but before the event loop turns
        // still gets the call.
        const auto handler = m_handlers.constFind(channel);
        if (handler == m_handlers.cend()) {
            state->failure.emplace(ChannelException::Kind::MissingHandler, QStringLiteral("missing_handler"),
                                   QStringLiteral("No handler for channel %1").arg(channel));
            state->finish();
            return;
        }
        (*handler)(call, MethodResult(state));
    });
    if (!state->done)
        co_await qCoro(signal, &ReplySignal::answered);
    if (state->failure)
        throw *state->failure;
    co_return state->value;
}

MethodChannel::MethodChannel(QString name, ChannelMessenger *messenger)
    : m_name(std::move(name))
    , m_messenger(messenger)
{
}

void MethodChannel::setMethodCallHandler(MethodCallHandler handler)
{
    m_messenger->setHandler(m_name, std::move(handler));
}

QCoro::Task<QVariant> MethodChannel::invokeMethod(QString method, QVariant arguments)
{
    // Arguments of an awaited coroutine call are built as named values first: g++ 12 destroys some
    // temporaries made inside a co_await expression twice.
    MethodCall call{std::move(method), std::move(arguments)};
    co_return co_await m_messenger->invoke(m_name, std::move(call));
}

#include "methodchannel.moc"
