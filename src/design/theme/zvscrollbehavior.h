#pragma once

#include <QInputDevice>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>

#include <QQuickItem>

// The app's scroll behaviour on one Flickable (ListView, GridView, a ScrollView's flickable):
//   ListView { ZvScrollBehavior.enabled: true }
// Every pointer kind drags (Flickable drags with the mouse as with a finger), the ends bounce and
// spring back, a list shorter than its view can still be pulled, and flicks slow down fast.
class ZvScrollBehaviorAttached : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(QInputDevice::DeviceTypes dragDevices READ dragDevices CONSTANT)
    Q_PROPERTY(qreal flickDeceleration READ flickDeceleration CONSTANT)

public:
    explicit ZvScrollBehaviorAttached(QObject *attachee);

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);

    static QInputDevice::DeviceTypes dragDevices();
    static qreal flickDeceleration();

Q_SIGNALS:
    void enabledChanged();

private:
    void apply();
    void keepScrollable();

    QPointer<QQuickItem> m_flickable;
    bool m_enabled = false;
};

class ZvScrollBehavior : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("ZvScrollBehavior only offers attached properties")
    QML_ATTACHED(ZvScrollBehaviorAttached)

public:
    // Qt's own default is 1500 px/s²; this stops a flick in about the distance of a touch phone's fast
    // rate for usual flick speeds.
    static constexpr qreal fastFlickDeceleration = 3500;

    static ZvScrollBehaviorAttached *qmlAttachedProperties(QObject *object)
    {
        return new ZvScrollBehaviorAttached(object);
    }
};
