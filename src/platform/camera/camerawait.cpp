/*
 * Lets camera signals, a destroyed sender and a timer compete to settle one shared result;
 * outcome() then returns the winner's text or throws it.
 */
#include "camerawait.h"

#include <stdexcept>

namespace CameraWait {

Race::Race()
    : m_race(std::make_shared<ZvRace<Outcome>>())
{
}

Race::~Race()
{
    // These handlers were connected without a context object, so they would outlive the wait and
    // stay on the sender until it went.
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        QObject::disconnect(connection);
}

Race::Settle Race::settle() const
{
    // Shared, not borrowed: a signal may settle the wait as the wait goes.
    return [race = m_race](Outcome outcome) { race->settle(std::move(outcome)); };
}

void Race::endsWhenGone(QObject *object)
{
    m_connections << QObject::connect(object, &QObject::destroyed, [settle = settle()] { settle({false, closed}); });
}

void Race::limit(const ZvTimerFactory &timers, std::chrono::milliseconds after, const QString &failure)
{
    m_limit = timers(after, [settle = settle(), failure] { settle({false, failure}); });
}

QCoro::Task<QString> Race::outcome()
{
    const Outcome outcome = co_await ZvRace<Outcome>::settled(m_race);
    if (!outcome.ok)
        throw std::runtime_error(outcome.text.toStdString());
    co_return outcome.text;
}

} // namespace CameraWait
