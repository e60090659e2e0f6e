/*
 * Decides whether glass surfaces may blur what lies behind them, and tells QML when that answer
 * changes. The static functions work it out afresh from the platform, the desktop's animation
 * setting and the pixel ratio. ZvFxAttached follows one attachee: a new window leads to
 * watchWindow(), a new screen to watchScreen(), and both end in recheck(), which compares with the
 * answers stored last and emits changed() only on a difference.
 */
#include "zvfx.h"

#include "desktopanimations.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>

bool ZvFx::useBackdropBlur(bool android, bool animationsDisabled, qreal devicePixelRatio)
{
    if (android)
        return false;
    if (animationsDisabled)
        return false;
    return devicePixelRatio >= minimumBlurPixelRatio;
}

qreal ZvFx::devicePixelRatioOf(const QQuickItem *context)
{
    if (context && context->window())
        return context->window()->effectiveDevicePixelRatio();
    if (QGuiApplication::primaryScreen())
        return QGuiApplication::primaryScreen()->devicePixelRatio();
    return 1.0;
}

bool ZvFx::useBackdropBlur(const QQuickItem *context)
{
    return useBackdropBlur(targetIsAndroid(), DesktopAnimations::instance().disabled(), devicePixelRatioOf(context));
}

ZvFxAttached::ZvFxAttached(QObject *attachee)
    : QObject(attachee)
    , m_item(qobject_cast<QQuickItem *>(attachee))
{
    connect(&DesktopAnimations::instance(), &DesktopAnimations::disabledChanged, this, &ZvFxAttached::recheck);
    if (m_item) {
        connect(m_item, &QQuickItem::windowChanged, this, &ZvFxAttached::watchWindow);
        watchWindow(m_item->window());
    } else {
        watchScreen(QGuiApplication::primaryScreen());
    }
    m_last = useBackdropBlur();
    m_lastRatio = devicePixelRatio();
    m_lastAnimationsDisabled = animationsDisabled();
}

bool ZvFxAttached::useBackdropBlur() const
{
    return ZvFx::useBackdropBlur(ZvFx::targetIsAndroid(), animationsDisabled(), devicePixelRatio());
}

bool ZvFxAttached::animationsDisabled() const
{
    return DesktopAnimations::instance().disabled();
}

qreal ZvFxAttached::devicePixelRatio() const
{
    return ZvFx::devicePixelRatioOf(m_item);
}

void ZvFxAttached::watchWindow(QQuickWindow *window)
{
    // m_window is a QPointer, so a window already destroyed reads as null here, and its connection
    // went with it. One still alive must be let go, or its later screen changes would replace the
    // screen followed for the new window.
    if (m_window)
        disconnect(m_screenChanged);
    m_window = window;
    if (window)
        m_screenChanged = connect(window, &QWindow::screenChanged, this, &ZvFxAttached::watchScreen);
    watchScreen(window ? window->screen() : QGuiApplication::primaryScreen());
}

void ZvFxAttached::watchScreen(QScreen *screen)
{
    disconnect(m_dpiChanged);
    // Qt 6.4 tells of a new pixel ratio only through the screen's density.
    if (screen)
        m_dpiChanged = connect(screen, &QScreen::logicalDotsPerInchChanged, this, &ZvFxAttached::recheck);
    recheck();
}

void ZvFxAttached::recheck()
{
    const bool now = useBackdropBlur();
    const qreal ratio = devicePixelRatio();
    const bool animations = animationsDisabled();
    // The three properties share changed(), so all three are compared: going from ratio 2 to 3
    // leaves the blur answer true but must still be announced.
    if (now == m_last && qFuzzyCompare(ratio, m_lastRatio) && animations == m_lastAnimationsDisabled)
        return;
    m_last = now;
    m_lastRatio = ratio;
    m_lastAnimationsDisabled = animations;
    Q_EMIT changed();
}
