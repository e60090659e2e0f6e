/*
 * Keeps the bottom edge of the lowest visible notice up to date by measuring all watched items
 * again whenever one of them changes.
 */
#include "zvnoticearea.h"

ZvNoticeArea::ZvNoticeArea(QObject *parent)
    : QObject(parent)
{
}

void ZvNoticeArea::watch(QQuickItem *notice)
{
    if (!notice || m_notices.contains(notice))
        return;
    m_notices << notice;
    for (auto changed : {&QQuickItem::visibleChanged, &QQuickItem::yChanged, &QQuickItem::heightChanged})
        connect(notice, changed, this, &ZvNoticeArea::recompute);
    // Queued, so the measuring runs once the item's destructor has finished.
    connect(notice, &QObject::destroyed, this, &ZvNoticeArea::recompute, Qt::QueuedConnection);
    recompute();
}

void ZvNoticeArea::recompute()
{
    // Drops the notices that are gone; the loop below dereferences each pointer unchecked.
    m_notices.removeAll(nullptr);
    qreal bottom = 0;
    for (const QPointer<QQuickItem> &notice : std::as_const(m_notices))
        if (notice->isVisible() && notice->window())
            bottom = std::max(bottom, notice->mapToScene(QPointF(0, notice->height())).y());
    // qFuzzyCompare is no use against 0, hence the 1 added to both sides.
    if (qFuzzyCompare(bottom + 1, m_bottom + 1))
        return;
    m_bottom = bottom;
    Q_EMIT bottomChanged();
}
