/*
 * A flat list model whose rows change only as a whole, through reset(); QML can bind to its count
 * but cannot create the model.
 */
#pragma once

#include "core/values/streampreview.h"

#include <QAbstractListModel>
#include <QQmlEngine>

// Stream cards for a list view: one row per preview, in the service's order.
class StreamPreviewListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screens that list streams")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        // Starts past Qt's own roles, so neither value can collide with Qt::DisplayRole.
        PreviewRole = Qt::UserRole + 1,
        UsernameRole
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_items.size()); }
    void reset(QList<StreamPreview> items);
    // Refers to the live list: a later reset() changes what a held reference shows.
    const QList<StreamPreview> &items() const { return m_items; }

Q_SIGNALS:
    void countChanged();

private:
    QList<StreamPreview> m_items;
};
