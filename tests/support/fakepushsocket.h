#pragma once

#include "platform/socket/pushsocket.h"

#include <QJsonDocument>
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
    // A "zv" event with `payload`, as JSON text to the event reader when there is one.
    void push(const QJsonObject &payload)
    {
        if (eventReader())
            pushText(QJsonDocument(QJsonArray{QStringLiteral("zv"), payload}).toJson(QJsonDocument::Compact));
        else
            Q_EMIT event(QStringLiteral("zv"), QJsonArray{payload});
    }
    // An event as the server's JSON text (the list of its name and arguments), taken as the socket
    // takes it: by the event reader, else parsed; `refused` counts those that were no event.
    void pushText(const QByteArray &json)
    {
        if (eventReader()) {
            if (!eventReader()(json))
                ++refused;
            return;
        }
        const QJsonDocument doc = QJsonDocument::fromJson(json);
        QJsonArray args = doc.array();
        if (!doc.isArray() || args.isEmpty() || !args.first().isString()) {
            ++refused;
            return;
        }
        const QString name = args.takeAt(0).toString();
        Q_EMIT event(name, args);
    }

    PushSocketOptions options;
    int opened = 0;
    int closed = 0;
    int refused = 0;
    bool up = false;
    std::function<void()> onClose;
};
