#pragma once

#include "core/async/zvstart.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>

// The cast sheet's logic: whether the AirPlay entry shows (the host's answer), the copy entry (a
// playlist address to copy), and what each entry does. The sheet closes on `finished`; `notice` is a
// snack bar text for the page below. Answers that arrive after the sheet closed change nothing.
class CastSheetModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString username MEMBER m_username NOTIFY changed)
    Q_PROPERTY(QString channelName MEMBER m_channelName NOTIFY changed)
    Q_PROPERTY(QString streamUrl MEMBER m_streamUrl NOTIFY changed)
    Q_PROPERTY(bool airPlaySupported READ airPlaySupported NOTIFY changed)
    Q_PROPERTY(bool canCopy READ canCopy NOTIFY changed)
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY changed)

public:
    using QObject::QObject;

    bool airPlaySupported() const { return m_airPlaySupported; }
    bool canCopy() const;
    bool shown() const { return m_shown; }
    // Showing asks the host about AirPlay again; hiding drops every answer still on its way.
    void setShown(bool shown);

    QCoro::Task<> askAirPlay();
    QCoro::Task<> airPlay();
    QCoro::Task<> share();
    QCoro::Task<> openInBrowser();
    Q_INVOKABLE void chooseAirPlay() { zvStart(airPlay(), lcLive(), "casting with AirPlay"); }
    Q_INVOKABLE void chooseShare() { zvStart(share(), lcLive(), "sharing the stream"); }
    Q_INVOKABLE void chooseBrowser()
    {
        zvStart(openInBrowser(), lcLive(), "opening the stream in the browser");
    }
    Q_INVOKABLE void chooseCopy();

Q_SIGNALS:
    void changed();
    void notice(const QString &text);
    void finished();

private:
    QString m_username;
    QString m_channelName;
    QString m_streamUrl;
    bool m_airPlaySupported = false;
    bool m_shown = false;
    quint64 m_showing = 0;
};
