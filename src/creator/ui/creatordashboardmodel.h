#pragma once

#include "core/async/zvstart.h"
#include "creator/creatorservice.h"
#include "design/screen/screenmodel.h"

#include <QCoroTask>
#include <QDate>
#include <QQmlEngine>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

// The streamer's control page: whether the channel is live, its counters, wallet, goal and upcoming
// lives, and the creator actions. The stream setup, goal and schedule sheets keep their values here
// while they are open: an action that fails says why and keeps them; one that succeeds closes its
// sheet, says so and reloads the page.
class CreatorDashboardModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasDashboard READ hasDashboard NOTIFY changed)
    Q_PROPERTY(bool isLive READ isLive NOTIFY changed)
    // The stream title, empty when it has none (the page shows "Go live" in its place).
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString categoryName READ categoryName NOTIFY changed)
    // Counters, wallet and goal as plain digits.
    Q_PROPERTY(QString followerCount READ followerCount NOTIFY changed)
    Q_PROPERTY(QString followersLabel READ followersLabel NOTIFY changed)
    Q_PROPERTY(QString subscribers READ subscribers NOTIFY changed)
    Q_PROPERTY(QString viewerCount READ viewerCount NOTIFY changed)
    Q_PROPERTY(QString balance READ balance NOTIFY changed)
    Q_PROPERTY(QString totalEarned READ totalEarned NOTIFY changed)
    Q_PROPERTY(QString totalPaid READ totalPaid NOTIFY changed)
    Q_PROPERTY(QString goalTitle READ goalTitle NOTIFY changed)
    Q_PROPERTY(QString followTarget READ followTarget NOTIFY changed)
    Q_PROPERTY(QString subTarget READ subTarget NOTIFY changed)
    Q_PROPERTY(QString zeloTarget READ zeloTarget NOTIFY changed)
    // [{title, startsAt}], startsAt as the page writes it.
    Q_PROPERTY(QVariantList schedules READ schedules NOTIFY changed)
    // [{id, name}]: the categories to choose from, and an entry for a current one not among them.
    Q_PROPERTY(QVariantList categories READ categories NOTIFY changed)

    // The stream setup sheet.
    Q_PROPERTY(QString setupTitle MEMBER m_setupTitle NOTIFY sheetChanged)
    Q_PROPERTY(QString setupDescription MEMBER m_setupDescription NOTIFY sheetChanged)
    // An id of `categories`, or -1 for none.
    Q_PROPERTY(qint64 setupCategoryId READ setupCategoryId WRITE setSetupCategoryId NOTIFY sheetChanged)
    Q_PROPERTY(bool setupMature18 READ setupMature18 WRITE setSetupMature18 NOTIFY sheetChanged)
    // The goal sheet: the targets as typed.
    Q_PROPERTY(bool goalEnabledField MEMBER m_goalEnabled NOTIFY sheetChanged)
    Q_PROPERTY(QString goalTitleField MEMBER m_goalTitleField NOTIFY sheetChanged)
    Q_PROPERTY(QString followField MEMBER m_followField NOTIFY sheetChanged)
    Q_PROPERTY(QString subField MEMBER m_subField NOTIFY sheetChanged)
    Q_PROPERTY(QString zeloField MEMBER m_zeloField NOTIFY sheetChanged)
    // The schedule sheet: the picked day and time, and the range the date picker offers.
    // Days as "yyyy-MM-dd" (the date picker's form).
    Q_PROPERTY(QString scheduleDay READ scheduleDateText NOTIFY sheetChanged)
    Q_PROPERTY(int scheduleHour READ scheduleHour NOTIFY sheetChanged)
    Q_PROPERTY(int scheduleMinute READ scheduleMinute NOTIFY sheetChanged)
    Q_PROPERTY(QString scheduleTimeText READ scheduleTimeText NOTIFY sheetChanged)
    Q_PROPERTY(QString earliestDay READ earliestDay NOTIFY sheetChanged)
    Q_PROPERTY(QString latestDay READ latestDay NOTIFY sheetChanged)
    // Which sheet is open: "", "setup", "goal" or "schedule"; its failure, and whether it is sending.
    Q_PROPERTY(QString sheet READ sheet NOTIFY sheetChanged)
    Q_PROPERTY(QString sheetError READ sheetError NOTIFY sheetChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY sheetChanged)

public:
    struct Dependencies
    {
        // None when signed out or before the app's session exists.
        std::function<std::unique_ptr<CreatorService>()> service;
        // A short notice over the page.
        std::function<void(const QString &)> notice;
        // Opens the go-live page and completes once it has closed.
        std::function<QCoro::Task<>(QVariantMap arguments)> goLivePage;
        std::function<QDateTime()> now;
    };
    static Dependencies defaultDependencies();

    explicit CreatorDashboardModel(QObject *parent = nullptr);
    explicit CreatorDashboardModel(Dependencies dependencies, QObject *parent = nullptr);

    bool hasDashboard() const { return m_dashboard.has_value() && !loading() && !hasError(); }
    const std::optional<CreatorDashboard> &dashboard() const { return m_dashboard; }
    bool isLive() const { return m_dashboard && m_dashboard->isLive; }
    QString title() const { return m_dashboard ? m_dashboard->title : QString(); }
    QString categoryName() const { return m_dashboard ? m_dashboard->categoryName : QString(); }
    QString followerCount() const { return number(&CreatorDashboard::followerCount); }
    QString followersLabel() const;
    QString subscribers() const { return number(&CreatorDashboard::subscribers); }
    QString viewerCount() const { return number(&CreatorDashboard::viewerCount); }
    QString balance() const { return number(&CreatorDashboard::balance); }
    QString totalEarned() const { return number(&CreatorDashboard::totalEarned); }
    QString totalPaid() const { return number(&CreatorDashboard::totalPaid); }
    QString goalTitle() const { return m_dashboard ? m_dashboard->goalTitle : QString(); }
    QString followTarget() const { return number(&CreatorDashboard::followTarget); }
    QString subTarget() const { return number(&CreatorDashboard::subTarget); }
    QString zeloTarget() const { return number(&CreatorDashboard::zeloTarget); }
    QVariantList schedules() const;
    QVariantList categories() const;

    qint64 setupCategoryId() const { return m_setupCategory.value_or(-1); }
    void setSetupCategoryId(qint64 id);
    bool setupMature18() const { return m_setupMature; }
    void setSetupMature18(bool value);
    QDate scheduleDate() const { return m_scheduleDate; }
    int scheduleHour() const { return m_scheduleHour; }
    int scheduleMinute() const { return m_scheduleMinute; }
    QString scheduleDateText() const;
    QString scheduleTimeText() const;
    QDate earliestDate() const;
    QDate latestDate() const;
    QString earliestDay() const { return earliestDate().toString(Qt::ISODate); }
    QString latestDay() const { return latestDate().toString(Qt::ISODate); }
    QString sheet() const { return m_sheet; }
    QString sheetError() const { return m_sheetError; }
    bool busy() const { return m_busy; }

    // A schedule's start as the page writes it: local time, "2026-12-18 17:30:00" (milliseconds only
    // when there are some); "Unknown time" for an empty or unreadable one.
    static QString startTimeText(const QString &startsAt);
    // A target as typed: a whole number (a minus sign accepted); anything else is 0.
    static qint64 targetOf(const QString &typed);

    QCoro::Task<> saveSetup();
    QCoro::Task<> saveGoal();
    QCoro::Task<> saveSchedule();
    QCoro::Task<> createClip();
    QCoro::Task<> endLive();
    QCoro::Task<> openGoLive();

    Q_INVOKABLE void reload() { startLoad(); }
    Q_INVOKABLE void openSetup();
    Q_INVOKABLE void openGoal();
    Q_INVOKABLE void openSchedule();
    Q_INVOKABLE void pickDate(int year, int month, int day);
    Q_INVOKABLE void pickTime(int hour, int minute);
    Q_INVOKABLE void closeSheet();
    Q_INVOKABLE void submitSetup() { zvStart(saveSetup(), lcAccount(), "saving the stream setup"); }
    Q_INVOKABLE void submitGoal() { zvStart(saveGoal(), lcAccount(), "saving the stream goal"); }
    Q_INVOKABLE void submitSchedule() { zvStart(saveSchedule(), lcAccount(), "saving the stream schedule"); }
    Q_INVOKABLE void startClip() { zvStart(createClip(), lcAccount(), "making a clip of the own live"); }
    Q_INVOKABLE void startEndLive() { zvStart(endLive(), lcAccount(), "ending the own live"); }
    Q_INVOKABLE void startGoLive() { zvStart(openGoLive(), lcAccount(), "opening go live"); }

Q_SIGNALS:
    void sheetChanged();

private:
    QCoro::Task<> read(const LateGuard &guard) override;
    QString number(qint64 CreatorDashboard::*field) const;
    void openSheet(const QString &which);
    // Ends a sheet's action: closes it with `done` shown, or keeps it open with its failure.
    void failSheet(const QString &what, std::exception_ptr failure);
    void showNotice(const QString &text) const;
    std::unique_ptr<CreatorService> service() const;

    Dependencies m_deps;
    std::optional<CreatorDashboard> m_dashboard;

    QString m_sheet;
    QString m_sheetError;
    bool m_busy = false;
    QString m_setupTitle;
    QString m_setupDescription;
    std::optional<qint64> m_setupCategory;
    bool m_setupMature = false;
    bool m_setupMatureTouched = false;
    bool m_goalEnabled = false;
    QString m_goalTitleField;
    QString m_followField;
    QString m_subField;
    QString m_zeloField;
    QDate m_scheduleDate;
    int m_scheduleHour = 0;
    int m_scheduleMinute = 0;
};
