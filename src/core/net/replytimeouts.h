#pragma once

#include "networkerror.h"

#include <QObject>
#include <QTimer>
#include <chrono>
#include <optional>

class QNetworkReply;

// The time limits of one HTTP request, ended by an abort when one runs out: `connect` until the
// request has gone out, `receive` the longest silence between two arrivals after that, and `total`
// the whole request, so a reply that trickles in never outlasts it. A stalled server would otherwise
// hold a request for ever: Qt's own transfer time-out is off for our requests.
class ReplyTimeouts : public QObject
{
    Q_OBJECT
public:
    struct Limits
    {
        std::chrono::milliseconds connect{12000};
        std::chrono::milliseconds receive{20000};
        std::chrono::milliseconds total{32000};
    };

    // Starts watching `reply` at once.
    ReplyTimeouts(QNetworkReply *reply, const Limits &limits, QObject *parent = nullptr);

    // Which limit ended the reply: a connect or a receive time-out; none while none has.
    std::optional<NetworkError::Kind> expired() const { return m_expired; }
    void stop();

private:
    void dataSeen();
    void giveUp();

    QNetworkReply *m_reply;
    Limits m_limits;
    bool m_receiving = false;
    bool m_stopped = false; // finished, given up or stopped: nothing restarts the limits
    std::optional<NetworkError::Kind> m_expired;
    QTimer m_step;
    QTimer m_deadline;
};
