#include "camerawait.h"

#include "core/async/zvrace.h"

#include <QCamera>
#include <QImageCapture>
#include <QList>
#include <stdexcept>

namespace {

// A file, or the failure's text.
struct Outcome
{
    bool ok = false;
    QString text;
};
using Race = ZvRace<Outcome>;

Outcome failure(const QString &text, const QString &otherwise)
{
    return {false, text.isEmpty() ? otherwise : text};
}

// The wait's connections, cut when it ends.
class Listening
{
public:
    explicit Listening(std::shared_ptr<Race> race)
        : m_race(std::move(race))
    {
    }
    ~Listening()
    {
        for (const QMetaObject::Connection &connection : std::as_const(m_connections))
            QObject::disconnect(connection);
    }
    Listening(const Listening &) = delete;
    Listening &operator=(const Listening &) = delete;

    // The camera's errors end the wait with their text (`otherwise` when it has none); its going, as
    // closed.
    void camera(QCamera *camera, const QString &otherwise)
    {
        if (!camera)
            return;
        m_connections << QObject::connect(camera, &QCamera::errorOccurred,
                                          [race = m_race, otherwise](QCamera::Error, const QString &text) {
                                              race->settle(failure(text, otherwise));
                                          });
        goes(camera);
    }
    void goes(QObject *object)
    {
        m_connections << QObject::connect(object, &QObject::destroyed,
                                          [race = m_race] { race->settle({false, CameraWait::closed}); });
    }
    template<typename Sender, typename Signal, typename Functor>
    void on(Sender *sender, Signal signal, Functor functor)
    {
        m_connections << QObject::connect(sender, signal, std::move(functor));
    }
    std::unique_ptr<ZvOneShotTimer> limit(const ZvTimerFactory &timers, std::chrono::milliseconds after, const QString &text)
    {
        return timers(after, [race = m_race, text] { race->settle({false, text}); });
    }

private:
    std::shared_ptr<Race> m_race;
    QList<QMetaObject::Connection> m_connections;
};

QString settledOrThrow(const Outcome &outcome)
{
    if (!outcome.ok)
        throw std::runtime_error(outcome.text.toStdString());
    return outcome.text;
}

} // namespace

namespace CameraWait {

QCoro::Task<QString> photo(QImageCapture *capture, QCamera *camera, std::function<void()> shutter,
                           std::chrono::milliseconds limit, ZvTimerFactory timers)
{
    auto race = std::make_shared<Race>();
    Listening listening(race);
    listening.on(capture, &QImageCapture::imageSaved, [race](int, const QString &file) { race->settle({true, file}); });
    listening.on(capture, &QImageCapture::errorOccurred, [race](int, QImageCapture::Error, const QString &text) {
        race->settle(failure(text, photoFailed));
    });
    listening.goes(capture);
    listening.camera(camera, photoFailed);
    const auto timer = listening.limit(timers, limit, photoFailed);
    // A refusal may come at once, inside the call.
    shutter();
    co_return settledOrThrow(co_await Race::settled(race));
}

QCoro::Task<> active(QCamera *camera, std::chrono::milliseconds limit, ZvTimerFactory timers)
{
    auto race = std::make_shared<Race>();
    Listening listening(race);
    listening.on(camera, &QCamera::activeChanged, [race](bool active) {
        if (active)
            race->settle({true, QString()});
    });
    listening.camera(camera, startFailed);
    const auto timer = listening.limit(timers, limit, startFailed);
    settledOrThrow(co_await Race::settled(race));
}

} // namespace CameraWait
