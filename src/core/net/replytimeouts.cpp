/*
 * Two single-shot timers watch one reply. The step timer runs with the connect limit until the
 * first sign of progress, then restarts with the receive limit; the deadline is started once.
 */
#include "replytimeouts.h"

#include <QNetworkReply>

ReplyTimeouts::ReplyTimeouts(QNetworkReply *reply, const Limits &limits, QObject *parent)
    : QObject(parent)
    , m_reply(reply)
    , m_limits(limits)
{
    m_step.setSingleShot(true);
    m_deadline.setSingleShot(true);
    connect(reply, &QNetworkReply::requestSent, this, &ReplyTimeouts::dataSeen);
    connect(reply, &QNetworkReply::metaDataChanged, this, &ReplyTimeouts::dataSeen);
    connect(reply, &QNetworkReply::readyRead, this, &ReplyTimeouts::dataSeen);
    // Upload progress can end the connect phase but does not extend the receive limit afterwards.
    connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64) {
        if (sent > 0 && !m_receiving)
            dataSeen();
    });
    connect(reply, &QNetworkReply::finished, this, &ReplyTimeouts::stop);
    connect(&m_step, &QTimer::timeout, this, &ReplyTimeouts::giveUp);
    connect(&m_deadline, &QTimer::timeout, this, &ReplyTimeouts::giveUp);
    m_step.start(m_limits.connect);
    // Data that keeps trickling in restarts the step, not this.
    m_deadline.start(m_limits.total);
}

void ReplyTimeouts::stop()
{
    m_stopped = true;
    m_step.stop();
    m_deadline.stop();
}

void ReplyTimeouts::dataSeen()
{
    m_receiving = true;
    if (!m_stopped)
        m_step.start(m_limits.receive);
}

void ReplyTimeouts::giveUp()
{
    // Stopping comes first because abort() emits signals that could restart the step. m_expired is
    // set before it too, so a handler of finished can read expired().
    stop();
    m_expired = m_receiving ? NetworkError::Kind::ReceiveTimeout : NetworkError::Kind::ConnectTimeout;
    m_reply->abort();
}
