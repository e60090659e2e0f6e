#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// Whether a modal popup (a sheet, a dialog, a picker) is open in a window, and a way to close them
// all: the popups' items lie in the window's overlay, each owned by its popup, whose `modal` and
// `opened` properties tell.
//   ZvModalWatch { id: modals; item: root }   ...   visible: !modals.modalOpen
class ZvModalWatch : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // Any item of the window to watch.
    Q_PROPERTY(QQuickItem *item READ item WRITE setItem NOTIFY itemChanged)
    Q_PROPERTY(bool modalOpen READ modalOpen NOTIFY modalOpenChanged)

public:
    explicit ZvModalWatch(QObject *parent = nullptr);

    QQuickItem *item() const { return m_item; }
    void setItem(QQuickItem *item);
    bool modalOpen() const { return m_modalOpen; }
    // Closes every popup open in the window.
    Q_INVOKABLE void closeAll();

Q_SIGNALS:
    void itemChanged();
    void modalOpenChanged();

private Q_SLOTS:
    // Reads whether a modal popup is open now.
    void reread();

private:
    void attach(QQuickWindow *window);
    void rewatchSoon();
    void rewatch();

    QPointer<QQuickItem> m_item;
    QPointer<QQuickWindow> m_window;
    QPointer<QQuickItem> m_overlay;
    QList<QMetaObject::Connection> m_watching;
    QMetaObject::Connection m_windowConnection;
    bool m_modalOpen = false;
    bool m_rewatchQueued = false;
};
