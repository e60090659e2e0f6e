/*
 * Reads a page's cards and categories from JSON into typed lists, and converts them to variant
 * lists for QML.
 */
#include "livestreamspayload.h"

#include "core/json/jsonreader.h"
#include "core/values/variantlist.h"

LiveStreamsPayload::LiveStreamsPayload(QList<StreamPreview> cards, QList<StreamCategory> categories)
    : m_cards(std::move(cards))
    , m_categories(std::move(categories))
{
}

LiveStreamsPayload LiveStreamsPayload::fromJson(const QJsonObject &page)
{
    // Each list has its own test and its own cap: a card without a user name and a category
    // without a name are left out, so code using the lists needn't check for either.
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
    return toVariantList(m_cards);
}

QVariantList LiveStreamsPayload::categoriesList() const
{
    return toVariantList(m_categories);
}
