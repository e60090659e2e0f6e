#pragma once

#include "core/async/zvrepeatingtimer.h"
#include "core/async/zvtimer.h"
#include "creator/creatorservice.h"
#include "platform/rtmpstreaming/cameracontroller.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QVariantMap>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class AuthService;

// The go-live page: the camera's preview, the stream's title, description and 18+ flag, and the
// start and stop of publishing it. A start asks the service for a publishing address only once the
// camera is open and the publisher could take the stream; this desktop has no publisher, which the
// page says in the user's language.
class GoLiveScreenModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString titleText READ titleText WRITE setTitleText NOTIFY changed)
    Q_PROPERTY(QString descriptionText READ descriptionText WRITE setDescriptionText NOTIFY changed)
    // Starts from the stream's own setting when known, else off.
    Q_PROPERTY(bool mature18 READ mature18 WRITE setMature18 NOTIFY changed)
    Q_PROPERTY(bool booting READ booting NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool streaming READ streaming NOTIFY changed)
    Q_PROPERTY(bool micMuted READ micMuted NOTIFY changed)
    Q_PROPERTY(bool flashOn READ flashOn NOTIFY changed)
    Q_PROPERTY(bool hasController READ hasController NOTIFY changed)
    // The last failure in the user's language; empty when none.
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(QString status READ status NOTIFY changed)
    // What the preview area says without a camera.
    Q_PROPERTY(QString previewText READ previewText NOTIFY changed)
    Q_PROPERTY(int previewTurns READ previewTurns NOTIFY changed)
    Q_PROPERTY(bool mainButtonEnabled READ mainButtonEnabled NOTIFY changed)
    Q_PROPERTY(bool cameraButtonsEnabled READ cameraButtonsEnabled NOTIFY changed)
    Q_PROPERTY(bool micButtonEnabled READ micButtonEnabled NOTIFY changed)

public:
    using Publish = std::function<QCoro::Task<PublishSession>(std::optional<qint64> categoryId, QString description,
                                                              std::optional<bool> mature18, QString title)>;
    using MakeController = std::function<std::unique_ptr<RtmpStreaming::CameraController>()>;

    static constexpr qint64 audioBitrate = 98304;
    static constexpr qint64 videoBitrate = 1843200;
    static constexpr std::chrono::milliseconds statsPeriod{5000};

    // Asks through a CreatorService of its own sign-in service on the app's client.
    explicit GoLiveScreenModel(QObject *parent = nullptr);
    GoLiveScreenModel(Publish publish, MakeController makeController, ZvTimerFactory timers, QObject *parent = nullptr);
    // Stops a running stream and lets the camera go, waiting for neither.
    ~GoLiveScreenModel() override;

    // The page's arguments ("title", "description", "categoryId", "mature18"); then the camera opens.
    Q_INVOKABLE void open(const QVariantMap &arguments);
    void setArguments(const QVariantMap &arguments);

    Q_INVOKABLE void toggleStream();
    Q_INVOKABLE void toggleFlash();
    Q_INVOKABLE void toggleMic();
    Q_INVOKABLE void switchCamera();

    QString titleText() const { return m_title; }
    void setTitleText(const QString &text);
    QString descriptionText() const { return m_description; }
    void setDescriptionText(const QString &text);
    bool mature18() const { return m_mature18; }
    void setMature18(bool on);
    bool booting() const { return m_booting; }
    bool busy() const { return m_busy; }
    bool streaming() const { return m_streaming; }
    bool micMuted() const { return m_micMuted; }
    bool flashOn() const { return m_flashOn; }
    bool hasController() const { return m_controller != nullptr; }
    QString error() const;
    QString status() const;
    QString previewText() const;
    int previewTurns() const;
    bool mainButtonEnabled() const { return hasController() && !m_busy; }
    bool cameraButtonsEnabled() const { return hasController(); }
    bool micButtonEnabled() const { return hasController() && m_streaming; }

    RtmpStreaming::CameraController *controller() const { return m_controller.get(); }
    int cameraIndex() const { return m_cameraIndex; }

    QCoro::Task<> boot();
    QCoro::Task<> start();
    QCoro::Task<> stopStreaming();
    QCoro::Task<> pullStats();

    // A failure as the page shows it, in the app's language.
    static QString describe(std::exception_ptr failure);

Q_SIGNALS:
    void changed();

private:
    enum class Status {
        None,
        Connected,
        Stats
    };

    // A camera button's call: `apply` runs once the publisher took it; a failure changes nothing.
    QCoro::Task<> applyWhenTaken(QCoro::Task<> call, const char *what, std::function<void()> apply);

    Publish m_publish;
    MakeController m_makeController;
    ZvTimerFactory m_timers;
    std::unique_ptr<AuthService> m_auth;

    QString m_title;
    QString m_description;
    std::optional<qint64> m_categoryId;
    bool m_mature18 = false;
    // The stream's own 18+ setting as the service gave it; none when it did not say.
    std::optional<bool> m_mature18Given;
    bool m_mature18Touched = false;

    std::unique_ptr<RtmpStreaming::CameraController> m_controller;
    QList<RtmpStreaming::CameraDescription> m_cameras;
    int m_cameraIndex = 0;
    std::unique_ptr<ZvRepeatingTimer> m_statsTimer;
    bool m_booting = true;
    bool m_busy = false;
    bool m_streaming = false;
    bool m_micMuted = false;
    bool m_flashOn = false;
    std::exception_ptr m_failure;
    Status m_status = Status::None;
    qint64 m_kbps = 0;
    qint64 m_width = 0;
    qint64 m_height = 0;
    qint64 m_fps = 0;
};
