/*
 * Loads live streams for one category or for all, and shows them in the chosen order. start()
 * turns the opening category into the selection; choosing another one changes the selection and
 * reloads. read() keeps the service's list untouched in m_loaded along with a seed, and
 * showSorted() derives the visible cards from the two, so changing the sort needs no request.
 */
#include "explorescreenmodel.h"

#include "core/app/appcontext.h"
#include "discoveryactions.h"
#include "core/async/lateguard.h"
#include "core/text/s.h"

#include <QRandomGenerator>

ExploreScreenModel::ExploreScreenModel(QObject *parent)
    : ScreenModel(lcDiscovery(), {"loading the explore screen", "reloading the explore screen"}, parent)
    , m_random([] { return QRandomGenerator::global()->generate64(); })
{
    // The title and the sort label are texts of the table.
    connect(&zvApp().texts(), &S::languageChanged, this, &ExploreScreenModel::changed);
}

void ExploreScreenModel::setCategory(const QString &category)
{
    if (category == m_category)
        return;
    m_category = category;
    Q_EMIT categoryChanged();
}

void ExploreScreenModel::setPushed(bool pushed)
{
    if (pushed == m_pushed)
        return;
    m_pushed = pushed;
    Q_EMIT pushedChanged();
    Q_EMIT changed();
}

QString ExploreScreenModel::title() const
{
    // A selection made in the tab itself does not change the title; it has to be a pushed page.
    if (m_pushed && !m_selected.trimmed().isEmpty())
        return m_selected;
    return S::explore();
}

QString ExploreScreenModel::sortLabel() const
{
    switch (m_sort) {
    case SortMode::Low:
        return S::sortLow();
    case SortMode::High:
        return S::sortHigh();
    case SortMode::Random:
        break;
    }
    return S::sortRandom();
}

StreamSortMode ExploreScreenModel::toStreamSortMode(SortMode mode)
{
    switch (mode) {
    case SortMode::Low:
        return StreamSortMode::low;
    case SortMode::High:
        return StreamSortMode::high;
    case SortMode::Random:
        break;
    }
    return StreamSortMode::random;
}

QCoro::Task<> ExploreScreenModel::start()
{
    m_selected = DiscoveryActions::categoryOfLink(m_category);
    return reload();
}

ExploreScreenModel::State ExploreScreenModel::state() const
{
    if (loading())
        return State::Loading;
    // Checked before the lists: a failed load clears the cards but keeps the categories, which
    // would otherwise read as Loaded.
    if (hasError())
        return State::Failed;
    return m_loaded.isEmpty() && m_categories.isEmpty() ? State::Empty : State::Loaded;
}

QCoro::Task<> ExploreScreenModel::read(const LateGuard &guard)
{
    StreamsService service;
    // No value asks the service for every category.
    const std::optional<QString> category = m_selected.isEmpty() ? std::nullopt : std::optional<QString>(m_selected);
    LiveStreamsPayload payload = co_await service.fetchLivePayload(category, QStringLiteral("all"));
    if (!guard)
        co_return;
    m_categories = payload.categories();
    m_loaded = payload.cards();
    // Drawn once per answer and reused by each sort, so going from Random through Low and High
    // back to Random gives the same order.
    m_seed = m_random();
    showSorted();
    Q_EMIT loaded();
}

void ExploreScreenModel::readFailed()
{
    m_loaded.clear();
    showSorted();
}

QCoro::Task<> ExploreScreenModel::choose(const QString &name)
{
    // This function is not a coroutine itself, so it has to hand back a task that is already
    // finished.
    if (name == m_selected)
        return []() -> QCoro::Task<> { co_return; }();
    m_selected = name;
    return reload();
}

bool ExploreScreenModel::isSelected(const QString &name) const
{
    // An empty name stands for "All", which is selected when no category is.
    if (name.isEmpty())
        return m_selected.isEmpty();
    return m_selected.compare(name, Qt::CaseInsensitive) == 0;
}

void ExploreScreenModel::cycleSort()
{
    switch (m_sort) {
    case SortMode::Random:
        m_sort = SortMode::Low;
        break;
    case SortMode::Low:
        m_sort = SortMode::High;
        break;
    case SortMode::High:
        m_sort = SortMode::Random;
        break;
    }
    showSorted();
    Q_EMIT changed();
}

void ExploreScreenModel::showSorted()
{
    m_cards.reset(StreamsService::sortStreams(m_loaded, toStreamSortMode(m_sort), m_seed));
}

void ExploreScreenModel::prefetch(const QString &username)
{
    StreamsService().prefetchStream(username);
}

void ExploreScreenModel::open(int row)
{
    if (row < 0 || row >= m_cards.count())
        return;
    // A copy, so the preview stays valid even if a listener causes the cards to be replaced.
    const StreamPreview preview = m_cards.items().at(row);
    prefetch(preview.username());
    Q_EMIT openLive(QVariant::fromValue(preview));
}

QVariantList ExploreScreenModel::categoriesList() const
{
    QVariantList list;
    for (const StreamCategory &category : m_categories)
        list.append(QVariant::fromValue(category));
    return list;
}
