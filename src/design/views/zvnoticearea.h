#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>

// Where the short notices near the top of the window end (the snack bars of the pages and the
// navigator's): the in-app banner stands below them rather than over them.
//   ZvTopSnackBar's bar: Component.onCompleted: ZvNoticeArea.watch(bar)
//   the banner: y: Math.max(inset, ZvNoticeArea.bottom) + 8
class ZvNoticeArea : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The lowest bottom edge, in window coordinates, of the notices shown now; 0 when none is.
    Q_PROPERTY(qreal bottom READ bottom NOTIFY bottomChanged)

public:
    explicit ZvNoticeArea(QObject *parent = nullptr);

    qreal bottom() const { return m_bottom; }
    // Follows `notice` (shown while it is visible) until it goes.
    Q_INVOKABLE void watch(QQuickItem *notice);

Q_SIGNALS:
    void bottomChanged();

private:
    void recompute();

    QList<QPointer<QQuickItem>> m_notices;
    qreal m_bottom = 0;
};
