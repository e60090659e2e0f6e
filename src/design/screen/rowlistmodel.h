#pragma once

#include <QAbstractListModel>
#include <QQmlEngine>
#include <QVariantList>
#include <functional>

// The rows of a list a screen shows, for a Repeater or a ListView: each row one value (a map of the
// texts its delegate reads, as `modelData.name`). Given the whole list again, it changes only what
// differs: the rows the old and the new list share at their start and at their end stay as they are,
// and the rows between are removed and the new ones inserted. A delegate of a row that stayed is not
// made again, so it keeps its place, its focus and its pointer (a grid made anew would, for a frame,
// lay every card in one place under the pointer).
class RowListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    QVariant data(const QModelIndex &index, int role) const override;
    // One role: QML hands a model of a single role to a delegate as `modelData` too.
    QHash<int, QByteArray> roleNames() const override { return {{Qt::UserRole, "row"}}; }

    int count() const { return int(m_rows.size()); }
    const QVariantList &rows() const { return m_rows; }

    // Replaces the rows, changing only what differs; true when anything did.
    bool setRows(const QVariantList &rows);

    // The rows are `rows()` of the moment, set again on each `signal` of `sender`.
    template<typename Sender, typename Signal>
    void follow(const Sender *sender, Signal signal, std::function<QVariantList()> rows)
    {
        connect(sender, signal, this, [this, rows] { setRows(rows()); });
        setRows(rows());
    }

Q_SIGNALS:
    void countChanged();
    // After a setRows that changed anything.
    void rowsReplaced();

private:
    QVariantList m_rows;
};
