/*
 * Takes a photo story from picture to upload, each longer step being a coroutine started by a
 * plain method. A capture or a picked file sets m_draftPath, and a non-empty path alone means
 * review; retake clears it, and publishAndWait prepares and uploads it. m_busy blocks flipping and
 * capturing, while m_uploading blocks picking and retaking as well. The object can go while a step
 * waits, so a LateGuard is checked after the wait, before members are touched.
 */
#include "storycomposestate.h"

#include "core/diag/zvlog.h"
#include "core/storage/uploadfile.h"
#include "storyevents.h"
#include "storyimage.h"
#include "core/async/lateguard.h"
#include "core/net/apiclient.h"
#include "core/registry/providers.h"
#include "platform/camera/qtstorycamera.h"

StoryComposeState::StoryComposeState(QObject *parent)
    : StoryComposeState(StoryBackend::live(), new QtStoryCamera, new DialogImagePicker, &StoryImage::prepare, parent)
{
}

StoryComposeState::StoryComposeState(StoryBackend backend, StoryCamera *camera, ImagePicker *picker, Prepare prepare,
                                     QObject *parent)
    : QObject(parent)
    , m_backend(std::move(backend))
    , m_camera(camera)
    , m_picker(picker)
    , m_prepare(std::move(prepare))
{
    // The parent owns both from here on. Children are deleted by the QObject destructor, after the
    // body of this class's destructor, which can therefore still release the camera.
    m_camera->setParent(this);
    m_picker->setParent(this);
}

StoryComposeState::~StoryComposeState()
{
    if (m_canceller)
        m_canceller->cancel();
    m_camera->release();
    // A capture of ours not sent goes with the page (a picture of the user's own stays).
    UploadFile::discard(m_draftPath);
}

void StoryComposeState::start()
{
    if (m_started)
        return;
    // Set once and not cleared: later starts, from retry, retake or appResumed, call bootCamera
    // directly.
    m_started = true;
    zvStart(bootCamera(), lcDiscovery(), "starting the story camera");
}

QCoro::Task<> StoryComposeState::bootCamera()
{
    const LateGuard guard(this);
    m_error.clear();
    m_errorKind = ErrorKind::None;
    m_cameraReady = false;
    Q_EMIT changed();
    try {
        const bool granted = co_await m_camera->requestPermission();
        if (!guard)
            co_return;
        if (!granted) {
            m_error = QStringLiteral("Camera permission is required to post a story.");
            m_errorKind = ErrorKind::PermissionDenied;
            Q_EMIT changed();
            co_return;
        }
        m_cameras = m_camera->cameras();
        if (m_cameras.isEmpty()) {
            m_error = QStringLiteral("No camera available on this device.");
            m_errorKind = ErrorKind::NoCamera;
            Q_EMIT changed();
            co_return;
        }
        // The first camera stands unless one faces back: front, back, back picks index 1, and a
        // lone front camera picks 0.
        int chosen = 0;
        for (int i = 0; i < m_cameras.size(); ++i) {
            if (m_cameras[i].facesBack) {
                chosen = i;
                break;
            }
        }
        co_await openCamera(chosen);
    } catch (...) {
        if (!guard)
            co_return;
        m_error = storyFailureText(std::current_exception());
        m_failure = ZvError::fromCurrentException();
        m_errorKind = ErrorKind::Other;
        Q_EMIT changed();
    }
}

QCoro::Task<> StoryComposeState::openCamera(int index)
{
    const LateGuard guard(this);
    // Boots and flips both come here with a camera possibly still held, so it is released before
    // the next one opens.
    m_camera->release();
    m_cameraIndex = index;
    m_openedOnce = true;
    co_await m_camera->open(index);
    // A closed screen released its camera as it went.
    if (!guard)
        co_return;
    m_cameraReady = true;
    Q_EMIT changed();
}

void StoryComposeState::flipCamera()
{
    if (m_cameras.size() < 2 || m_busy || reviewing() || m_uploading)
        return;
    zvStart(flipAndWait(), lcDiscovery(), "flipping the story camera");
}

QCoro::Task<> StoryComposeState::flipAndWait()
{
    const LateGuard guard(this);
    m_busy = true;
    m_cameraReady = false;
    Q_EMIT changed();
    try {
        // Steps through the list and wraps: with two cameras, index 1 leads to (1 + 1) % 2 = 0.
        co_await openCamera((m_cameraIndex + 1) % int(m_cameras.size()));
    } catch (...) {
        // The spinner stays; Flip and Gallery still work.
        ZvLog::swallowed(lcDiscovery(), "the other camera did not open");
    }
    if (!guard)
        co_return;
    m_busy = false;
    Q_EMIT changed();
}

void StoryComposeState::capture()
{
    if (!m_camera->isOpen() || !m_cameraReady || m_uploading || m_busy)
        return;
    zvStart(captureAndWait(), lcDiscovery(), "taking a story picture");
}

QCoro::Task<> StoryComposeState::captureAndWait()
{
    const LateGuard guard(this);
    m_busy = true;
    Q_EMIT changed();
    try {
        const QString path = co_await m_camera->capture();
        if (!guard) {
            // With the page gone, no m_draftPath will hold this file, so it is removed here.
            UploadFile::discard(path);
            co_return;
        }
        UploadFile::discard(m_draftPath);
        m_draftPath = path;
    } catch (...) {
        if (!guard)
            co_return;
        Q_EMIT snack(storyFailureText(std::current_exception()), ZvError::fromCurrentException());
    }
    m_busy = false;
    Q_EMIT changed();
}

void StoryComposeState::fromGallery()
{
    if (m_uploading)
        return;
    zvStart(galleryAndWait(), lcDiscovery(), "picking a story picture");
}

QCoro::Task<> StoryComposeState::galleryAndWait()
{
    const LateGuard guard(this);
    const std::optional<QString> path = co_await m_picker->pickImage();
    // No path means no picture was chosen. A pick that returns during an upload is dropped, as it
    // would replace the draft being sent.
    if (!guard || !path || m_uploading)
        co_return;
    UploadFile::discard(m_draftPath);
    m_draftPath = *path;
    Q_EMIT changed();
}

void StoryComposeState::retake()
{
    if (m_uploading)
        return;
    UploadFile::discard(m_draftPath);
    m_draftPath.clear();
    Q_EMIT changed();
    // The camera may never have opened, as when a gallery picture was chosen after a failed boot.
    if (!m_camera->isOpen() || !m_cameraReady)
        zvStart(bootCamera(), lcDiscovery(), "starting the story camera again");
}

void StoryComposeState::publish()
{
    zvStart(publishAndWait(), lcDiscovery(), "publishing a story");
}

QCoro::Task<> StoryComposeState::publishAndWait()
{
    // Checked here because the coroutine is public too. Nothing is awaited before m_uploading is
    // set, so a second call finds it true.
    if (!reviewing() || m_uploading)
        co_return;
    const LateGuard guard(this);
    m_uploading = true;
    m_progress = 0;
    Q_EMIT changed();
    try {
        const std::optional<QString> prepared = m_prepare(m_draftPath);
        // Only pictures go up.
        if (!prepared)
            throw std::runtime_error("Upload failed");
        // What went up, or failed to, is removed when the upload ends.
        const UploadFile::Held sent(*prepared);
        auto *canceller = new RequestCanceller(this);
        m_canceller = canceller;
        connect(canceller, &RequestCanceller::uploadProgress, this, [this](qint64 sent, qint64 total) {
            // Without a positive total the last progress stands; 512 of 2048 bytes gives 0.25.
            if (total > 0) {
                m_progress = std::clamp(double(sent) / double(total), 0.0, 1.0);
                Q_EMIT changed();
            }
        });
        QString file = *prepared;
        co_await m_backend.upload(std::move(file), canceller);
        if (!guard)
            co_return;
        canceller->deleteLater();
        // m_uploading stays true after success, so no further publish, pick or retake starts
        // before the page goes.
        if (StoryEvents *events = Providers::get<StoryEvents>())
            Q_EMIT events->storyPosted();
        Q_EMIT closeRequested(true);
    } catch (...) {
        if (!guard)
            co_return;
        if (m_canceller)
            m_canceller->deleteLater();
        // The draft is kept, so the page returns to review and the user can publish again.
        m_uploading = false;
        m_progress = 0;
        Q_EMIT changed();
        Q_EMIT snack(storyFailureText(std::current_exception()), ZvError::fromCurrentException());
    }
}

void StoryComposeState::cancelUpload()
{
    if (m_uploading && m_canceller)
        m_canceller->cancel();
}

void StoryComposeState::close()
{
    m_camera->release();
    Q_EMIT closeRequested(false);
}

void StoryComposeState::appInactive()
{
    if (reviewing() || !m_openedOnce)
        return;
    if (m_camera->isOpen() && m_cameraReady) {
        m_camera->release();
        m_cameraReady = false;
        // Lets appResumed tell a camera given up here from one that was never ready.
        m_releasedForPause = true;
        Q_EMIT changed();
    }
}

void StoryComposeState::appResumed()
{
    if (reviewing() || !m_releasedForPause)
        return;
    m_releasedForPause = false;
    // A full boot asks for permission and lists the cameras anew, and so returns to the first back
    // camera even after a flip.
    zvStart(bootCamera(), lcDiscovery(), "starting the story camera on resuming");
}
