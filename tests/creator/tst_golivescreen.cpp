/*
 * Drives a GoLiveScreenModel through opening, starting, statistics, stopping and closing, with a
 * fake publisher, publish service and clock in place of the real ones. Screen builds the model,
 * hands it the opener's arguments and runs its boot to the end, so whatever a case wants to go
 * wrong at start-up has to be arranged before a Screen exists. A start then passes through the
 * fake service, which records the request and answers with an address or a refusal, and on to the
 * publisher, whose recorded calls the cases compare. Time moves only when a case advances the
 * clock.
 */
#include "creator/ui/golivescreenmodel.h"

#include "core/net/apiexception.h"
#include "core/registry/platformregistry.h"
#include "core/text/s.h"
#include "platform/rtmpstreaming/capturepermissions.h"
#include "support/fakeclock.h"
#include "support/fakertmppublisher.h"
#include "support/testenv.h"

#include <QTest>
#include <QVariantMap>

using namespace RtmpStreaming;
using namespace std::chrono_literals;

// Lets QTest carry the type in a data column and QFETCH read it back; it has to stand at global
// scope, ahead of the first use.
Q_DECLARE_METATYPE(std::optional<bool>)

namespace {
// A platform that does publish over RTMP, to follow a start past the publisher's check.
class PublishingController : public CameraController
{
public:
    using CameraController::CameraController;

protected:
    bool supportsRtmpPublishing() const override { return true; }
};

class RefusingPermissions : public CapturePermissions
{
public:
    // Only this kind is turned down; a request for any other kind is granted.
    Kind refused = Kind::Microphone;
    QCoro::Task<bool> request(Kind kind) override { co_return kind != refused; }
};

// The service's side of a start: every request it got, and its answer.
struct FakePublishService
{
    // The optional fields keep "not sent" apart from a value: an empty mature18 is a different
    // outcome from false.
    struct Request
    {
        std::optional<qint64> categoryId;
        QString description;
        std::optional<bool> mature18;
        QString title;
    };
    // Filled before the answer is chosen, so a refused start is counted here too.
    QList<Request> requests;
    // Read afresh on each call, so a case may set it after the Screen is built. While set, it
    // becomes the text of a 403 ApiException; while empty, the call yields an address.
    std::optional<QString> refusal;

    // The returned function keeps a pointer to this object, so the service has to outlive the
    // model that holds it.
    GoLiveScreenModel::Publish publish()
    {
        return [this](std::optional<qint64> categoryId, QString description, std::optional<bool> mature18,
                      QString title) -> QCoro::Task<PublishSession> {
            // This outer lambda is no coroutine itself, so the request is recorded at the moment
            // of the call, whatever becomes of the task it returns.
            requests.append({categoryId, description, mature18, title});
            const std::optional<QString> refused = refusal;
            // The refusal goes in as a parameter, not a capture: parameters are copied into the
            // coroutine's own frame, while captures would stay in a temporary lambda that is gone
            // once this statement ends.
            return [](std::optional<QString> refused) -> QCoro::Task<PublishSession> {
                if (refused)
                    throw ApiException(*refused, 403);
                co_return PublishSession{QStringLiteral("rtmp://ingest.example/live/key-1")};
            }(refused);
        };
    }
};

// A few turns of the event loop: enough for any call the publisher answers at once, and the next.
void settle()
{
    for (int turn = 0; turn < 4; ++turn)
        QCoreApplication::processEvents();
}

// Member order matters: the model uses the clock and the service, so it is declared last. A case
// that needs a FakeRtmpPublisher declares it before the Screen, both because the constructor
// already boots against it and because it is then destroyed after the Screen.
struct Screen
{
    FakeClock clock;
    FakePublishService service;
    std::unique_ptr<GoLiveScreenModel> model;

    explicit Screen(bool publishes, const QVariantMap &arguments = {{"title", "Evening set"}, {"description", ""}})
    {
        // Stays empty when publishes is false, which leaves the model to its own default
        // controller.
        GoLiveScreenModel::MakeController make;
        if (publishes)
            make = [] { return std::make_unique<PublishingController>(); };
        model = std::make_unique<GoLiveScreenModel>(service.publish(), make, clock.factory());
        model->setArguments(arguments);
        // Returns only when the boot task is finished, so cases see the settled result and never a
        // half-open screen.
        runSync(model->boot());
    }
    // The page's camera is let go in the background: done before the test's publisher goes.
    ~Screen()
    {
        model.reset();
        settle();
    }
};
} // namespace

class TestGoLiveScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QTest runs this after each test function and each data row. The registry is process-wide, so
    // without it the refusing permissions of one row would still be in force in the next.
    void cleanup() { PlatformRegistry::instance().clear(); }

    // This desktop: nobody answers the publisher's channel. The page says so in the user's words, and
    // nothing on it can be pressed into a request.
    void desktopWithoutPublisher()
    {
        // The precondition of the whole case: a handler left on the channel would make this a
        // desktop with a publisher.
        QVERIFY(!ChannelMessenger::instance().hasHandler(methodChannel));
        Screen screen(false);
        GoLiveScreenModel &vm = *screen.model;
        QVERIFY(!vm.booting());
        QVERIFY(!vm.hasController());
        QCOMPARE(vm.error(), S::noCameraPublishing());
        QCOMPARE(vm.previewText(), S::noCameraPublishing());
        QVERIFY(!vm.mainButtonEnabled());
        QVERIFY(!vm.cameraButtonsEnabled());
        QVERIFY(!vm.micButtonEnabled());
        // Called directly, past the disabled buttons, so that the model's own handling is tested
        // and not just the button states.
        vm.toggleStream();
        vm.toggleFlash();
        vm.switchCamera();
        QCoreApplication::processEvents();
        QVERIFY(screen.service.requests.isEmpty());
    }

    // A publisher that opens the camera but does not publish over RTMP (the platform's rule): a start
    // fails at once, and no publishing address is asked for that nothing would use.
    void noPublishSessionUnlessTheStartCanSucceed()
    {
        FakeRtmpPublisher publisher;
        Screen screen(false);
        GoLiveScreenModel &vm = *screen.model;
        QVERIFY(vm.hasController());
        QVERIFY(vm.error().isEmpty());
        // The front camera of the two, opened and set up in this order.
        QCOMPARE(publisher.methods(), (QStringList{"availableCameras", "initialize", "prepareForVideoStreaming", "setAudioSettings", "setVideoSettings"}));
        QCOMPARE(publisher.lastArguments("initialize").value("cameraName"), QVariant(QStringLiteral("1")));
        QCOMPARE(publisher.lastArguments("setAudioSettings").value("bitrate"), QVariant(qint64(98304)));
        QCOMPARE(vm.cameraIndex(), 1);
        QVERIFY(vm.mainButtonEnabled());
        QVERIFY(vm.cameraButtonsEnabled());
        // The microphone button waits for a running stream, unlike the other two;
        // startStatsAndStop sees it enabled after a start.
        QVERIFY(!vm.micButtonEnabled());

        // Pressed twice, because a failed start has to leave the screen ready for the next: busy
        // is cleared and the same error comes again.
        for (int press = 0; press < 2; ++press) {
            runSync(vm.start());
            QCOMPARE(vm.error(), S::noCameraPublishing());
            QVERIFY(!vm.busy());
            QVERIFY(!vm.streaming());
        }
        QCOMPARE(screen.service.requests.size(), 0);
        QCOMPARE(publisher.count("startVideoStreaming"), 0);
        QCOMPARE(screen.clock.pending(), 0);
    }

    // Where the publisher takes the stream: one address per start, the stream's setup sent with it,
    // the statistics every five seconds, and a stop that tells the publisher.
    void startStatsAndStop()
    {
        FakeRtmpPublisher publisher;
        // The arguments show the clean-up: a title of blanks falls back to "Live Stream", the
        // description loses its outer blanks, and the plain int 12 arrives as a qint64.
        Screen screen(true, {{"title", "   "}, {"description", "  Late night chess  "}, {"categoryId", 12}});
        GoLiveScreenModel &vm = *screen.model;
        runSync(vm.start());
        QCOMPARE(screen.service.requests.size(), 1);
        const FakePublishService::Request sent = screen.service.requests.first();
        QCOMPARE(sent.title, QStringLiteral("Live Stream"));
        QCOMPARE(sent.description, QStringLiteral("Late night chess"));
        QCOMPARE(sent.categoryId, std::optional<qint64>(12));
        // The whole map is compared, so an extra or missing argument fails as well as a wrong one.
        QCOMPARE(publisher.lastArguments("startVideoStreaming"),
                 (QVariantMap{{"url", "rtmp://ingest.example/live/key-1"}, {"bitrate", qint64(1843200)}}));
        QVERIFY(vm.streaming());
        QCOMPARE(vm.status(), S::publisherConnected());
        QVERIFY(vm.micButtonEnabled());

        publisher.send(QVariantMap{{"eventType", "success"}});
        // Together with the second reading this pins the rounding: 1499 / 1000 = 1.499 shows as 1,
        // while 1500 / 1000 = 1.5 shows as 2, where cutting off would give 1 again. Width and
        // height are left out here and count as 0.
        publisher.statistics = {{"bitrate", 1499}, {"fps", 30}};
        screen.clock.advance(5s);
        // Advancing the clock only sets the statistics call going; the reply needs turns of the
        // event loop before the status changes.
        settle();
        QCOMPARE(vm.status(), S::streamStats(1, 0, 0, 30));
        publisher.statistics = {{"bitrate", 1500.0}, {"width", 1280}, {"height", 720}, {"fps", 30}};
        screen.clock.advance(5s);
        settle();
        QCOMPARE(vm.status(), S::streamStats(2, 1280, 720, 30));

        runSync(vm.stopStreaming());
        QCOMPARE(publisher.count("stopStreaming"), 1);
        QVERIFY(!vm.streaming());
        QVERIFY(vm.status().isEmpty());
        // Nothing is left waiting on the clock, so the statistics polling ended with the stream.
        QCOMPARE(screen.clock.pending(), 0);
        QCOMPARE(screen.service.requests.size(), 1);
    }

    void refusedPublishRequest()
    {
        FakeRtmpPublisher publisher;
        Screen screen(true);
        screen.service.refusal = QStringLiteral("Streaming is not enabled for this channel");
        runSync(screen.model->start());
        // The user sees the service's own words, not a general message.
        QCOMPARE(screen.model->error(), QStringLiteral("Streaming is not enabled for this channel"));
        QVERIFY(!screen.model->busy());
        QVERIFY(!screen.model->streaming());
        QCOMPARE(publisher.count("startVideoStreaming"), 0);
    }

    // The 18+ switch starts where the stream is; the service hears of it only as the user left it,
    // and nothing at all when neither the service nor the user said.
    void matureFlag_data()
    {
        QTest::addColumn<QVariant>("given"); // invalid: the opener did not say
        QTest::addColumn<QString>("touch"); // the switch's flips, in order
        QTest::addColumn<bool>("shown");
        QTest::addColumn<std::optional<bool>>("sent");
        QTest::newRow("not given, untouched") << QVariant() << "" << false << std::optional<bool>();
        QTest::newRow("given on, untouched") << QVariant(true) << "" << true << std::optional<bool>(true);
        QTest::newRow("given off, untouched") << QVariant(false) << "" << false << std::optional<bool>(false);
        QTest::newRow("given on, turned off") << QVariant(true) << "off" << true << std::optional<bool>(false);
        QTest::newRow("not given, turned on") << QVariant() << "on" << false << std::optional<bool>(true);
        // Ends where it began, yet false is sent and not nothing: what counts is that the user
        // touched the switch, not whether its position differs from the start.
        QTest::newRow("not given, turned on and off again") << QVariant() << "on,off" << false << std::optional<bool>(false);
    }

    void matureFlag()
    {
        QFETCH(QVariant, given);
        QFETCH(QString, touch);
        QFETCH(bool, shown);
        QFETCH(std::optional<bool>, sent);
        FakeRtmpPublisher publisher;
        QVariantMap arguments{{"title", "Set"}};
        // For an invalid value the key is left out altogether, which is how an opener that did not
        // say looks to the model.
        if (given.isValid())
            arguments.insert("mature18", given);
        Screen screen(true, arguments);
        QCOMPARE(screen.model->mature18(), shown);
        // Skipping empty parts makes an empty touch mean no flips; "on,off" calls setMature18 with
        // true, then false.
        for (const QString &step : touch.split(QLatin1Char(','), Qt::SkipEmptyParts))
            screen.model->setMature18(step == QLatin1String("on"));
        runSync(screen.model->start());
        QCOMPARE(screen.service.requests.size(), 1);
        QCOMPARE(screen.service.requests.first().mature18, sent);
    }

    void startUpFailures_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("shown");
        // How many dispose calls are expected: none when start-up fails before initialize is
        // called, one when initialize or a later step is refused.
        QTest::addColumn<int>("disposed");
        QTest::newRow("microphone refused") << "permission" << S::capturePermissionsRequired() << 0;
        QTest::newRow("no camera") << "no camera" << S::cameraUnavailable() << 0;
        QTest::newRow("the camera does not open") << "initialize" << QStringLiteral("E_CAM, In use") << 1;
        QTest::newRow("the video settings are refused") << "video" << QStringLiteral("E_ENC, No encoder") << 1;
    }

    void startUpFailures()
    {
        QFETCH(QString, failure);
        QFETCH(QString, shown);
        QFETCH(int, disposed);
        // The publisher and its refusals are set up first, since the Screen further down boots as
        // it is constructed.
        FakeRtmpPublisher publisher;
        if (failure == QLatin1String("permission"))
            PlatformRegistry::instance().registerLayer(CapturePermissions::layerKey, std::make_unique<RefusingPermissions>());
        if (failure == QLatin1String("no camera"))
            publisher.cameras.clear();
        if (failure == QLatin1String("initialize"))
            publisher.refusals.insert("initialize", {"E_CAM", "In use"});
        if (failure == QLatin1String("video"))
            publisher.refusals.insert("setVideoSettings", {"E_ENC", "No encoder"});
        Screen screen(true);
        QCoreApplication::processEvents();
        QVERIFY(!screen.model->booting());
        QVERIFY(!screen.model->hasController());
        QCOMPARE(screen.model->error(), shown);
        QCOMPARE(screen.model->previewText(), shown);
        QCOMPARE(publisher.count("dispose"), disposed);
        QVERIFY(!screen.model->mainButtonEnabled());
        QVERIFY(!screen.model->cameraButtonsEnabled());
        // Permission comes before anything else: once refused, the cameras are not even listed.
        if (failure == QLatin1String("permission"))
            QCOMPARE(publisher.count("availableCameras"), 0);
    }

    // The page closing lets the camera go: during start-up the controller it made, while streaming
    // after stopping the stream.
    void closingReleasesTheCamera()
    {
        {
            FakeRtmpPublisher publisher;
            publisher.holdInitialize = true;
            FakeClock clock;
            FakePublishService service;
            // Built by hand because Screen's constructor waits for the boot to end, which cannot
            // happen while the initialize reply is held back.
            auto model = std::make_unique<GoLiveScreenModel>(service.publish(), nullptr, clock.factory());
            QCoro::Task<> booting = model->boot();
            settle();
            QVERIFY2(publisher.heldInitialize, qPrintable(publisher.methods().join(',')));
            // The model goes while its boot is still waiting for initialize. The reply comes only
            // afterwards, and the boot then has to finish without the model: it disposes of the
            // controller and skips the remaining set-up calls.
            model.reset();
            publisher.heldInitialize->success(publisher.initializeReply);
            runSync(std::move(booting));
            settle();
            QCOMPARE(publisher.methods(), (QStringList{"availableCameras", "initialize", "dispose"}));
        }
        {
            FakeRtmpPublisher publisher;
            Screen screen(true);
            runSync(screen.model->start());
            publisher.send(QVariantMap{{"eventType", "success"}});
            // Drops the calls of boot and start, so the list compared below holds just what
            // closing causes, with the stream stopped before the camera is disposed of.
            publisher.calls.clear();
            screen.model.reset();
            settle();
            QCOMPARE(publisher.methods(), (QStringList{"stopStreaming", "dispose"}));
            QCOMPARE(publisher.cancelled, 1);
            QCOMPARE(screen.clock.pending(), 0);
        }
    }
};

// Runs on a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestGoLiveScreen)
#include "tst_golivescreen.moc"
