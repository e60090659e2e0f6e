#pragma once

#include "core/channels/eventchannel.h"
#include "core/channels/methodchannel.h"
#include "platform/rtmpstreaming/rtmprecords.h"

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariantMap>
#include <optional>

// A native camera publisher on the app's channel messenger, as far as the tests need one: it answers
// every method (the cameras it has, the camera it opens with its event channel, the statistics),
// refuses the methods it is told to, holds "initialize" when asked, and records what was called.
// Its event sink is the test's, to send the camera's events.
class FakeRtmpPublisher
{
public:
    static constexpr qint64 eventId = 7;

    struct Call
    {
        QString method;
        QVariant arguments;
    };

    QVariantList cameras{QVariantMap{{"name", "0"}, {"lensFacing", "back"}, {"sensorOrientation", 90}},
                         QVariantMap{{"name", "1"}, {"lensFacing", "front"}, {"sensorOrientation", 270}}};
    QVariantMap initializeReply{{"textureId", 3}, {"eventId", eventId}, {"previewWidth", 720}, {"previewHeight", 1280}, {"previewQuarterTurns", 1}};
    QVariantMap statistics;
    // method -> {code, message} it answers with.
    QHash<QString, QPair<QString, QString>> refusals;
    bool holdInitialize = false;
    std::optional<MethodResult> heldInitialize;

    QList<Call> calls;
    std::optional<EventSink> events;
    int cancelled = 0;

    FakeRtmpPublisher()
    {
        ChannelMessenger::instance().setHandler(RtmpStreaming::methodChannel,
                                                [this](const MethodCall &call, const MethodResult &result) {
                                                    answer(call, result);
                                                });
        EventChannel(RtmpStreaming::eventChannel(eventId))
            .setStreamHandler({[this](const QVariant &, const EventSink &sink) { events = sink; },
                               [this](const QVariant &) {
                                   ++cancelled;
                                   events.reset();
                               }});
    }
    ~FakeRtmpPublisher()
    {
        ChannelMessenger::instance().setHandler(RtmpStreaming::methodChannel, {});
        EventChannel(RtmpStreaming::eventChannel(eventId)).setStreamHandler({});
    }

    QStringList methods() const
    {
        QStringList names;
        for (const Call &call : calls)
            names << call.method;
        return names;
    }
    int count(const QString &method) const { return int(methods().count(method)); }
    QVariantMap lastArguments(const QString &method) const
    {
        for (auto it = calls.crbegin(); it != calls.crend(); ++it) {
            if (it->method == method)
                return it->arguments.toMap();
        }
        return {};
    }

    // Sends one camera event and lets it arrive.
    void send(const QVariant &event)
    {
        if (events)
            events->success(event);
        QCoreApplication::processEvents();
    }

private:
    void answer(const MethodCall &call, const MethodResult &result)
    {
        calls.append({call.method, call.arguments});
        if (refusals.contains(call.method)) {
            const auto refusal = refusals.value(call.method);
            result.error(refusal.first, refusal.second);
            return;
        }
        if (call.method == QLatin1String("availableCameras"))
            result.success(cameras);
        else if (call.method == QLatin1String("initialize")) {
            if (holdInitialize)
                heldInitialize = result;
            else
                result.success(initializeReply);
        } else if (call.method == QLatin1String("getStreamStatistics"))
            result.success(statistics);
        else
            result.success();
    }
};
