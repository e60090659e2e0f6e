#include "livestreamspayload.h"

#include "core/json/jsonreader.h"

LiveStreamsPayload::LiveStreamsPayload(QList<StreamPreview> cards, QList<StreamCategory> categories)
    : m_cards(std::move(cards))
    , m_categories(std::move(categories))
{
}

LiveStreamsPayload LiveStreamsPayload::fromJson(const QJsonObject &page)
{
    QList<StreamPreview> cards = JsonReader::readObjects(
        page.value(QLatin1String("cards")), &StreamPreview::fromExploreCard,
        [](const StreamPreview &card) { return !card.username().isEmpty(); }, maxCards);
    QList<StreamCategory> categories = JsonReader::readObjects(
        page.value(QLatin1String("categories")), &StreamCategory::fromJson,
        [](const StreamCategory &category) { return !category.name().isEmpty(); }, maxCategories);
    return LiveStreamsPayload(std::move(cards), std::move(categories));
}

QVariantList LiveStreamsPayload::cardsList() const
{
    QVariantList list;
    list.reserve(m_cards.size());
    for (const StreamPreview &card : m_cards)
        list.append(QVariant::fromValue(card));
    return list;
}

QVariantList LiveStreamsPayload::categoriesList() const
{
    QVariantList list;
    list.reserve(m_categories.size());
    for (const StreamCategory &category : m_categories)
        list.append(QVariant::fromValue(category));
    return list;
}
