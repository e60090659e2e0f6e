#pragma once

#include "storybackend.h"
#include "core/async/zvstart.h"
#include "core/errors/zverror.h"
#include "platform/camera/storycamera.h"
#include "platform/picker/imagepicker.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QUrl>
#include <functional>

class RequestCanceller;

// Posting a photo story: the camera (where the machine has one) or a picture from the files, the
// review, and the upload with its progress. Stories made here are always photos.
class StoryComposeState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(bool cameraReady READ cameraReady NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool uploading READ uploading NOTIFY changed)
    // 0 .. 1 while uploading.
    Q_PROPERTY(double uploadProgress READ uploadProgress NOTIFY changed)
    // Why the camera is not shown; "" when it is (or is starting).
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(ErrorKind errorKind READ errorKind NOTIFY changed)
    // The failure behind an `error` of kind Other, for the friendly text the screen shows.
    Q_PROPERTY(ZvError failure READ failure NOTIFY changed)
    Q_PROPERTY(bool reviewing READ reviewing NOTIFY changed)
    Q_PROPERTY(QUrl draftUrl READ draftUrl NOTIFY changed)
    Q_PROPERTY(int cameraCount READ cameraCount NOTIFY changed)
    Q_PROPERTY(StoryCamera *camera READ camera CONSTANT)
    Q_PROPERTY(ImagePicker *picker READ picker CONSTANT)

public:
    // What `error` says, so that the screen can put it in the user's language.
    enum class ErrorKind {
        None,
        PermissionDenied,
        NoCamera,
        Other
    };
    Q_ENUM(ErrorKind)

    // Turns the chosen picture into the file that goes up; none when it is not a picture.
    using Prepare = std::function<std::optional<QString>(const QString &path)>;

    explicit StoryComposeState(QObject *parent = nullptr);
    StoryComposeState(StoryBackend backend, StoryCamera *camera, ImagePicker *picker, Prepare prepare,
                      QObject *parent = nullptr);
    ~StoryComposeState() override;

    bool cameraReady() const { return m_cameraReady; }
    bool busy() const { return m_busy; }
    bool uploading() const { return m_uploading; }
    double uploadProgress() const { return m_progress; }
    QString error() const { return m_error; }
    ErrorKind errorKind() const { return m_errorKind; }
    ZvError failure() const { return m_failure; }
    bool reviewing() const { return !m_draftPath.isEmpty(); }
    QString draftPath() const { return m_draftPath; }
    QUrl draftUrl() const { return m_draftPath.isEmpty() ? QUrl() : QUrl::fromLocalFile(m_draftPath); }
    int cameraCount() const { return int(m_cameras.size()); }
    int cameraIndex() const { return m_cameraIndex; }
    StoryCamera *camera() const { return m_camera; }
    ImagePicker *picker() const { return m_picker; }

    void classBegin() override { }
    void componentComplete() override { start(); }
    void start();

    QCoro::Task<> bootCamera();
    Q_INVOKABLE void retry() { zvStart(bootCamera(), lcDiscovery(), "starting the story camera again"); }
    Q_INVOKABLE void flipCamera();
    Q_INVOKABLE void capture();
    Q_INVOKABLE void fromGallery();
    Q_INVOKABLE void retake();
    Q_INVOKABLE void publish();
    QCoro::Task<> publishAndWait();
    // Stops an upload under way; the photo stays under review.
    Q_INVOKABLE void cancelUpload();
    // The close button in camera mode.
    Q_INVOKABLE void close();
    // The app's lifecycle.
    Q_INVOKABLE void appInactive();
    Q_INVOKABLE void appResumed();

Q_SIGNALS:
    void changed();
    void snack(const QString &text, const ZvError &failure);
    // `posted`: a story went up.
    void closeRequested(bool posted);

private:
    QCoro::Task<> openCamera(int index);
    QCoro::Task<> flipAndWait();
    QCoro::Task<> captureAndWait();
    QCoro::Task<> galleryAndWait();

    StoryBackend m_backend;
    StoryCamera *m_camera;
    ImagePicker *m_picker;
    Prepare m_prepare;
    QList<CameraDescription> m_cameras;
    int m_cameraIndex = 0;
    bool m_cameraReady = false;
    bool m_busy = false;
    bool m_uploading = false;
    double m_progress = 0;
    QString m_error;
    ErrorKind m_errorKind = ErrorKind::None;
    ZvError m_failure;
    QString m_draftPath;
    bool m_openedOnce = false;
    bool m_releasedForPause = false;
    bool m_started = false;
    QPointer<RequestCanceller> m_canceller;
};
