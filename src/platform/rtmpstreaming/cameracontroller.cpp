/*
 * Drives one camera by sending method calls to a publisher and mirrors its state in a CameraValue
 * that is replaced as a whole. initialize opens the camera, keeps the ids from the reply and
 * listens on the event channel that the event id names; from then on events update the value too.
 * Calls that need an open camera or a running stream check the value before anything is sent.
 * dispose waits for a pending initialize through a shared CameraCreating before it tells the
 * publisher, and release runs that whole ending without a caller waiting for it.
 */
#include "cameracontroller.h"

#include "core/async/lateguard.h"
#include "core/async/zvstart.h"
#include "core/diag/zvlog.h"

#include <QCoroSignal>

namespace RtmpStreaming {

// Fired once initialize has ended, well or not, so that dispose never waits for ever.
class CameraCreating : public QObject
{
    Q_OBJECT
public:
    // Set before the signal goes out: a dispose that comes later finds it and skips the wait, as
    // the signal will not come again.
    bool done = false;
    void fire()
    {
        done = true;
        Q_EMIT fired();
    }
Q_SIGNALS:
    void fired();
};

CameraController::CameraController(QObject *parent, ChannelMessenger *messenger)
    : QObject(parent)
    , m_messenger(messenger)
{
}

CameraController::~CameraController() = default;

// Emits on each call, even when the new value equals the old one.
void CameraController::setValue(const CameraValue::Changes &changes)
{
    m_value = m_value.copyWith(changes);
    Q_EMIT valueChanged();
}

// Errors raised by the publisher come out of here as CameraException; see invokePublisher.
QCoro::Task<QVariant> CameraController::call(QString method, QVariant arguments)
{
    return invokePublisher(m_messenger, std::move(method), std::move(arguments));
}

// A disposed controller is refused with the same message as one never opened, since isOpen covers
// both. `period` only ends the text with a dot: "switchCamera was called on uninitialized
// CameraController" without it, "getStreamStatistics was called on uninitialized
// CameraController." with it.
void CameraController::requireOpen(const char *operation, bool period) const
{
    if (isOpen())
        return;
    throw CameraException(QString::fromLatin1(CameraException::uninitialized),
                          QString::fromLatin1(operation) + QStringLiteral(" was called on uninitialized CameraController")
                              + (period ? QStringLiteral(".") : QString()));
}

// Goes by the last known value and does not ask the publisher: between startVideoStreaming and the
// "success" event the calls guarded by this still throw.
void CameraController::requireStream(const char *code, const char *operation, const char *what) const
{
    if (m_value.isStreamingVideoRtmp)
        return;
    throw CameraException(QString::fromLatin1(code),
                          QString::fromLatin1(operation) + QStringLiteral(" was called when no ") + QString::fromLatin1(what)
                              + QStringLiteral("."));
}

QCoro::Task<> CameraController::initialize(CameraDescription camera)
{
    if (m_isDisposed)
        co_return;
    const LateGuard guard(this);
    // Shared between this coroutine, the member and a waiting dispose, so it can be fired even
    // after the controller has been deleted.
    const std::shared_ptr<CameraCreating> creating = std::make_shared<CameraCreating>();
    m_creating = creating;
    const QVariantMap arguments{{QStringLiteral("cameraName"), camera.name ? QVariant(*camera.name) : QVariant()},
                                {QStringLiteral("resolutionPreset"), QStringLiteral("high")},
                                {QStringLiteral("enableAudio"), enableAudio()},
                                {QStringLiteral("enableAndroidOpenGL"), enableAndroidOpenGL()}};
    QVariant reply;
    try {
        QCoro::Task<QVariant> calling = call(QStringLiteral("initialize"), arguments);
        reply = co_await std::move(calling);
        // A null reply counts as a failed open. It is thrown inside the try so that it also passes
        // through the fire below.
        if (reply.isNull())
            throw missingReply(QStringLiteral("initialize"));
    } catch (...) {
        creating->fire();
        throw;
    }
    // The controller was deleted during the call, so no member may be touched; only the local
    // `creating` is still usable.
    if (!guard) {
        creating->fire();
        co_return;
    }
    const QVariantMap map = reply.toMap();
    m_textureId = map.value(QStringLiteral("textureId")).toLongLong();
    m_eventId = map.value(QStringLiteral("eventId")).toLongLong();
    CameraValue::Changes changes;
    changes.isInitialized = true;
    changes.previewSize = QSizeF(map.value(QStringLiteral("previewWidth")).toDouble(),
                                 map.value(QStringLiteral("previewHeight")).toDouble());
    // Without a value from the publisher the turns stay as they were.
    if (map.contains(QStringLiteral("previewQuarterTurns")) && !map.value(QStringLiteral("previewQuarterTurns")).isNull())
        changes.previewQuarterTurns = map.value(QStringLiteral("previewQuarterTurns")).toInt();
    setValue(changes);

    // A dispose may already be waiting by now. The subscription is stored before fire is called,
    // so the resumed dispose finds it and can cancel it.
    EventChannel events(eventChannel(*m_eventId), m_messenger);
    m_eventSubscription = events.listen([this](const QVariant &event) { onEvent(event); },
                                        [](const ChannelException &e) {
                                            ZvLog::swallowed(lcPlayer(), "camera events", std::make_exception_ptr(e));
                                        });
    creating->fire();
}

// Turns one publisher event into a new value. Events that arrive after dispose has begun are
// dropped, although the subscription is cancelled only later.
void CameraController::onEvent(const QVariant &event)
{
    if (m_isDisposed || event.isNull())
        return;
    const QVariantMap map = event.toMap();
    // The type may come under either key; "event" is read only when "eventType" is missing or
    // null.
    QVariant type = map.value(QStringLiteral("eventType"));
    if (type.isNull())
        type = map.value(QStringLiteral("event"));
    const QVariant description = map.value(QStringLiteral("errorDescription"));
    const QString eventType = type.toString();

    CameraValue::Changes changes;
    if (!description.isNull())
        changes.errorDescription = description.toString();
    // Stored under "eventType" whichever key it came by, so readers of the value have one key to
    // look for.
    changes.event = QVariantMap{{QStringLiteral("eventType"), type}, {QStringLiteral("errorDescription"), description}};
    // The closing camera ends recording and stream, "rtmp_stopped" ends the stream alone, and
    // "success" is the one place that marks it as running. Other types change just the error
    // description and the event.
    if (eventType == QLatin1String("camera_closing")) {
        changes.isRecordingVideo = false;
        changes.isStreamingVideoRtmp = false;
        changes.clearStreamingProtocol = true;
    } else if (eventType == QLatin1String("rtmp_stopped")) {
        changes.isStreamingVideoRtmp = false;
        changes.clearStreamingProtocol = true;
    } else if (eventType == QLatin1String("success")) {
        changes.isStreamingVideoRtmp = true;
    }
    setValue(changes);
}

// Goes to the channel directly and not through call, so a ChannelException reaches the caller as
// it is. It does not need an open camera.
QCoro::Task<> CameraController::prepareForVideoStreaming()
{
    MethodChannel channel(methodChannel, m_messenger);
    QCoro::Task<QVariant> calling = channel.invokeMethod(QStringLiteral("prepareForVideoStreaming"));
    co_await std::move(calling);
}

QCoro::Task<> CameraController::setAudioSettings(qint64 bitrate)
{
    requireOpen("setAudioSettings");
    const QVariantMap arguments{{QStringLiteral("bitrate"), bitrate}};
    QCoro::Task<QVariant> calling = call(QStringLiteral("setAudioSettings"), arguments);
    co_await std::move(calling);
}

// Only the bitrate is the caller's. The null entries are still sent as keys, and the frame rate is
// fixed at 30.
QCoro::Task<> CameraController::setVideoSettings(qint64 bitrate)
{
    requireOpen("setVideoSettings");
    const QVariantMap arguments{{QStringLiteral("bitrate"), bitrate},
                                {QStringLiteral("width"), QVariant()},
                                {QStringLiteral("height"), QVariant()},
                                {QStringLiteral("frameInterval"), QVariant()},
                                {QStringLiteral("profileLevel"), QVariant()},
                                {QStringLiteral("expectedFrameRate"), 30.0}};
    QCoro::Task<QVariant> calling = call(QStringLiteral("setVideoSettings"), arguments);
    co_await std::move(calling);
}

// The order decides which error a caller sees: not open comes first, then a running stream, and
// the platform last.
void CameraController::checkCanStartVideoStreaming() const
{
    requireOpen("startVideoStreaming");
    if (m_value.isStreamingVideoRtmp)
        throw CameraException(QStringLiteral("A video streaming is already started."),
                              QStringLiteral("startVideoStreaming was called when a recording is already started."));
    if (!supportsRtmpPublishing())
        throw CameraException(QString::fromLatin1(CameraException::unsupportedProtocol),
                              toString(StreamingProtocol::rtmp) + QStringLiteral(" is not supported on this platform."));
}

// A refusal by the check is kept in the task and thrown when it is awaited, while
// checkCanStartVideoStreaming called directly throws at once.
QCoro::Task<> CameraController::startVideoStreaming(QString url, qint64 bitrate)
{
    checkCanStartVideoStreaming();
    // Only a platform that publishes gets here; the stream counts as running once its events say so.
    const QVariantMap arguments{{QStringLiteral("url"), url}, {QStringLiteral("bitrate"), bitrate}};
    QCoro::Task<QVariant> calling = call(QStringLiteral("startVideoStreaming"), arguments);
    co_await std::move(calling);
}

QCoro::Task<> CameraController::stopVideoStreaming()
{
    requireOpen("stopVideoStreaming");
    requireStream("No video is recording", "stopVideoStreaming", "video is streaming");
    // The value says stopped before the publisher is asked. Listeners learn it at once, a second
    // stop made during the call is refused by requireStream, and a failing call does not bring the
    // stream back in the value.
    CameraValue::Changes changes;
    changes.isStreamingVideoRtmp = false;
    changes.isRecordingVideo = false;
    changes.clearStreamingProtocol = true;
    setValue(changes);
    QCoro::Task<QVariant> calling = call(QStringLiteral("stopStreaming"), QVariantMap());
    co_await std::move(calling);
}

// Asks afresh on each call and leaves the controller's value alone; a null reply throws and does
// not read as empty statistics.
QCoro::Task<StreamStatistics> CameraController::getStreamStatistics()
{
    requireOpen("getStreamStatistics", true);
    requireStream("No camera is streaming images", "getStreamStatistics", "camera is streaming images");
    QCoro::Task<QVariant> calling = call(QStringLiteral("getStreamStatistics"));
    const QVariant reply = co_await std::move(calling);
    if (reply.isNull())
        throw missingReply(QStringLiteral("getStreamStatistics"));
    co_return StreamStatistics::fromMap(reply.toMap());
}

// Tests the same state as switchAudio but refuses with a different code.
QCoro::Task<> CameraController::switchFlashLight(bool on)
{
    return switchWhileStreaming("switchFlashLight", "No video is recording", on);
}

QCoro::Task<> CameraController::switchAudio(bool on)
{
    return switchWhileStreaming("switchAudio", "No video is streaming", on);
}

QCoro::Task<> CameraController::switchWhileStreaming(const char *operation, const char *code, bool on)
{
    requireOpen(operation);
    requireStream(code, operation, "video is streaming");
    const QVariantMap arguments{{QStringLiteral("isEnable"), on}};
    QCoro::Task<QVariant> calling = call(QString::fromLatin1(operation), arguments);
    co_await std::move(calling);
}

// Needs an open camera but no running stream, and leaves the value as it is.
QCoro::Task<> CameraController::switchCamera(QString cameraName)
{
    requireOpen("switchCamera");
    const QVariantMap arguments{{QStringLiteral("cameraName"), cameraName}};
    QCoro::Task<QVariant> calling = call(QStringLiteral("switchCamera"), arguments);
    co_await std::move(calling);
}

// Only the first call does the work. A later one returns at once, without waiting for the first to
// finish.
QCoro::Task<> CameraController::dispose()
{
    if (m_isDisposed)
        co_return;
    const LateGuard guard(this);
    // Set before the first wait, so that isOpen turns false and events are ignored from here on.
    m_isDisposed = true;
    CameraValue::Changes changes;
    changes.isStreamingVideoRtmp = false;
    changes.isRecordingVideo = false;
    setValue(changes);
    // Listeners hear the stopped value above and nothing after it, not even the value a pending
    // initialize may still set.
    disconnect(this, &CameraController::valueChanged, nullptr, nullptr);

    // The local copy keeps the object alive while its signal is awaited. None at all means that
    // initialize never began a call, so the publisher has nothing to dispose; after a failed open
    // it is set and the publisher is still told.
    const std::shared_ptr<CameraCreating> creating = m_creating;
    if (!creating)
        co_return;
    if (!creating->done)
        co_await qCoro(creating.get(), &CameraCreating::fired);
    if (!guard)
        co_return;
    MethodChannel channel(methodChannel, m_messenger);
    try {
        QCoro::Task<QVariant> calling = channel.invokeMethod(QStringLiteral("dispose"), QVariantMap());
        co_await std::move(calling);
    } catch (...) {
        // The subscription ends whether or not the publisher managed to dispose, but only if the
        // controller still exists to hold it.
        if (guard)
            m_eventSubscription.cancel();
        throw;
    }
    if (guard)
        m_eventSubscription.cancel();
}

namespace {
// Owns the controller for as long as both calls take. Each has its own try: when no stream is
// running the stop throws, that is logged, and the camera is disposed all the same.
QCoro::Task<> releaseOwned(std::unique_ptr<CameraController> controller, bool stopStream)
{
    if (stopStream) {
        try {
            co_await controller->stopVideoStreaming();
        } catch (...) {
            ZvLog::swallowed(lcPlayer(), "stopping the camera stream", std::current_exception());
        }
    }
    try {
        co_await controller->dispose();
    } catch (...) {
        ZvLog::swallowed(lcPlayer(), "disposing the camera", std::current_exception());
    }
    // Deleted from the event loop, so that code of the controller still on the call stack can
    // finish first.
    controller.release()->deleteLater();
}
} // namespace

void CameraController::release(std::unique_ptr<CameraController> controller, bool stopStream)
{
    if (!controller)
        return;
    // A parent would delete the controller as its child while the unique_ptr owns it too.
    controller->setParent(nullptr);
    zvStart(releaseOwned(std::move(controller), stopStream), lcPlayer(), "releasing the camera");
}

} // namespace RtmpStreaming

#include "cameracontroller.moc"
