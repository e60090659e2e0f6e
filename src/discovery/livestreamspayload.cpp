#include "livestreamspayload.h"

#include <QJsonArray>
#include <algorithm>

LiveStreamsPayload::LiveStreamsPayload(QList<StreamPreview> cards, QList<StreamCategory> categories)
    : m_cards(std::move(cards))
    , m_categories(std::move(categories))
{
}

LiveStreamsPayload LiveStreamsPayload::fromJson(const QJsonObject &page)
{
    QList<StreamPreview> cards;
    const QJsonValue cardValues = page.value(QLatin1String("cards"));
    if (cardValues.isArray()) {
        const QJsonArray list = cardValues.toArray();
        cards.reserve(std::min<qsizetype>(list.size(), maxCards));
        for (const QJsonValue &v : list) {
            if (cards.size() >= maxCards)
                break;
            if (!v.isObject())
                continue;
            StreamPreview card = StreamPreview::fromExploreCard(v.toObject());
            if (!card.username().isEmpty())
                cards.append(std::move(card));
        }
    }
    QList<StreamCategory> categories;
    const QJsonValue categoryValues = page.value(QLatin1String("categories"));
    if (categoryValues.isArray()) {
        for (const QJsonValue &v : categoryValues.toArray()) {
            if (categories.size() >= maxCategories)
                break;
            if (!v.isObject())
                continue;
            StreamCategory category = StreamCategory::fromJson(v.toObject());
            if (!category.name().isEmpty())
                categories.append(std::move(category));
        }
    }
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
