#include "zvmodalwatch.h"

#include <QQuickWindow>

namespace {
// The window's popup layer: the child of its content item that the controls make for their popups.
QQuickItem *overlayOf(QQuickWindow *window)
{
    if (!window)
        return nullptr;
    for (QQuickItem *child : window->contentItem()->childItems()) {
        if (child->inherits("QQuickOverlay"))
            return child;
    }
    return nullptr;
}

// The popup that owns an item of the overlay (a dimmer has none).
QObject *popupOf(QQuickItem *item)
{
    QObject *owner = item->parent();
    return owner && owner->metaObject()->indexOfProperty("modal") >= 0
            && owner->metaObject()->indexOfProperty("opened") >= 0
        ? owner
        : nullptr;
}
} // namespace

ZvModalWatch::ZvModalWatch(QObject *parent)
    : QObject(parent)
{
}

void ZvModalWatch::setItem(QQuickItem *item)
{
    if (item == m_item)
        return;
    if (m_item)
        m_item->disconnect(this);
    m_item = item;
    if (m_item)
        connect(m_item, &QQuickItem::windowChanged, this, &ZvModalWatch::attach);
    attach(m_item ? m_item->window() : nullptr);
    Q_EMIT itemChanged();
}

void ZvModalWatch::attach(QQuickWindow *window)
{
    m_window = window;
    // The overlay is made with the first popup: until then a child added to the content item may be it.
    disconnect(m_windowConnection);
    if (m_window)
        m_windowConnection = connect(m_window->contentItem(), &QQuickItem::childrenChanged, this, &ZvModalWatch::rewatchSoon);
    rewatch();
}

void ZvModalWatch::rewatchSoon()
{
    // A child is announced while it is still being made (the overlay is not one yet): look once it is.
    if (m_rewatchQueued)
        return;
    m_rewatchQueued = true;
    QMetaObject::invokeMethod(this, &ZvModalWatch::rewatch, Qt::QueuedConnection);
}

void ZvModalWatch::rewatch()
{
    m_rewatchQueued = false;
    for (const QMetaObject::Connection &c : std::as_const(m_watching))
        disconnect(c);
    m_watching.clear();
    m_overlay = overlayOf(m_window);
    if (m_overlay) {
        m_watching << connect(m_overlay, &QQuickItem::childrenChanged, this, &ZvModalWatch::rewatchSoon);
        for (QQuickItem *child : m_overlay->childItems()) {
            QObject *popup = popupOf(child);
            if (!popup)
                continue;
            m_watching << connect(child, &QQuickItem::visibleChanged, this, &ZvModalWatch::reread);
            const int opened = popup->metaObject()->indexOfProperty("opened");
            const int modal = popup->metaObject()->indexOfProperty("modal");
            for (const int index : {opened, modal}) {
                const QMetaProperty property = popup->metaObject()->property(index);
                if (property.hasNotifySignal())
                    m_watching << connect(popup, property.notifySignal(), this,
                                          metaObject()->method(metaObject()->indexOfMethod("reread()")));
            }
        }
    }
    reread();
}

void ZvModalWatch::reread()
{
    bool open = false;
    if (m_overlay) {
        for (QQuickItem *child : m_overlay->childItems()) {
            QObject *popup = popupOf(child);
            if (popup && child->isVisible() && popup->property("modal").toBool())
                open = true;
        }
    }
    if (open == m_modalOpen)
        return;
    m_modalOpen = open;
    Q_EMIT modalOpenChanged();
}

void ZvModalWatch::closeAll()
{
    if (!m_overlay)
        return;
    QList<QPointer<QObject>> open;
    for (QQuickItem *child : m_overlay->childItems()) {
        if (QObject *popup = popupOf(child); popup && child->isVisible())
            open << popup;
    }
    for (const QPointer<QObject> &popup : std::as_const(open)) {
        if (popup)
            QMetaObject::invokeMethod(popup, "close");
    }
}
