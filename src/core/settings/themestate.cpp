/*
 * Holds the chosen theme mode and signals when the answer of isDark() may have changed. load()
 * takes the mode from the preferences, while setMode() changes the member, signals and then stores
 * the mode's name. In system mode the window colour of the desktop's palette decides, and an event
 * filter on the application turns a palette change into the same signal.
 */
#include "themestate.h"

#include "core/app/appcontext.h"
#include "core/settings/preferencekeys.h"

#include <QGuiApplication>
#include <QPalette>

ThemeState::ThemeState(QObject *parent)
    : QObject(parent)
{
    // Qt 6.4 has no colour-scheme hint: the desktop's palette tells light from dark. The application
    // gets an ApplicationPaletteChange event whenever it changes.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        qGuiApp->installEventFilter(this);
}

bool ThemeState::eventFilter(QObject *watched, QEvent *event)
{
    // In the light and dark modes the palette has no say in isDark(), so nothing is signalled.
    if (watched == qGuiApp && event->type() == QEvent::ApplicationPaletteChange && m_mode == Mode::System)
        Q_EMIT changed();
    return QObject::eventFilter(watched, event);
}

bool ThemeState::isDark() const
{
    return isDark(m_mode);
}

bool ThemeState::isDark(Mode mode)
{
    switch (mode) {
    case Mode::Light: return false;
    case Mode::Dark: return true;
    case Mode::System: break;
    }
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return true;
    // Lightness runs from 0 to 255: a window colour of #202020 gives 32 and is dark, #f0f0f0 gives
    // 240 and is light.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

QString ThemeState::modeName(Mode mode)
{
    switch (mode) {
    case Mode::Light: return QStringLiteral("light");
    case Mode::System: return QStringLiteral("system");
    case Mode::Dark: break;
    }
    return QStringLiteral("dark");
}

ThemeState::Mode ThemeState::savedMode()
{
    const QString stored = zvApp().preferences().get(PreferenceKeys::themeMode);
    if (stored == QLatin1String("light"))
        return Mode::Light;
    if (stored == QLatin1String("system"))
        return Mode::System;
    return Mode::Dark;
}

QCoro::Task<> ThemeState::load()
{
    m_mode = savedMode();
    Q_EMIT changed();
    co_return;
}

QCoro::Task<> ThemeState::setMode(Mode mode)
{
    m_mode = mode;
    Q_EMIT changed();
    zvApp().preferences().set(PreferenceKeys::themeMode, modeName(mode));
    co_return;
}
