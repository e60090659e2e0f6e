/*
 * Serves a held list of stream previews to Qt views and QML: a role name maps to a role, and the
 * role picks either the whole preview or its username.
 */
#include "streampreviewlistmodel.h"

int StreamPreviewListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant StreamPreviewListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const StreamPreview &item = m_items.at(index.row());
    switch (role) {
    case PreviewRole: return QVariant::fromValue(item);
    case UsernameRole:
    case Qt::DisplayRole: return item.username();
    default: return {};
    }
}

QHash<int, QByteArray> StreamPreviewListModel::roleNames() const
{
    return {{PreviewRole, "preview"}, {UsernameRole, "username"}};
}

void StreamPreviewListModel::reset(QList<StreamPreview> items)
{
    const bool countChanges = items.size() != m_items.size();
    beginResetModel();
    m_items = std::move(items);
    endResetModel();
    // Sent after the reset has ended, so a handler reads the new rows; swapping 20 previews for
    // another 20 resets the views without it.
    if (countChanges)
        Q_EMIT countChanged();
}
