#pragma once

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>

// Light, dark or the desktop's theme; kept in the preferences.
class ThemeState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Mode mode READ mode WRITE setModeNow NOTIFY changed)
    Q_PROPERTY(bool isDark READ isDark NOTIFY changed)

public:
    enum class Mode { System, Light, Dark };
    Q_ENUM(Mode)

    static constexpr const char *key = "zv_theme_mode";

    explicit ThemeState(QObject *parent = nullptr);
    static ThemeState *create(QQmlEngine *engine, QJSEngine *);

    Mode mode() const { return m_mode; }
    // The mode in force: "system" follows the desktop's colour scheme.
    bool isDark() const;

    QCoro::Task<> load();
    QCoro::Task<> setMode(Mode mode);
    void setModeNow(Mode mode) { setMode(mode); }

    static QString modeName(Mode mode);

Q_SIGNALS:
    void changed();

private:
    Mode m_mode = Mode::Dark;
};

// QML's ThemeState is the root's instance. Qt 6.4 default-constructs a singleton whose class has a default
// constructor, ignoring its create(); registering through this wrapper makes QML call create().
struct ThemeStateForeign
{
    Q_GADGET
    QML_FOREIGN(ThemeState)
    QML_NAMED_ELEMENT(ThemeState)
    QML_SINGLETON

public:
    static ThemeState *create(QQmlEngine *engine, QJSEngine *js) { return ThemeState::create(engine, js); }
};
