/*
 * Checks the camera controller and the camera listing against a fake publisher that answers
 * channel calls in place of the native side. A test makes the fake, brings a controller to a named
 * state with bringTo, makes one or more calls, then compares what the fake recorded with the
 * controller's value or the exception raised. State flows back the other way too: events sent
 * through the fake change the controller's streaming flag and error text. Calls are coroutines,
 * which runSync drives to their end, so their exceptions surface in the test body. The fake has to
 * exist before a controller is opened, since opening already goes through the channel.
 */
#include "platform/rtmpstreaming/cameracontroller.h"

#include "support/fakertmppublisher.h"
#include "support/testenv.h"

#include <QTest>
#include <QVariantList>
#include <QVariantMap>
#include <cmath>
#include <functional>
#include <stdexcept>

using namespace RtmpStreaming;

namespace {
// Only the name and the lens direction are filled in; the name is what initialize sends on as
// cameraName.
CameraDescription camera(const QString &name, CameraLensDirection direction = CameraLensDirection::front)
{
    CameraDescription description;
    description.name = name;
    description.lensDirection = direction;
    return description;
}

// A controller in the state a row names: closed, open (idle), streaming, or disposed.
void bringTo(CameraController &controller, FakeRtmpPublisher &publisher, const QString &state)
{
    // A closed controller is one whose initialize was never called, so the publisher has recorded
    // nothing for it either.
    if (state == QLatin1String("closed"))
        return;
    // The other states all pass through an open camera. "open" has no branch of its own below, so
    // a misspelt state would also end up here, open and idle.
    runSync(controller.initialize(camera(QStringLiteral("1"))));
    QCoreApplication::processEvents(); // the event channel's listening starts
    // Streaming is reached by the publisher's event, not by startVideoStreaming, which is refused
    // on this platform even with an open camera. It has to follow the processEvents above, or
    // nobody would be listening for it yet.
    if (state == QLatin1String("streaming"))
        publisher.send(QVariantMap{{QStringLiteral("eventType"), QStringLiteral("success")}});
    // Disposal happens on an opened controller, so the publisher has both an initialize and a
    // dispose on record afterwards.
    if (state == QLatin1String("disposed"))
        runSync(controller.dispose());
}

using Operation = std::function<QCoro::Task<>(CameraController &)>;

// Maps the names in the "operation" column to calls of one common type, so that a row can pick its
// call by text. A name missing here would give an empty function, and calling that throws
// std::bad_function_call, which the test does not catch as a CameraException. getStreamStatistics
// yields a result, so its entry is a small coroutine that awaits it and drops it to fit the type.
QHash<QString, Operation> operations()
{
    return {
        {"setAudioSettings", [](CameraController &c) { return c.setAudioSettings(98304); }},
        {"setVideoSettings", [](CameraController &c) { return c.setVideoSettings(1843200); }},
        {"switchCamera", [](CameraController &c) { return c.switchCamera(QStringLiteral("0")); }},
        {"startVideoStreaming",
         [](CameraController &c) { return c.startVideoStreaming(QStringLiteral("rtmp://ingest/live/k"), 1843200); }},
        {"stopVideoStreaming", [](CameraController &c) { return c.stopVideoStreaming(); }},
        {"switchAudio", [](CameraController &c) { return c.switchAudio(false); }},
        {"switchFlashLight", [](CameraController &c) { return c.switchFlashLight(true); }},
        {"getStreamStatistics",
         [](CameraController &c) -> QCoro::Task<> { co_await c.getStreamStatistics(); }},
    };
}
} // namespace

class TestRtmpStreaming : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Pairs the publisher's lensFacing text with the direction it must become. The match is exact:
    // "unspecified" counts as external, while "sideways" and even "Front" are errors, not a
    // fallback to external.
    void lensDirections_data()
    {
        QTest::addColumn<QString>("lensFacing");
        QTest::addColumn<QString>("direction"); // empty: the listing fails
        QTest::newRow("front") << "front"
                               << "CameraLensDirection.front";
        QTest::newRow("back") << "back"
                              << "CameraLensDirection.back";
        QTest::newRow("external") << "external"
                                  << "CameraLensDirection.external";
        QTest::newRow("unspecified") << "unspecified"
                                     << "CameraLensDirection.external";
        QTest::newRow("unknown") << "sideways"
                                 << "";
        QTest::newRow("wrong case") << "Front"
                                    << "";
    }

    void lensDirections()
    {
        QFETCH(QString, lensFacing);
        QFETCH(QString, direction);
        FakeRtmpPublisher publisher;
        // The odd one comes second: the whole listing fails, not just its entry.
        publisher.cameras = {QVariantMap{{"name", "0"}, {"lensFacing", "back"}, {"sensorOrientation", 90}},
                             QVariantMap{{"name", "1"}, {"lensFacing", lensFacing}, {"sensorOrientation", 0}}};
        if (direction.isEmpty()) {
            // The macro consumes the exception it checks, so the listing runs once more below to
            // get at the message.
            QVERIFY_THROWS_EXCEPTION(std::invalid_argument, runSync(availableCameras()));
            try {
                runSync(availableCameras());
            } catch (const std::invalid_argument &e) {
                QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Unknown CameraLensDirection value"));
            }
            return;
        }
        const QList<CameraDescription> cameras = runSync(availableCameras());
        QCOMPARE(cameras.size(), 2);
        // Index 1 is the row's own camera, as the listing keeps the publisher's order; index 0 is
        // the constant back camera.
        QCOMPARE(toString(cameras.at(1).lensDirection), direction);
        QCOMPARE(cameras.at(1).name, std::optional<QString>(QStringLiteral("1")));
        QCOMPARE(cameras.at(0).sensorOrientation, std::optional<int>(90));
    }

    // Which calls reach the publisher in which state, and what the others raise instead.
    void preconditions_data()
    {
        // A row fills either code and description or sent, never both: a call is refused locally
        // or it reaches the channel.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("code"); // empty: the call goes through
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("sent"); // the channel method it reaches, if any

        const QString uninitialized = QStringLiteral("Uninitialized CameraController");
        // Leaves "sent" empty, which makes the test demand that a refused call sends nothing at
        // all.
        auto refused = [&](const char *tag, const char *op, const char *state, const QString &code, const QString &text) {
            QTest::newRow(tag) << op << state << code << text << QString();
        };
        // Leaves the code empty, which makes the test demand that no CameraException is raised.
        auto sent = [](const char *tag, const char *op, const char *state, const char *method) {
            QTest::newRow(tag) << op << state << QString() << QString() << method;
        };
        refused("video settings, closed", "setVideoSettings", "closed", uninitialized,
                "setVideoSettings was called on uninitialized CameraController");
        sent("audio settings, open", "setAudioSettings", "open", "setAudioSettings");
        sent("switch camera while idle", "switchCamera", "open", "switchCamera");
        // A disposed controller answers with the same code and text as one never opened.
        refused("switch camera, disposed", "switchCamera", "disposed", uninitialized,
                "switchCamera was called on uninitialized CameraController");
        refused("start, closed", "startVideoStreaming", "closed", uninitialized,
                "startVideoStreaming was called on uninitialized CameraController");
        // The order of the checks shows in the three start rows: closed is reported as
        // uninitialized and streaming as already started, so the protocol is refused only once
        // both state checks have passed.
        refused("start, open: this desktop does not publish", "startVideoStreaming", "open", "unsupportedProtocol",
                "StreamingProtocol.rtmp is not supported on this platform.");
        refused("start, already streaming", "startVideoStreaming", "streaming", "A video streaming is already started.",
                "startVideoStreaming was called when a recording is already started.");
        // The texts are compared exactly, and they are not uniform: stop and flash say "No video
        // is recording" where audio says "No video is streaming", and some descriptions end with a
        // full stop while others do not.
        refused("stop, idle", "stopVideoStreaming", "open", "No video is recording",
                "stopVideoStreaming was called when no video is streaming.");
        // The channel method is named differently from the controller's: stopVideoStreaming goes
        // out as stopStreaming.
        sent("stop, streaming", "stopVideoStreaming", "streaming", "stopStreaming");
        refused("flash, idle", "switchFlashLight", "open", "No video is recording",
                "switchFlashLight was called when no video is streaming.");
        sent("flash, streaming", "switchFlashLight", "streaming", "switchFlashLight");
        refused("audio, idle", "switchAudio", "open", "No video is streaming",
                "switchAudio was called when no video is streaming.");
        sent("audio, streaming", "switchAudio", "streaming", "switchAudio");
        refused("statistics, closed", "getStreamStatistics", "closed", uninitialized,
                "getStreamStatistics was called on uninitialized CameraController.");
        refused("statistics, idle", "getStreamStatistics", "open", "No camera is streaming images",
                "getStreamStatistics was called when no camera is streaming images.");
        sent("statistics, streaming", "getStreamStatistics", "streaming", "getStreamStatistics");
    }

    void preconditions()
    {
        QFETCH(QString, operation);
        QFETCH(QString, state);
        QFETCH(QString, code);
        QFETCH(QString, description);
        QFETCH(QString, sent);
        FakeRtmpPublisher publisher;
        CameraController controller;
        bringTo(controller, publisher, state);
        // Forgets the initialize, and for a disposed controller the dispose, that bringTo caused,
        // so that only the operation's own call is left to compare.
        publisher.calls.clear();

        // Holds a copy of the exception beyond the catch block, so one comparison covers both
        // directions: raised when a code is expected, and not raised when none is.
        std::optional<CameraException> raised;
        try {
            runSync(operations().value(operation)(controller));
        } catch (const CameraException &e) {
            raised = e;
        }
        QCOMPARE(raised.has_value(), !code.isEmpty());
        if (raised) {
            QCOMPARE(raised->code(), code);
            QCOMPARE(raised->description(), std::optional<QString>(description));
        }
        // Compares the whole list of calls, so an additional call fails the row as much as a
        // missing one.
        QCOMPARE(publisher.methods(), sent.isEmpty() ? QStringList() : QStringList{sent});
    }

    // What the publisher is sent to open a camera and to set its video.
    void wireArguments()
    {
        FakeRtmpPublisher publisher;
        CameraController controller;
        runSync(controller.initialize(camera(QStringLiteral("1"))));
        // The maps are compared whole, so a key added to or dropped from the initialize call fails
        // here. Only the name comes from the test; the other three are what the controller sends
        // when told nothing else.
        QCOMPARE(publisher.lastArguments(QStringLiteral("initialize")),
                 (QVariantMap{{"cameraName", "1"}, {"resolutionPreset", "high"}, {"enableAudio", true}, {"enableAndroidOpenGL", false}}));
        QVERIFY(controller.value().isInitialized);
        QCOMPARE(controller.textureId(), std::optional<qint64>(3));
        QCOMPARE(controller.eventId(), std::optional<qint64>(FakeRtmpPublisher::eventId));
        runSync(controller.setVideoSettings(1843200));
        const QVariantMap video = publisher.lastArguments(QStringLiteral("setVideoSettings"));
        QCOMPARE(video.value("bitrate"), QVariant(qint64(1843200)));
        // The type is checked apart from the value, because an integer 30 would also convert to
        // 30.0 and pass the next line.
        QCOMPARE(video.value("expectedFrameRate").typeId(), QMetaType::Double);
        QCOMPARE(video.value("expectedFrameRate").toDouble(), 30.0);
        // These keys must be sent with a null value. Both checks are needed, since value() gives a
        // null variant for an absent key too.
        for (const char *key : {"width", "height", "frameInterval", "profileLevel"}) {
            QVERIFY2(video.contains(key), key);
            QVERIFY2(video.value(key).isNull(), key);
        }
    }

    // The native side's errors come out as CameraException; a channel nobody answers as it is.
    void publisherErrors()
    {
        {
            // The inner block ends the fake's life, and with it its handler, before the check
            // below that the method channel has none.
            FakeRtmpPublisher publisher;
            CameraController controller;
            bringTo(controller, publisher, QStringLiteral("open"));
            publisher.refusals.insert(QStringLiteral("setAudioSettings"), {QStringLiteral("E_BUSY"), QStringLiteral("Device busy")});
            try {
                runSync(controller.setAudioSettings(98304));
                // QFAIL returns from the test, so a call that raises nothing cannot slip past the
                // comparisons in the catch block.
                QFAIL("no error");
            } catch (const CameraException &e) {
                QCOMPARE(e.code(), QStringLiteral("E_BUSY"));
                QCOMPARE(e.toString(), QStringLiteral("CameraException(E_BUSY, Device busy)"));
            }
        }
        // The desktop: no publisher at all.
        QVERIFY(!ChannelMessenger::instance().hasHandler(methodChannel));
        try {
            runSync(availableCameras());
            QFAIL("no error");
        } catch (const ChannelException &e) {
            // With no handler the error stays a ChannelException; only an error the publisher
            // itself answers with becomes a CameraException.
            QCOMPARE(e.kind(), ChannelException::Kind::MissingHandler);
        }
    }

    void events_data()
    {
        QTest::addColumn<QVariantList>("events");
        QTest::addColumn<bool>("streaming");
        QTest::addColumn<QVariant>("errorDescription"); // null: none
        // The type's key is a parameter because the publisher's events may carry it as "event" or
        // "eventType". errorDescription is put in each map, null unless given.
        auto map = [](const char *key, const char *type, QVariant error = {}) {
            return QVariant(QVariantMap{{key, type}, {"errorDescription", error}});
        };
        const QVariant none;
        QTest::newRow("success under `event`") << QVariantList{map("event", "success")} << true << none;
        QTest::newRow("success, then rtmp_stopped")
            << QVariantList{map("eventType", "success"), map("eventType", "rtmp_stopped")} << false << none;
        QTest::newRow("success, then camera_closing")
            << QVariantList{map("eventType", "success"), map("eventType", "camera_closing")} << false << none;
        // An error event changes only the description: success sets streaming to true, and the
        // error leaves it so while storing "Broken pipe".
        QTest::newRow("an error keeps the stream")
            << QVariantList{map("eventType", "success"), map("eventType", "error", "Broken pipe")} << true
            << QVariant(QStringLiteral("Broken pipe"));
        QTest::newRow("a retry keeps it") << QVariantList{map("eventType", "success"), map("eventType", "rtmp_retry")}
                                          << true << none;
        // The second event carries a null description, which wipes the "Broken pipe" of the first.
        QTest::newRow("every event replaces the error, with none too")
            << QVariantList{map("eventType", "error", "Broken pipe"), map("eventType", "wait")} << false << none;
        // Built by hand, as map() writes only one type key. If "event" were read first,
        // rtmp_stopped would leave streaming false.
        QTest::newRow("eventType wins over event")
            << QVariantList{QVariantMap{{"eventType", "success"}, {"event", "rtmp_stopped"}}} << true << none;
        QTest::newRow("a null event is ignored") << QVariantList{map("eventType", "error", "Lost"), QVariant()} << false
                                                 << QVariant(QStringLiteral("Lost"));
    }

    void events()
    {
        QFETCH(QVariantList, events);
        QFETCH(bool, streaming);
        QFETCH(QVariant, errorDescription);
        FakeRtmpPublisher publisher;
        CameraController controller;
        bringTo(controller, publisher, QStringLiteral("open"));
        int replaced = 0;
        // Connected after bringTo, so the changes made while opening are not counted.
        connect(&controller, &CameraController::valueChanged, this, [&] { ++replaced; });
        for (const QVariant &event : events)
            publisher.send(event);
        QCOMPARE(controller.value().isStreamingVideoRtmp, streaming);
        // Holds for the rows that end up streaming too: events alone set the flag, not the
        // protocol.
        QVERIFY(!controller.value().streamingProtocol);
        QCOMPARE(controller.value().errorDescription,
                 errorDescription.isNull() ? std::nullopt : std::optional<QString>(errorDescription.toString()));
        // Each event that is not null replaces the value once, even a retry that alters nothing.
        // In the last row two events less one null give 1.
        QCOMPARE(replaced, int(events.size() - events.count(QVariant())));
    }

    void stopClearsTheStreamEvenWhenTheCallFails()
    {
        FakeRtmpPublisher publisher;
        CameraController controller;
        bringTo(controller, publisher, QStringLiteral("streaming"));
        // The refused stop must still reach the caller as an exception, yet the streaming flag is
        // cleared all the same.
        publisher.refusals.insert(QStringLiteral("stopStreaming"), {QStringLiteral("E_STOP"), QStringLiteral("Stuck")});
        QVERIFY_THROWS_EXCEPTION(CameraException, runSync(controller.stopVideoStreaming()));
        QVERIFY(!controller.value().isStreamingVideoRtmp);
    }

    void disposeOnce()
    {
        FakeRtmpPublisher publisher;
        CameraController controller;
        bringTo(controller, publisher, QStringLiteral("streaming"));
        QVERIFY(publisher.events);
        runSync(controller.dispose());
        runSync(controller.dispose());
        // The second dispose neither sends a call nor cancels the event listening again.
        QCOMPARE(publisher.count(QStringLiteral("dispose")), 1);
        QCOMPARE(publisher.cancelled, 1);
        QVERIFY(controller.isDisposed());
        QVERIFY(!controller.value().isStreamingVideoRtmp);
        // Disposed for good: nothing opens it again.
        runSync(controller.initialize(camera(QStringLiteral("0"))));
        // The one initialize counted is bringTo's. Opening a disposed controller ends quietly,
        // with no call and no exception, unlike switchCamera, which raises one.
        QCOMPARE(publisher.count(QStringLiteral("initialize")), 1);
    }

    void disposeAfterAFailedOrRunningInitialize()
    {
        {
            FakeRtmpPublisher publisher;
            publisher.refusals.insert(QStringLiteral("initialize"), {QStringLiteral("E_CAM"), QStringLiteral("In use")});
            CameraController controller;
            QVERIFY_THROWS_EXCEPTION(CameraException, runSync(controller.initialize(camera(QStringLiteral("1")))));
            QVERIFY(!controller.value().isInitialized);
            runSync(controller.dispose());
            // Even though the opening failed, dispose is still sent to the publisher.
            QCOMPARE(publisher.methods(), (QStringList{"initialize", "dispose"}));
        }
        {
            // A dispose waits for the opening still under way, then sends its own call.
            FakeRtmpPublisher publisher;
            publisher.holdInitialize = true;
            CameraController controller;
            // The task is kept, not run to its end, so that the dispose can start while the
            // publisher still withholds its answer.
            QCoro::Task<> opening = controller.initialize(camera(QStringLiteral("1")));
            QCoreApplication::processEvents();
            QVERIFY(publisher.heldInitialize);
            QCoro::Task<> disposing = controller.dispose();
            // Gives the dispose the chance to send too early; the zero count after it shows that
            // it is waiting.
            QCoreApplication::processEvents();
            QCOMPARE(publisher.count(QStringLiteral("dispose")), 0);
            // The answer lets the opening finish, and only then can the dispose go on. Running
            // disposing to its end before this point would never return.
            publisher.heldInitialize->success(publisher.initializeReply);
            runSync(std::move(opening));
            runSync(std::move(disposing));
            QCOMPARE(publisher.methods(), (QStringList{"initialize", "dispose"}));
        }
    }

    // The turns apply only to an initialized preview that is higher than wide: 720 × 1280 with one
    // turn shows 1, while 1280 × 720 shows 0. Equal sides count as not higher, so the square drops
    // its 3 turns.
    void previewTurns_data()
    {
        QTest::addColumn<bool>("initialized");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<int>("turns");
        QTest::addColumn<int>("shown");
        QTest::newRow("portrait, turned") << true << 720.0 << 1280.0 << 1 << 1;
        QTest::newRow("landscape, unturned") << true << 1280.0 << 720.0 << 1 << 0;
        QTest::newRow("square, unturned") << true << 720.0 << 720.0 << 3 << 0;
        // Comparisons of size with NaN are false, so such a preview is left unturned.
        QTest::newRow("not a number") << true << std::nan("") << 1280.0 << 1 << 0;
        QTest::newRow("not initialized") << false << 720.0 << 1280.0 << 1 << 0;
    }

    void previewTurns()
    {
        QFETCH(bool, initialized);
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(int, turns);
        QFETCH(int, shown);
        CameraValue value;
        value.isInitialized = initialized;
        value.previewSize = QSizeF(width, height);
        value.previewQuarterTurns = turns;
        // The namespace has to be written out: inside the class the plain name finds this test
        // slot, which takes no arguments.
        QCOMPARE(RtmpStreaming::previewTurns(value), shown);
    }
};

// The guiless main supplies a QCoreApplication, which processEvents needs, without requiring a
// display.
QTEST_GUILESS_MAIN(TestRtmpStreaming)
#include "tst_rtmpstreaming.moc"
