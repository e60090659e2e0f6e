#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

// Asks for the camera and the microphone before the publisher opens a camera. A platform layer: the
// host or a test registers one under its key; the desktop asks nobody, so without one both are
// granted.
class CapturePermissions : public QObject
{
    Q_OBJECT

public:
    enum class Kind {
        Camera,
        Microphone
    };

    using QObject::QObject;

    static constexpr const char *registryKey = "capturePermissions";
    static inline const QString layerKey = QString::fromLatin1(registryKey);

    virtual QCoro::Task<bool> request(Kind kind) = 0;

    // Through the registered layer, if any.
    static QCoro::Task<bool> ask(Kind kind);
};
