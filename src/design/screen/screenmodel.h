#pragma once

#include "core/async/lateguard.h"
#include "core/errors/zverror.h"

#include <QCoroTask>
#include <QLoggingCategory>
#include <QObject>
#include <QQmlEngine>
#include <QQmlParserStatus>

// The load a screen's view-model shares with every other: it starts once QML has made the model,
// again on startLoad (the error view's retry) or startRefresh (the refresh control); the newest load
// wins, an older one's reply and failure are dropped. While it reads, `loading` is set (or
// `refreshing`, when a quiet load keeps what shows); a failure ends it with `error` set.
//
// A screen says what its load reads (read()), and where it needs to, what shows when there is
// nothing to read (prepare()), what a failure clears (readFailed()) and whether anything shows that
// a quiet load may keep (showsContent()). Its own properties notify on `changed` as these do.
class ScreenModel : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    // Read again under what shows.
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    Q_PROPERTY(ZvError error READ error NOTIFY changed)

public:
    bool loading() const { return m_loading; }
    bool refreshing() const { return m_refreshing; }
    bool hasError() const { return !m_error.isNull(); }
    const ZvError &error() const { return m_error; }

    // One load; `quiet` keeps what shows when something does and no failure stands, else the
    // skeleton stands in.
    QCoro::Task<> load(bool quiet = false);

    Q_INVOKABLE void startLoad();
    Q_INVOKABLE void startRefresh();

    void classBegin() override { }
    void componentComplete() override { startLoad(); }

Q_SIGNALS:
    void changed();

protected:
    // How a started load is named in the log, on `category`: literals ("loading the wheel").
    struct LogNames
    {
        const char *loading;
        const char *refreshing;
    };
    // `loadingAtFirst`: whether the model reads as loading before its first load.
    ScreenModel(const QLoggingCategory &category, LogNames names, QObject *parent, bool loadingAtFirst = true);

    // Before the read, in the same turn: false when there is nothing to read (signed out), and the
    // screen has set what shows instead; the load then ends with no failure.
    virtual bool prepare() { return true; }
    // What the screen reads and keeps. After each of its awaits it returns at once when `guard` is
    // gone: a newer load (or the model's end) took over. A throw is the load's failure.
    virtual QCoro::Task<> read(const LateGuard &guard) = 0;
    // After a failure of the newest load, before `changed`: what the failure clears. By default what
    // shows stays.
    virtual void readFailed() { }
    // Something loaded shows, which a quiet load keeps.
    virtual bool showsContent() const { return false; }

    // A failure outside the load (a purchase's) shown as the page's.
    void setError(ZvError error) { m_error = std::move(error); }
    const QLoggingCategory &logCategory() const { return m_category; }

private:
    const QLoggingCategory &m_category;
    const LogNames m_names;
    bool m_loading;
    bool m_refreshing = false;
    ZvError m_error;
    quint64 m_loads = 0;
};
