#include "rowlistmodel.h"

QVariant RowListModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::UserRole || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    return m_rows.at(index.row());
}

bool RowListModel::setRows(const QVariantList &rows)
{
    const qsizetype before = m_rows.size();
    const qsizetype after = rows.size();
    const qsizetype shorter = std::min(before, after);
    qsizetype head = 0;
    while (head < shorter && m_rows.at(head) == rows.at(head))
        ++head;
    if (head == before && head == after)
        return false;
    qsizetype tail = 0;
    while (tail < shorter - head && m_rows.at(before - 1 - tail) == rows.at(after - 1 - tail))
        ++tail;
    // The rows between those kept at both ends are made anew: a delegate's required `modelData` is
    // set once, when it is made, so a row changed in place would keep showing what it showed.
    if (before - tail > head) {
        beginRemoveRows({}, int(head), int(before - tail - 1));
        m_rows.remove(head, before - tail - head);
        endRemoveRows();
    }
    if (after - tail > head) {
        beginInsertRows({}, int(head), int(after - tail - 1));
        for (qsizetype i = head; i < after - tail; ++i)
            m_rows.insert(i, rows.at(i));
        endInsertRows();
    }
    if (before != after)
        Q_EMIT countChanged();
    Q_EMIT rowsReplaced();
    return true;
}
