#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

// Asks for the camera and the microphone before the publisher opens a camera. A platform layer: the
// host or a test registers one under `layerKey`; the desktop asks nobody, so without one both are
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

    static inline const QString layerKey = QStringLiteral("capturePermissions");

    virtual QCoro::Task<bool> request(Kind kind) = 0;

    // Through the registered layer, if any.
    static QCoro::Task<bool> ask(Kind kind);
};
