#pragma once

#include "core/async/zvstart.h"
#include "core/registry/providers.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>

// Light, dark or the desktop's theme; kept in the preferences.
class ThemeState : public QObject, public ProvidedSingleton<ThemeState>
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(Mode mode READ mode WRITE setModeNow NOTIFY changed)
    Q_PROPERTY(bool isDark READ isDark NOTIFY changed)

public:
    enum class Mode {
        System,
        Light,
        Dark
    };
    Q_ENUM(Mode)

    explicit ThemeState(QObject *parent);

    Mode mode() const { return m_mode; }
    // The mode in force: "system" follows the desktop's colour scheme.
    bool isDark() const;
    // The mode kept in the preferences, and whether a mode shows dark now; for what draws before the
    // state objects exist (the start-up backdrop).
    static Mode savedMode();
    static bool isDark(Mode mode);

    QCoro::Task<> load();
    QCoro::Task<> setMode(Mode mode);
    void setModeNow(Mode mode) { zvStart(setMode(mode), lcStorage(), "keeping the theme"); }

    static QString modeName(Mode mode);

Q_SIGNALS:
    void changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Mode m_mode = Mode::Dark;
};
