#include "zvtimer.h"

#include <QPointer>
#include <QTimer>

namespace {

class QtOneShotTimer final : public ZvOneShotTimer
{
public:
    QtOneShotTimer(std::chrono::milliseconds delay, std::function<void()> fire)
        : m_timer(new QTimer)
    {
        m_timer->setSingleShot(true);
        QObject::connect(m_timer, &QTimer::timeout, m_timer, std::move(fire));
        m_timer->start(delay);
    }

    ~QtOneShotTimer() override
    {
        // The owner often drops its timer from inside the timer's own callback: stop now, free later.
        if (m_timer) {
            m_timer->stop();
            m_timer->deleteLater();
        }
    }

private:
    QPointer<QTimer> m_timer;
};

} // namespace

ZvTimerFactory zvQtTimerFactory()
{
    return [](std::chrono::milliseconds delay, std::function<void()> fire) -> std::unique_ptr<ZvOneShotTimer> {
        return std::make_unique<QtOneShotTimer>(delay, std::move(fire));
    };
}
