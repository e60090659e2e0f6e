#pragma once

#include "design/glass/glasslook.h"

#include <QObject>
#include <QQmlEngine>

// The glass of the app's chrome: the app bar, the side menu, the floating tab bar and the stream cards. Each follows
// the glass intensity (0..1) and the theme in its own way.
class ChromeLooks : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    static GlassLook forAppBar(qreal intensity, bool dark);
    // The menu looks the same in both themes; only whether it can blur changes its fill.
    static GlassLook forMenu(bool blurring);
    static GlassLook forTabBar(qreal intensity, bool dark);
    // The frame of a stream card.
    static GlassLook forStreamCard(qreal intensity, bool dark);
    // The mini player's bar above the tab bar.
    static GlassLook forMiniPlayer(qreal intensity, bool dark);

    Q_INVOKABLE GlassLook appBar(qreal intensity, bool dark) const { return forAppBar(intensity, dark); }
    Q_INVOKABLE GlassLook menu(bool blurring) const { return forMenu(blurring); }
    Q_INVOKABLE GlassLook tabBar(qreal intensity, bool dark) const { return forTabBar(intensity, dark); }
    Q_INVOKABLE GlassLook streamCard(qreal intensity, bool dark) const { return forStreamCard(intensity, dark); }
    Q_INVOKABLE GlassLook miniPlayer(qreal intensity, bool dark) const { return forMiniPlayer(intensity, dark); }
};
