#pragma once

#include "platform/socket/pushsocket.h"

#include <QJsonObject>
#include <functional>

// A push socket the test drives: it records how it was made and opened, and pushes what it is told.
class FakePushSocket : public PushSocket
{
public:
    explicit FakePushSocket(PushSocketOptions options)
        : options(std::move(options))
    {
    }

    void open() override { ++opened; }
    void close() override
    {
        ++closed;
        if (onClose)
            onClose();
    }
    bool isConnected() const override { return up; }

    void goUp()
    {
        up = true;
        Q_EMIT connected();
    }
    void goDown()
    {
        up = false;
        Q_EMIT disconnected(QStringLiteral("transport close"));
    }
    void push(const QJsonObject &payload) { Q_EMIT event(QStringLiteral("zv"), QJsonArray{payload}); }

    PushSocketOptions options;
    int opened = 0;
    int closed = 0;
    bool up = false;
    std::function<void()> onClose;
};
