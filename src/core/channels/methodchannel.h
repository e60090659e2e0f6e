#pragma once

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>
#include <exception>
#include <functional>
#include <memory>

// Named method channels between the App library and the program that hosts it. One messenger exists
// per process; the host sets a handler per channel, the App calls methods and awaits the reply.

struct MethodCall
{
    QString method;
    QVariant arguments;
};

// How a channel call failed, as its caller sees it.
class ChannelException : public std::exception
{
public:
    enum class Kind {
        PlatformError, // the handler answered with an error (code, message)
        NotImplemented, // the handler does not know the method
        MissingHandler, // nobody handles the channel
    };

    ChannelException(Kind kind, QString code, QString message, QVariant details = {});

    Kind kind() const { return m_kind; }
    const QString &code() const { return m_code; }
    const QString &message() const { return m_message; }
    const QVariant &details() const { return m_details; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    Kind m_kind;
    QString m_code;
    QString m_message;
    QVariant m_details;
    QByteArray m_what;
};

// The handler's side of one call: answer it once, now or later. Later answers are ignored.
class MethodResult
{
public:
    void success(const QVariant &value = {}) const;
    void error(const QString &code, const QString &message, const QVariant &details = {}) const;
    void notImplemented() const;

    bool answered() const;

private:
    friend class ChannelMessenger;
    struct State;
    explicit MethodResult(std::shared_ptr<State> state);
    std::shared_ptr<State> m_state;
};

using MethodCallHandler = std::function<void(const MethodCall &, const MethodResult &)>;
struct StreamHandler; // core/channels/eventchannel.h

class ChannelMessenger : public QObject
{
    Q_OBJECT
public:
    static ChannelMessenger &instance();

    // An empty handler removes the channel's handler.
    void setHandler(const QString &channel, MethodCallHandler handler);
    bool hasHandler(const QString &channel) const;

    // Delivers the call on the event loop (never inside the caller's stack) and waits for the answer.
    QCoro::Task<QVariant> invoke(QString channel, MethodCall call);

    // Event channels' handlers (see EventChannel); null removes the channel's.
    void setStreamHandler(const QString &channel, std::shared_ptr<const StreamHandler> handler);
    std::shared_ptr<const StreamHandler> streamHandler(const QString &channel) const;

private:
    using QObject::QObject;
    QHash<QString, MethodCallHandler> m_handlers;
    QHash<QString, std::shared_ptr<const StreamHandler>> m_streamHandlers;
};

class MethodChannel
{
public:
    explicit MethodChannel(QString name, ChannelMessenger *messenger = &ChannelMessenger::instance());

    const QString &name() const { return m_name; }
    void setMethodCallHandler(MethodCallHandler handler);
    QCoro::Task<QVariant> invokeMethod(QString method, QVariant arguments = {});

private:
    QString m_name;
    ChannelMessenger *m_messenger;
};
