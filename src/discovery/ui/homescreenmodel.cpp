#include "homescreenmodel.h"

#include "core/async/lateguard.h"
#include "discovery/streamsservice.h"

HomeScreenModel::HomeScreenModel(QObject *parent)
    : QObject(parent)
{
}

QCoro::Task<> HomeScreenModel::reload()
{
    ++m_generation;
    const LateGuard guard(this, m_generation);
    if (m_state != State::Loading) {
        m_state = State::Loading;
        Q_EMIT stateChanged();
    }
    StreamsService service;
    try {
        QList<StreamPreview> cards = co_await service.fetchLive();
        if (!guard)
            co_return;
        m_error = {};
        m_cards.reset(std::move(cards));
        m_state = m_cards.count() == 0 ? State::Empty : State::Loaded;
    } catch (...) {
        if (!guard)
            co_return;
        m_error = ZvError::fromCurrentException();
        m_state = State::Failed;
    }
    Q_EMIT stateChanged();
}

void HomeScreenModel::prefetch(const QString &username)
{
    StreamsService().prefetchStream(username);
}

void HomeScreenModel::open(int row)
{
    if (row < 0 || row >= m_cards.count())
        return;
    const StreamPreview &preview = m_cards.items().at(row);
    prefetch(preview.username());
    Q_EMIT openLive(QVariant::fromValue(preview));
}
