#pragma once

#include "core/async/zvtimer.h"

#include <QCoroTask>
#include <QString>
#include <chrono>
#include <functional>

class QCamera;
class QImageCapture;

// The camera's waits. Each ends with whichever comes first: what it waits for, an error the camera
// (or its capture) reports, either of them going (the camera was closed), or its time limit. Failures
// are raised as std::runtime_error with a text that may be shown.
namespace CameraWait {

// Runs `shutter` and waits for the photo it takes; answers the file's path.
QCoro::Task<QString> photo(QImageCapture *capture, QCamera *camera, std::function<void()> shutter,
                           std::chrono::milliseconds limit, ZvTimerFactory timers);
// Waits for `camera` to start running (the caller has seen it neither running nor failed).
QCoro::Task<> active(QCamera *camera, std::chrono::milliseconds limit, ZvTimerFactory timers);

inline const QString photoFailed = QStringLiteral("The photo could not be taken.");
inline const QString startFailed = QStringLiteral("The camera could not be started.");
inline const QString closed = QStringLiteral("The camera was closed.");

} // namespace CameraWait
