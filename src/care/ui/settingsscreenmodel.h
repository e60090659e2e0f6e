#pragma once

#include "core/async/zvstart.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <functional>

// The settings page's procedures. Every value the page shows lives in an app-wide state object
// (theme, language, glass, data saver, live notifications, session); the page reads those directly
// and each control calls a step here, which hands the choice to its state object.
class SettingsScreenModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    struct Dependencies
    {
        // Sends the follow-live alerts request; its failures are the caller's to swallow.
        std::function<QCoro::Task<>()> enableFollowAlerts;
        // Hands a checked http(s) address to the browser.
        std::function<bool(const QString &)> openExternal;
    };
    static Dependencies defaultDependencies();

    explicit SettingsScreenModel(QObject *parent = nullptr);
    explicit SettingsScreenModel(Dependencies dependencies, QObject *parent = nullptr);

    // On: dark; off: light. The page never sets the desktop's mode.
    Q_INVOKABLE void setDarkMode(bool on);
    Q_INVOKABLE void setPersian(bool on);
    Q_INVOKABLE void setDataSaver(bool on);
    Q_INVOKABLE void setAutoOnCellular(bool on);
    Q_INVOKABLE void setGlassIntensity(double value);
    Q_INVOKABLE void setQuietHours(bool on);
    Q_INVOKABLE void setQuietRange(int startHour, int startMinute, int endHour, int endMinute);
    Q_INVOKABLE void setLiveAlerts(bool on)
    {
        zvStart(liveAlerts(on), lcCare(), "switching the live alerts");
    }
    QCoro::Task<> liveAlerts(bool on);
    Q_INVOKABLE void signOut() { zvStart(signOutAndWait(), lcCare(), "signing out from the settings"); }
    QCoro::Task<> signOutAndWait();
    Q_INVOKABLE void clearSession() { zvStart(clearSessionAndWait(), lcCare(), "clearing the session"); }
    QCoro::Task<> clearSessionAndWait();
    Q_INVOKABLE void openSite();
    // Clears the settings badge, then opens the updates page.
    Q_INVOKABLE void openUpdates();
    Q_INVOKABLE void openWhatsNew();

    // The dark mode switch: on unless the mode is light.
    Q_INVOKABLE static bool darkModeOn();
    // intensity × 100, rounded, and "%".
    Q_INVOKABLE static QString percent(double intensity);

Q_SIGNALS:
    void snack(const QString &text);

private:
    Dependencies m_deps;
};
