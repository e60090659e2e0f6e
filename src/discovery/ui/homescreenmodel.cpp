/*
 * Feeds the home page from the live streams service. The base class's loading and error flags and
 * the card count are folded into one state, and a tapped row is sent out as its preview.
 */
#include "homescreenmodel.h"

#include "core/async/lateguard.h"
#include "discovery/streamsservice.h"

HomeScreenModel::HomeScreenModel(QObject *parent)
    : ScreenModel(lcDiscovery(), {"loading the home screen", "refreshing the home screen"}, parent)
{
    connect(this, &ScreenModel::changed, this, &HomeScreenModel::stateChanged);
}

HomeScreenModel::State HomeScreenModel::state() const
{
    // Asked first, so a reload shows as Loading even while earlier cards are still held.
    if (loading())
        return State::Loading;
    if (hasError())
        return State::Failed;
    return m_cards.count() == 0 ? State::Empty : State::Loaded;
}

QCoro::Task<> HomeScreenModel::read(const LateGuard &guard)
{
    StreamsService service;
    QList<StreamPreview> cards = co_await service.fetchLive();
    // Checked before m_cards is touched, because the model or this load may have been superseded
    // during the await.
    if (!guard)
        co_return;
    m_cards.reset(std::move(cards));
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
