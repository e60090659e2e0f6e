/*
 * Drives a named event channel from both ends, a stream handler that sends through a sink and a
 * listener that records what arrives, and checks how a stream starts, delivers and ends. Neither
 * the start of listening nor delivery happens inside the caller's own call, so the tests pump the
 * event loop by hand between sending and checking. A stream can end by cancelling, by dropping the
 * subscription, by the handler's end of stream, or at once when no handler is set.
 */
#include "core/channels/eventchannel.h"

#include <QCoreApplication>
#include <QTest>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

namespace {
const QString channelName = QStringLiteral("test/events");

// What the listener heard.
struct Heard
{
    QVariantList events;
    QList<ChannelException> errors;
    int done = 0;

    // The callbacks capture this object, so it has to outlive the subscription; the tests declare
    // it first, which makes it the last of the two to be destroyed.
    EventSubscription listen(EventChannel &channel, const QVariant &arguments = {})
    {
        return channel.listen([this](const QVariant &e) { events << e; },
                              [this](const ChannelException &e) { errors << e; }, [this] { ++done; }, arguments);
    }
};
} // namespace

class TestEventChannel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Handlers belong to the name, not to the channel object, so a temporary channel can clear
    // them. Without this a handler holding references to a finished test's locals would remain,
    // and the test for a missing handler would find one.
    void cleanup() { EventChannel(channelName).setStreamHandler({}); }

    // The handler hears of the listener from the event loop; what it sends arrives in order, errors
    // included, until the listener cancels, which the handler hears once.
    void eventsArriveInOrderUntilCancelled()
    {
        EventChannel channel(channelName);
        std::optional<EventSink> sink;
        QVariant listenedWith;
        QVariantList cancelledWith;
        channel.setStreamHandler({[&](const QVariant &arguments, const EventSink &events) {
                                      listenedWith = arguments;
                                      sink = events;
                                  },
                                  [&](const QVariant &arguments) { cancelledWith << arguments; }});
        Heard heard;
        EventSubscription subscription = heard.listen(channel, QStringLiteral("cam"));
        // Listening only queues the start: the handler has not run yet.
        QVERIFY(!sink);
        QCoreApplication::processEvents();
        QVERIFY(sink);
        QCOMPARE(listenedWith, QVariant(QStringLiteral("cam")));

        sink->success(1);
        sink->error(QStringLiteral("E_CAM"), QStringLiteral("Camera busy"));
        sink->success(QVariantMap{{QStringLiteral("eventType"), QStringLiteral("success")}});
        QVERIFY(heard.events.isEmpty()); // never inside the sender's call
        QCoreApplication::processEvents();
        QCOMPARE(heard.events.size(), 2);
        QCOMPARE(heard.events.at(0), QVariant(1));
        QCOMPARE(heard.errors.size(), 1);
        QCOMPARE(heard.errors.at(0).kind(), ChannelException::Kind::PlatformError);
        QCOMPARE(heard.errors.at(0).code(), QStringLiteral("E_CAM"));
        QVERIFY(subscription.active());

        // Sent before the cancel and not yet delivered: dropped too.
        sink->success(2);
        subscription.cancel();
        // The second cancel must do nothing; the single entry in cancelledWith below proves it.
        subscription.cancel();
        QCoreApplication::processEvents();
        QCOMPARE(heard.events.size(), 2);
        // The cancel callback gets the same arguments the listener started with.
        QCOMPARE(cancelledWith, QVariantList{QStringLiteral("cam")});
        QVERIFY(!subscription.active());
    }

    void droppingTheSubscriptionCancels()
    {
        EventChannel channel(channelName);
        int cancels = 0;
        channel.setStreamHandler({[](const QVariant &, const EventSink &) {}, [&](const QVariant &) { ++cancels; }});
        Heard heard;
        {
            EventSubscription subscription = heard.listen(channel);
            QCoreApplication::processEvents();
            // Moving hands over the duty to cancel: the emptied subscription must not cancel as
            // well, or the count would be 2.
            EventSubscription moved = std::move(subscription);
            QVERIFY(moved.active());
        }
        // No event loop pass is needed here, since the destructor tells the handler directly.
        QCOMPARE(cancels, 1);
    }

    void endOfStreamEndsIt()
    {
        EventChannel channel(channelName);
        std::optional<EventSink> sink;
        int cancels = 0;
        channel.setStreamHandler({[&](const QVariant &, const EventSink &events) { sink = events; },
                                  [&](const QVariant &) { ++cancels; }});
        Heard heard;
        EventSubscription subscription = heard.listen(channel);
        QCoreApplication::processEvents();
        sink->success(1);
        sink->endOfStream();
        // Sent after the end, so it is dropped although the listener has not yet been told of the
        // end.
        sink->success(2);
        QCoreApplication::processEvents();
        QCOMPARE(heard.events, QVariantList{1});
        QCOMPARE(heard.done, 1);
        QVERIFY(!subscription.active());
        subscription.cancel();
        QCOMPARE(cancels, 0); // the handler ended it itself
    }

    void nobodyHandlesTheChannel()
    {
        EventChannel channel(channelName);
        Heard heard;
        EventSubscription subscription = heard.listen(channel);
        QCoreApplication::processEvents();
        QCOMPARE(heard.errors.size(), 1);
        QCOMPARE(heard.errors.at(0).kind(), ChannelException::Kind::MissingHandler);
        // The message names the channel, so a forgotten handler can be found from the error alone.
        QVERIFY(heard.errors.at(0).message().contains(channelName));
        QVERIFY(!subscription.active());
    }
};

QTEST_GUILESS_MAIN(TestEventChannel)
#include "tst_eventchannel.moc"
