#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>

#include <QQuickItem>

class QQuickWindow;
class QScreen;

// The answer of the effects switch for one place of the view tree; see ZvFx.
class ZvFxAttached : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool useBackdropBlur READ useBackdropBlur NOTIFY changed)
    Q_PROPERTY(bool animationsDisabled READ animationsDisabled NOTIFY changed)
    Q_PROPERTY(qreal devicePixelRatio READ devicePixelRatio NOTIFY changed)

public:
    explicit ZvFxAttached(QObject *attachee);

    bool useBackdropBlur() const;
    bool animationsDisabled() const;
    qreal devicePixelRatio() const;

Q_SIGNALS:
    void changed();

private:
    void watchWindow(QQuickWindow *window);
    void watchScreen(QScreen *screen);
    void recheck();

    QPointer<QQuickItem> m_item;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_screenChanged;
    QMetaObject::Connection m_dpiChanged;
    bool m_last = false;
    qreal m_lastRatio = 0;
    bool m_lastAnimationsDisabled = false;
};

// The effects switch: whether glass surfaces blur what lies behind them. In QML it is asked where it
// is used, `ZvFx.useBackdropBlur`, which follows that item's screen and the desktop's animation setting.
class ZvFx : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("ZvFx only offers attached properties")
    QML_ATTACHED(ZvFxAttached)

public:
    static constexpr qreal minimumBlurPixelRatio = 2.0;

    static ZvFxAttached *qmlAttachedProperties(QObject *object) { return new ZvFxAttached(object); }

    // The rule, in its order: never on Android; never when the desktop asked for no animations; only
    // on screens of pixel ratio 2 or more.
    static bool useBackdropBlur(bool android, bool animationsDisabled, qreal devicePixelRatio);
    // The same for an item's place on screen, with this platform and this desktop.
    static bool useBackdropBlur(const QQuickItem *context);

    static constexpr bool targetIsAndroid()
    {
#ifdef Q_OS_ANDROID
        return true;
#else
        return false;
#endif
    }
    static qreal devicePixelRatioOf(const QQuickItem *context);
};
