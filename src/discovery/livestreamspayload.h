#pragma once

#include "streamcategory.h"
#include "core/values/streampreview.h"

#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QQmlEngine>
#include <QVariantList>

// The live list as one reply delivers it: the cards and the category strip.
class LiveStreamsPayload
{
    Q_GADGET
    QML_VALUE_TYPE(liveStreamsPayload)
    Q_PROPERTY(QVariantList cards READ cardsList CONSTANT)
    Q_PROPERTY(QVariantList categories READ categoriesList CONSTANT)

public:
    // The most cards and categories one reply gives: more than a page shows, the rest is dropped.
    static constexpr qsizetype maxCards = 500;
    static constexpr qsizetype maxCategories = 200;

    LiveStreamsPayload() = default;
    LiveStreamsPayload(QList<StreamPreview> cards, QList<StreamCategory> categories);

    // Reads a page of the live list: the card and category objects in the order sent, without
    // entries that have no user name or no name, the first `maxCards` and `maxCategories` of them. A missing or non-list `cards` or `categories`
    // gives an empty list. Throws JsonReader::TypeError when a card or category has a value of the
    // wrong kind.
    static LiveStreamsPayload fromJson(const QJsonObject &page);

    const QList<StreamPreview> &cards() const { return m_cards; }
    const QList<StreamCategory> &categories() const { return m_categories; }

private:
    QVariantList cardsList() const;
    QVariantList categoriesList() const;

    QList<StreamPreview> m_cards;
    QList<StreamCategory> m_categories;
};

Q_DECLARE_METATYPE(LiveStreamsPayload)
