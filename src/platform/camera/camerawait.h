#pragma once

#include "core/async/zvrace.h"
#include "core/async/zvtimer.h"

#include <QCamera>
#include <QCoroTask>
#include <QImageCapture>
#include <QList>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>

// The camera's waits. Each ends with whichever comes first: what it waits for, an error the camera
// (or its capture) reports, either of them going (the camera was closed), or its time limit. Failures
// are raised as std::runtime_error with a text that may be shown. `Camera` and `Capture` are Qt's
// QCamera and QImageCapture, or stand-ins with the same signals.
namespace CameraWait {

inline const QString photoFailed = QStringLiteral("The photo could not be taken.");
inline const QString startFailed = QStringLiteral("The camera could not be started.");
inline const QString closed = QStringLiteral("The camera was closed.");

// One wait: the first outcome settles it; its connections and its time limit go with it.
class Race
{
public:
    struct Outcome
    {
        bool ok = false;
        QString text; // the value, or the failure's text
    };
    // Settles the wait; later calls find it settled.
    using Settle = std::function<void(Outcome)>;
    static Outcome failure(const QString &text, const QString &otherwise)
    {
        return {false, text.isEmpty() ? otherwise : text};
    }

    Race();
    ~Race();
    Race(const Race &) = delete;
    Race &operator=(const Race &) = delete;

    Settle settle() const;
    template<typename Sender, typename Signal, typename Functor>
    void on(Sender *sender, Signal signal, Functor functor)
    {
        m_connections << QObject::connect(sender, signal, std::move(functor));
    }
    // `object` going ends the wait: the camera was closed.
    void endsWhenGone(QObject *object);
    void limit(const ZvTimerFactory &timers, std::chrono::milliseconds after, const QString &failure);
    // The value, or the failure raised.
    QCoro::Task<QString> outcome();

private:
    std::shared_ptr<ZvRace<Outcome>> m_race;
    QList<QMetaObject::Connection> m_connections;
    std::unique_ptr<ZvOneShotTimer> m_limit;
};

// The camera's errors end the wait with their text (`otherwise` when they have none).
template<typename Camera>
void endOnCameraTrouble(Race &race, Camera *camera, const QString &otherwise)
{
    const Race::Settle settle = race.settle();
    race.on(camera, &Camera::errorOccurred, [settle, otherwise](QCamera::Error, const QString &text) {
        settle(Race::failure(text, otherwise));
    });
    race.endsWhenGone(camera);
}

// Runs `shutter` and waits for the photo it takes; answers the file's path.
template<typename Capture, typename Camera>
QCoro::Task<QString> photo(Capture *capture, Camera *camera, std::function<void()> shutter,
                           std::chrono::milliseconds limit, ZvTimerFactory timers)
{
    Race race;
    const Race::Settle settle = race.settle();
    race.on(capture, &Capture::imageSaved, [settle](int, const QString &file) { settle({true, file}); });
    race.on(capture, &Capture::errorOccurred, [settle](int, QImageCapture::Error, const QString &text) {
        settle(Race::failure(text, photoFailed));
    });
    race.endsWhenGone(capture);
    if (camera)
        endOnCameraTrouble(race, camera, photoFailed);
    race.limit(timers, limit, photoFailed);
    // A refusal may come at once, inside the call.
    shutter();
    co_return co_await race.outcome();
}

// Waits for `camera` to start running (the caller has seen it neither running nor failed).
template<typename Camera>
QCoro::Task<> active(Camera *camera, std::chrono::milliseconds limit, ZvTimerFactory timers)
{
    Race race;
    const Race::Settle settle = race.settle();
    race.on(camera, &Camera::activeChanged, [settle](bool active) {
        if (active)
            settle({true, QString()});
    });
    endOnCameraTrouble(race, camera, startFailed);
    race.limit(timers, limit, startFailed);
    co_await race.outcome();
}

} // namespace CameraWait
