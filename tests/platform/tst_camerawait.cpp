/*
 * Checks that the photo and start waits of CameraWait finish on the first event that decides them.
 * track() runs a wait beside the test and writes its end into an Ended, while the test emits a
 * fake's signal, destroys a fake or advances the FakeClock. No event loop is turned in between, so
 * the outcome has to arrive inside that very emit, reset or advance. Each test closes by asking
 * the clock for pending timers, which must be none.
 */
#include "platform/camera/camerawait.h"
#include "support/fakeclock.h"

#include <QTest>
#include <memory>
#include <optional>

using namespace std::chrono_literals;

namespace {

// How a wait ended, once it has.
struct Ended
{
    // Set last on both the normal and the failed path, so once it is true the other two fields are
    // final.
    bool done = false;
    QString file;
    QString failure;
};

// QCoro tasks start at once, so the wait has run to its first real suspension when this returns,
// and dropping the returned task does not cancel it. The wait is taken by value to live in this
// coroutine's frame; ended is a bare pointer and has to outlive the wait.
template<typename T>
QCoro::Task<> track(QCoro::Task<T> wait, Ended *ended)
{
    try {
        // A wait without a result has nothing to assign, and the other branch would not compile
        // for it.
        if constexpr (std::is_void_v<T>)
            co_await std::move(wait);
        else
            ended->file = co_await std::move(wait);
    } catch (const std::exception &error) {
        // Nobody awaits the task track() returns, so an exception leaving here would go unnoticed.
        ended->failure = QString::fromStdString(error.what());
    }
    ended->done = true;
}

// Stand-ins with the signals of Qt's camera and capture: made without a media backend, which would
// reach for the sound server.
class FakeCamera : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    // Sent for both directions: a listener has to look at active, not just at the signal.
    void activeChanged(bool active);
    void errorOccurred(QCamera::Error error, const QString &text);
};

class FakeCapture : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void imageSaved(int id, const QString &file);
    void errorOccurred(int id, QImageCapture::Error error, const QString &text);
};

} // namespace

// The camera's waits end as soon as their outcome is known; only silence waits for the limit. Time
// moves only by the test's clock, so a wait that misses its outcome stays open.
class TestCameraWait : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The event picks the branch in the test below; file and failure are what Ended must then
    // hold. At most one of them is filled, as a wait either returns or throws.
    void photoEndsWithWhatComesFirst_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("failure");
        QTest::newRow("saved") << "saved"
                               << "/tmp/p.jpg"
                               << "";
        QTest::newRow("the capture reports an error") << "capture error"
                                                      << ""
                                                      << "Out of space";
        // With no text to pass on, the wait falls back to the same message as the time-out row.
        QTest::newRow("an error without a text") << "capture error, no text"
                                                 << "" << CameraWait::photoFailed;
        QTest::newRow("the camera reports an error") << "camera error"
                                                     << ""
                                                     << "Camera unplugged";
        QTest::newRow("the camera is closed") << "camera goes"
                                              << "" << CameraWait::closed;
        QTest::newRow("the capture goes") << "capture goes"
                                          << "" << CameraWait::closed;
        QTest::newRow("nothing within the limit") << "limit"
                                                  << "" << CameraWait::photoFailed;
    }

    void photoEndsWithWhatComesFirst()
    {
        QFETCH(QString, event);
        QFETCH(QString, file);
        QFETCH(QString, failure);
        FakeClock clock;
        // Held by pointer so that a row can destroy either object in the middle of the wait.
        auto camera = std::make_unique<FakeCamera>();
        auto capture = std::make_unique<FakeCapture>();
        int shutters = 0;
        Ended ended;
        track(CameraWait::photo(
                  capture.get(), camera.get(), [&] { ++shutters; }, 10s, clock.factory()),
              &ended);
        // The shutter is called before photo() first suspends, and once only; pressing it is not
        // yet an outcome.
        QCOMPARE(shutters, 1);
        QVERIFY(!ended.done);

        // The row's own text is what gets emitted, so it must come through the wait unchanged. An
        // event name that matches no branch ends up at the clock and acts like "limit".
        if (event == "saved")
            Q_EMIT capture->imageSaved(1, file);
        else if (event == "capture error")
            Q_EMIT capture->errorOccurred(1, QImageCapture::ResourceError, failure);
        else if (event == "capture error, no text")
            Q_EMIT capture->errorOccurred(1, QImageCapture::ResourceError, QString());
        else if (event == "camera error")
            Q_EMIT camera->errorOccurred(QCamera::CameraError, failure);
        else if (event == "camera goes")
            camera.reset();
        else if (event == "capture goes")
            capture.reset();
        else
            clock.advance(10s);

        QVERIFY2(ended.done, "the wait did not end with its outcome");
        QCOMPARE(ended.file, file);
        QCOMPARE(ended.failure, failure);
        // The limit went with the wait, and a later signal finds nothing listening.
        QCOMPARE(clock.pending(), 0);
        // In the "capture goes" row there is no object left to emit from.
        if (capture)
            Q_EMIT capture->imageSaved(2, QStringLiteral("/tmp/late.jpg"));
        QCOMPARE(ended.file, file);
    }

    // A shutter refused inside the call ends the wait before it starts.
    void photoRefusedAtOnce()
    {
        FakeClock clock;
        FakeCapture capture;
        Ended ended;
        // The error is emitted from within the shutter call, so photo() must be connected before
        // it calls the shutter; otherwise the signal is lost and only the 10s limit would end the
        // wait. The cast gives the null camera a type.
        track(CameraWait::photo(
                  &capture, static_cast<FakeCamera *>(nullptr),
                  [&] { Q_EMIT capture.errorOccurred(-1, QImageCapture::NotReadyError, "Not ready"); },
                  10s, clock.factory()),
              &ended);
        QVERIFY(ended.done);
        QCOMPARE(ended.failure, QStringLiteral("Not ready"));
        QCOMPARE(clock.pending(), 0);
    }

    // No file column here: a start yields nothing, and an empty failure means it succeeded.
    void startEndsWithWhatComesFirst_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("failure");
        QTest::newRow("the camera runs") << "runs"
                                         << "";
        QTest::newRow("the camera reports an error") << "error"
                                                     << "Device busy";
        QTest::newRow("the camera is closed") << "goes" << CameraWait::closed;
        QTest::newRow("nothing within the limit") << "limit" << CameraWait::startFailed;
    }

    void startEndsWithWhatComesFirst()
    {
        QFETCH(QString, event);
        QFETCH(QString, failure);
        FakeClock clock;
        auto camera = std::make_unique<FakeCamera>();
        Ended ended;
        track(CameraWait::active(camera.get(), 8s, clock.factory()), &ended);
        QVERIFY(!ended.done);
        // Going inactive is not the answer waited for.
        Q_EMIT camera->activeChanged(false);
        QVERIFY(!ended.done);

        // As in the photo test, the last branch moves the clock by exactly the limit given to the
        // wait, here 8s.
        if (event == "runs")
            Q_EMIT camera->activeChanged(true);
        else if (event == "error")
            Q_EMIT camera->errorOccurred(QCamera::CameraError, failure);
        else if (event == "goes")
            camera.reset();
        else
            clock.advance(8s);

        QVERIFY2(ended.done, "the wait did not end with its outcome");
        QCOMPARE(ended.failure, failure);
        QCOMPARE(clock.pending(), 0);
    }
};

// The fakes are plain QObjects, so no GUI application is needed. The moc include below is, because
// the Q_OBJECT classes are defined in this source file.
QTEST_GUILESS_MAIN(TestCameraWait)
#include "tst_camerawait.moc"
