/*
 * Opens the camera, publishes its stream and keeps the page's properties in step. open() stores
 * the arguments and starts boot(), which hands over a controller once permissions, camera choice
 * and bitrates are settled; until then the buttons stay disabled. toggleStream() then leads to
 * start() or stopStreaming(), and a repeating timer calls pullStats() while the stream runs. The
 * work is done in coroutines on one object, so each takes a LateGuard and checks it after waiting,
 * before touching members. Failures are kept as exceptions and turned into text when read.
 */
#include "golivescreenmodel.h"

#include "core/app/appcontext.h"
#include "core/async/lateguard.h"
#include "core/async/zvstart.h"
#include "core/channels/methodchannel.h"
#include "core/diag/zvlog.h"
#include "core/errors/zverror.h"
#include "core/net/apiclient.h"
#include "core/net/apiexception.h"
#include "core/text/s.h"
#include "design/views/zvfriendlynetworkerror.h"
#include "platform/rtmpstreaming/capturepermissions.h"
#include "session/authservice.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

using namespace RtmpStreaming;

namespace {
// What start-up can fail with on its own account.
struct GoLiveRefusal : std::exception
{
    // The two kinds stay apart because describe() shows a different text for each.
    enum Kind {
        Permissions,
        NoCamera
    } kind;
    explicit GoLiveRefusal(Kind kind)
        : kind(kind)
    {
    }
    // The page does not show this text: describe() picks a translated one by kind.
    const char *what() const noexcept override
    {
        return kind == Permissions ? "Camera and microphone permissions are required."
                                   : "No camera available on this device.";
    }
};

// The page went while start-up awaited.
struct ScreenClosed
{
};

// Keeps "not given" apart from zero: a missing or null value gives none, while a given 0 stays 0
// and is sent on as a category.
std::optional<qint64> optionalInteger(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toLongLong();
}
} // namespace

// Passes empty functions to the other constructor, which fills in the real camera, and sets
// m_publish itself afterwards, since that needs the sign-in service built here.
GoLiveScreenModel::GoLiveScreenModel(QObject *parent)
    : GoLiveScreenModel({}, {}, zvQtTimerFactory(), parent)
{
    m_auth = std::make_unique<AuthService>(zvApp().client());
    // The token source is taken once, here, so m_auth has to be created first; the CreatorService
    // is made anew for each publish.
    m_publish = [tokens = m_auth->tokenSource()](std::optional<qint64> categoryId, QString description,
                                                 std::optional<bool> mature18, QString title) {
        CreatorService service(zvApp().client(), tokens);
        return service.createPublishSession(categoryId, std::move(description), mature18, std::move(title));
    };
}

// An empty makeController is replaced by one that builds a real CameraController. An empty publish
// is stored as it is and must be set before start() runs.
GoLiveScreenModel::GoLiveScreenModel(Publish publish, MakeController makeController, ZvTimerFactory timers,
                                     QObject *parent)
    : QObject(parent)
    , m_publish(std::move(publish))
    , m_makeController(makeController ? std::move(makeController)
                                      : MakeController([] { return std::make_unique<CameraController>(); }))
    , m_timers(std::move(timers))
{
    // A failure's text follows a language switch.
    connect(&zvApp().texts(), &S::languageChanged, this, &GoLiveScreenModel::changed);
}

GoLiveScreenModel::~GoLiveScreenModel()
{
    // The timer goes first so that no tick starts pullStats() on a dying object. The controller is
    // then disconnected, because it outlives this call inside release() and could otherwise still
    // signal here.
    m_statsTimer.reset();
    if (m_controller)
        disconnect(m_controller.get(), nullptr, this, nullptr);
    CameraController::release(std::move(m_controller), m_streaming);
}

// The arguments go in before boot() so that the fields are already filled while the camera is
// opening.
void GoLiveScreenModel::open(const QVariantMap &arguments)
{
    setArguments(arguments);
    zvStart(boot(), lcPlayer(), "opening go live");
}

void GoLiveScreenModel::setArguments(const QVariantMap &arguments)
{
    m_title = arguments.value(QStringLiteral("title")).toString();
    m_description = arguments.value(QStringLiteral("description")).toString();
    m_categoryId = optionalInteger(arguments.value(QStringLiteral("categoryId")));
    const QVariant mature = arguments.value(QStringLiteral("mature18"));
    // Three cases are kept apart. With no "mature18" the switch shows off but start() sends
    // nothing; with false it shows off and false is sent; with true it shows on and true is sent.
    m_mature18Given = mature.isValid() && !mature.isNull() ? std::optional<bool>(mature.toBool()) : std::nullopt;
    m_mature18 = m_mature18Given.value_or(false);
    // New arguments cancel an earlier choice by the user, so the given value counts again.
    m_mature18Touched = false;
    Q_EMIT changed();
}

void GoLiveScreenModel::setTitleText(const QString &text)
{
    if (text == m_title)
        return;
    m_title = text;
    Q_EMIT changed();
}

void GoLiveScreenModel::setDescriptionText(const QString &text)
{
    if (text == m_description)
        return;
    m_description = text;
    Q_EMIT changed();
}

void GoLiveScreenModel::setMature18(bool on)
{
    // Set before the comparison, so choosing the value already shown still counts as a choice and
    // is sent by start().
    m_mature18Touched = true;
    if (on == m_mature18)
        return;
    m_mature18 = on;
    Q_EMIT changed();
}

// Brings the camera up in fixed steps and gives it to the page only when all have succeeded. Any
// failure, including the page closing, ends in the one catch block, which releases a half-opened
// camera.
QCoro::Task<> GoLiveScreenModel::boot()
{
    const LateGuard guard(this);
    m_booting = true;
    m_failure = nullptr;
    Q_EMIT changed();
    // Held locally until set-up is complete, so hasController() stays false and no button can
    // reach a camera that is still initializing.
    std::unique_ptr<CameraController> controller;
    // Throws rather than returns, so that a page closed midway takes the same clean-up path as a
    // real failure.
    const auto stillShown = [&guard] {
        if (!guard)
            throw ScreenClosed{};
    };
    try {
        const bool camera = co_await CapturePermissions::ask(CapturePermissions::Kind::Camera);
        stillShown();
        // Asked even when the camera was refused; the two answers are judged together below.
        const bool microphone = co_await CapturePermissions::ask(CapturePermissions::Kind::Microphone);
        stillShown();
        if (!camera || !microphone)
            throw GoLiveRefusal(GoLiveRefusal::Permissions);
        QList<CameraDescription> cameras = co_await availableCameras();
        stillShown();
        if (cameras.isEmpty())
            throw GoLiveRefusal(GoLiveRefusal::NoCamera);
        const auto front = std::find_if(cameras.cbegin(), cameras.cend(), [](const CameraDescription &c) {
            return c.lensDirection == CameraLensDirection::front;
        });
        // A front camera is preferred, else the first in the list, which the check above has shown
        // not to be empty.
        const CameraDescription chosen = front != cameras.cend() ? *front : cameras.first();

        controller = m_makeController();
        QCoro::Task<> initializing = controller->initialize(chosen);
        co_await std::move(initializing);
        stillShown();
        co_await controller->prepareForVideoStreaming();
        stillShown();
        co_await controller->setAudioSettings(audioBitrate);
        stillShown();
        co_await controller->setVideoSettings(videoBitrate);
        stillShown();

        // The index must be taken before the list is moved away on the next line. indexOf() gives
        // -1 when nothing matches, which is raised to 0 so that switchCamera() counts from a valid
        // place.
        m_cameraIndex = std::max(0, int(cameras.indexOf(chosen)));
        m_cameras = std::move(cameras);
        // From here to the signal nothing is awaited, so the page sees camera, list and booting
        // flag change together.
        m_controller = std::move(controller);
        connect(m_controller.get(), &CameraController::valueChanged, this, &GoLiveScreenModel::changed);
        m_booting = false;
        Q_EMIT changed();
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        // Done before the guard check, so the camera is let go even when the page is gone. The
        // pointer is still null if the failure came before the controller was made.
        CameraController::release(std::move(controller));
        if (!guard)
            co_return;
        m_booting = false;
        m_failure = failure;
        Q_EMIT changed();
    }
}

// A running stream is stopped; otherwise a start begins unless one is already under way, so
// repeated presses during a start do nothing.
void GoLiveScreenModel::toggleStream()
{
    if (!m_controller)
        return;
    if (m_streaming) {
        zvStart(stopStreaming(), lcPlayer(), "stopping the own stream");
        return;
    }
    if (!m_busy)
        zvStart(start(), lcPlayer(), "starting the own stream");
}

// Checks that the publisher can take a stream, gets a publishing session, then streams to its
// address. The conditions of toggleStream() are tested again because this method can be called
// directly.
QCoro::Task<> GoLiveScreenModel::start()
{
    if (!m_controller || m_streaming || m_busy)
        co_return;
    const LateGuard guard(this);
    // Set before the first wait, so a second call made meanwhile returns at the check above.
    m_busy = true;
    m_failure = nullptr;
    Q_EMIT changed();
    const QString trimmedTitle = m_title.trimmed();
    // A title of spaces only counts as empty: "  " becomes "Live Stream", while " Chess " is sent
    // as "Chess".
    const QString title = trimmedTitle.isEmpty() ? QStringLiteral("Live Stream") : trimmedTitle;
    const QString description = m_description.trimmed();
    // Untouched, the flag says what the service said, or nothing when it said nothing.
    const std::optional<bool> mature = m_mature18Touched ? std::optional<bool>(m_mature18) : m_mature18Given;
    try {
        // A publishing address is asked for only when the publisher could take the stream: one handed
        // out for a start that fails here would be left behind at the service.
        m_controller->checkCanStartVideoStreaming();
        QCoro::Task<PublishSession> publishing = m_publish(m_categoryId, description, mature, title);
        const PublishSession session = co_await std::move(publishing);
        if (!guard)
            co_return;
        CameraController *controller = m_controller.get();
        QCoro::Task<> starting = controller->startVideoStreaming(session.publishUrl, videoBitrate);
        co_await std::move(starting);
        if (!guard)
            co_return;
        // Created only once the stream has started. Until the first reading arrives the status
        // stays at Connected.
        m_statsTimer = std::make_unique<ZvRepeatingTimer>(m_timers, statsPeriod, [this] {
            zvStart(pullStats(), lcPlayer(), "reading the stream's statistics");
        });
        m_streaming = true;
        m_busy = false;
        m_status = Status::Connected;
        Q_EMIT changed();
    } catch (...) {
        if (!guard)
            co_return;
        // Timer and streaming flag are set only after both waits succeed, so a failed start has
        // just the busy flag to take back.
        m_busy = false;
        m_failure = std::current_exception();
        Q_EMIT changed();
    }
}

// Ends the stream and returns the page to its idle state. A failure of the camera's stop call is
// logged and the page still shows the stream as stopped, so the user can start again.
QCoro::Task<> GoLiveScreenModel::stopStreaming()
{
    if (!m_controller)
        co_return;
    const LateGuard guard(this);
    if (m_streaming) {
        try {
            co_await m_controller->stopVideoStreaming();
        } catch (...) {
            ZvLog::swallowed(lcPlayer(), "stopping the camera stream");
        }
        // Needed after success and failure alike, since the page may have closed during the wait.
        if (!guard)
            co_return;
    }
    m_statsTimer.reset();
    m_streaming = false;
    m_status = Status::None;
    Q_EMIT changed();
}

// Reads the publisher's figures once and shows them. A failed reading is logged and leaves the
// previous figures and status in place; the stream itself is not touched.
QCoro::Task<> GoLiveScreenModel::pullStats()
{
    if (!m_controller || !m_streaming)
        co_return;
    const LateGuard guard(this);
    try {
        const StreamStatistics stats = co_await m_controller->getStreamStatistics();
        if (!guard)
            co_return;
        // Bits become rounded kilobits: 1843200 gives 1843. A missing figure is shown as 0.
        m_kbps = std::llround(double(stats.bitrate.value_or(0)) / 1000.0);
        m_width = stats.width.value_or(0);
        m_height = stats.height.value_or(0);
        m_fps = stats.fps.value_or(0);
        m_status = Status::Stats;
        Q_EMIT changed();
    } catch (...) {
        ZvLog::swallowed(lcPlayer(), "reading the stream's statistics");
    }
}

// The call is taken by value so that it lives in this coroutine while being awaited. The guard is
// checked before `apply`, because the functions passed in write to this object's members.
QCoro::Task<> GoLiveScreenModel::applyWhenTaken(QCoro::Task<> call, const char *what, std::function<void()> apply)
{
    const LateGuard guard(this);
    try {
        co_await std::move(call);
    } catch (...) {
        ZvLog::swallowed(lcPlayer(), what);
        co_return;
    }
    if (!guard)
        co_return;
    apply();
    Q_EMIT changed();
}

void GoLiveScreenModel::toggleFlash()
{
    if (!m_controller)
        return;
    // The wanted state is fixed at the press and stored on success, so the flag shows what was
    // actually asked for.
    const bool on = !m_flashOn;
    QCoro::Task<> call = m_controller->switchFlashLight(on);
    applyWhenTaken(std::move(call), "switching the flash", [this, on] { m_flashOn = on; });
}

// Works only during a stream, as micButtonEnabled() also says. The flag flips after success: muted
// asks for audio on, and m_micMuted then becomes false.
void GoLiveScreenModel::toggleMic()
{
    if (!m_controller || !m_streaming)
        return;
    // Audio goes on when muted and off when not.
    const bool audioOn = m_micMuted;
    QCoro::Task<> call = m_controller->switchAudio(audioOn);
    applyWhenTaken(std::move(call), "switching the microphone", [this, audioOn] { m_micMuted = !audioOn; });
}

void GoLiveScreenModel::switchCamera()
{
    if (!m_controller || m_cameras.size() < 2)
        return;
    // Wraps to the start of the list: with two cameras, index 1 gives 2 % 2 = 0. A camera without
    // a name is passed on as an empty string.
    const int next = int((m_cameraIndex + 1) % m_cameras.size());
    QCoro::Task<> call = m_controller->switchCamera(m_cameras.at(next).name.value_or(QString()));
    applyWhenTaken(std::move(call), "switching the camera", [this, next] { m_cameraIndex = next; });
}

// Throws the stored exception again so that its type can choose the text. Types without a handler
// of their own fall through to the network error text at the end.
QString GoLiveScreenModel::describe(std::exception_ptr failure)
{
    // Tested first because rethrowing a null exception pointer is undefined.
    if (!failure)
        return {};
    try {
        std::rethrow_exception(failure);
    } catch (const GoLiveRefusal &e) {
        return e.kind == GoLiveRefusal::Permissions ? S::capturePermissionsRequired() : S::cameraUnavailable();
    } catch (const CameraException &e) {
        if (e.code() == QLatin1String(CameraException::unsupportedProtocol))
            return S::noCameraPublishing();
        // Other camera errors read as "code, description", with the word null standing in when
        // there is no description.
        return e.code() + QStringLiteral(", ") + e.description().value_or(QStringLiteral("null"));
    } catch (const ChannelException &e) {
        // Nobody answers the publisher's channel: the desktop has none.
        if (e.kind() == ChannelException::Kind::MissingHandler)
            return S::noCameraPublishing();
        return e.message();
    } catch (const std::invalid_argument &e) {
        return ZvError::fromException(e).shownText();
    } catch (...) {
    }
    return zvFriendlyNetworkError(failure, zvApp().texts());
}

// Worked out at each read rather than stored, so a changed language shows up as soon as the
// properties are read again.
QString GoLiveScreenModel::error() const
{
    return describe(m_failure);
}

QString GoLiveScreenModel::status() const
{
    switch (m_status) {
    case Status::None:
        break;
    case Status::Connected:
        return S::publisherConnected();
    case Status::Stats:
        return S::streamStats(m_kbps, m_width, m_height, m_fps);
    }
    return {};
}

// A failure takes precedence. With none, the text says the camera is off, which also holds while
// it is still opening.
QString GoLiveScreenModel::previewText() const
{
    const QString failure = error();
    return failure.isEmpty() ? S::cameraOff() : failure;
}

int GoLiveScreenModel::previewTurns() const
{
    // The namespace is spelled out because this method's own name would otherwise hide the free
    // function. Without a camera there is nothing to turn.
    return m_controller ? RtmpStreaming::previewTurns(m_controller->value()) : 0;
}
