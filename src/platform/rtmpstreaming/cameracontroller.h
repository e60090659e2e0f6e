#pragma once

#include "core/channels/eventchannel.h"
#include "rtmprecords.h"

#include <QCoroTask>
#include <QObject>
#include <memory>
#include <optional>

namespace RtmpStreaming {

class CameraCreating;

// One camera of the publisher: opened by initialize, then streamed from, then disposed for good.
// Holds the camera's value and says when it is replaced; the publisher's events change it too.
// Callers await each call before the next.
class CameraController : public QObject
{
    Q_OBJECT

public:
    explicit CameraController(QObject *parent = nullptr, ChannelMessenger *messenger = &ChannelMessenger::instance());
    ~CameraController() override;

    const CameraValue &value() const { return m_value; }
    ResolutionPreset resolutionPreset() const { return ResolutionPreset::high; }
    bool enableAudio() const { return true; }
    bool enableAndroidOpenGL() const { return false; }
    std::optional<qint64> textureId() const { return m_textureId; }
    std::optional<qint64> eventId() const { return m_eventId; }
    bool isDisposed() const { return m_isDisposed; }
    // Open and not disposed.
    bool isOpen() const { return m_value.isInitialized && !m_isDisposed; }

    QCoro::Task<> initialize(CameraDescription camera);
    QCoro::Task<> prepareForVideoStreaming();
    QCoro::Task<> setAudioSettings(qint64 bitrate);
    QCoro::Task<> setVideoSettings(qint64 bitrate);
    // Raises what startVideoStreaming raises before it reaches the publisher: not open, a stream
    // already running, or a platform that does not publish over RTMP (this desktop).
    void checkCanStartVideoStreaming() const;
    QCoro::Task<> startVideoStreaming(QString url, qint64 bitrate);
    QCoro::Task<> stopVideoStreaming();
    QCoro::Task<StreamStatistics> getStreamStatistics();
    QCoro::Task<> switchFlashLight(bool on);
    QCoro::Task<> switchAudio(bool on);
    QCoro::Task<> switchCamera(QString cameraName);
    QCoro::Task<> dispose();

    // Disposes `controller` with nobody waiting (stopping its stream first when `stopStream`), and
    // deletes it once that is done; failures are let go.
    static void release(std::unique_ptr<CameraController> controller, bool stopStream = false);

Q_SIGNALS:
    void valueChanged();

protected:
    // Whether this platform publishes over RTMP: this desktop does not.
    virtual bool supportsRtmpPublishing() const { return false; }

private:
    void setValue(const CameraValue::Changes &changes);
    void onEvent(const QVariant &event);
    void requireOpen(const char *operation, bool period = false) const;
    // A running stream, or CameraException(code, "<operation> was called when no <what>.").
    void requireStream(const char *code, const char *operation, const char *what) const;
    // An on/off switch of a running stream: `operation` is the publisher's method, `code` the refusal's.
    QCoro::Task<> switchWhileStreaming(const char *operation, const char *code, bool on);
    QCoro::Task<QVariant> call(QString method, QVariant arguments = {});

    ChannelMessenger *m_messenger;
    CameraValue m_value;
    std::optional<qint64> m_textureId;
    std::optional<qint64> m_eventId;
    EventSubscription m_eventSubscription;
    std::shared_ptr<CameraCreating> m_creating;
    bool m_isDisposed = false;
};

} // namespace RtmpStreaming
