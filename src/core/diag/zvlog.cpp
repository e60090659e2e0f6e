#include "zvlog.h"

#include "core/errors/zverror.h"

#include <QRegularExpression>

namespace {

// The open trace is asked for by its own switch as well as by the logging rules.
QtMsgType traceThreshold()
{
    return qEnvironmentVariableIsSet("ZELVANE_TRACE_OPEN") ? QtInfoMsg : QtWarningMsg;
}

} // namespace

Q_LOGGING_CATEGORY(lcApi, "zelvane.api", QtWarningMsg)
Q_LOGGING_CATEGORY(lcSocket, "zelvane.socket", QtWarningMsg)
Q_LOGGING_CATEGORY(lcChat, "zelvane.chat", QtWarningMsg)
Q_LOGGING_CATEGORY(lcPlayer, "zelvane.player", QtWarningMsg)
Q_LOGGING_CATEGORY(lcStorage, "zelvane.storage", QtWarningMsg)
Q_LOGGING_CATEGORY(lcNotifications, "zelvane.notifications", QtWarningMsg)
Q_LOGGING_CATEGORY(lcLinks, "zelvane.links", QtWarningMsg)
Q_LOGGING_CATEGORY(lcNavigation, "zelvane.navigation", QtWarningMsg)
Q_LOGGING_CATEGORY(lcSession, "zelvane.session", QtWarningMsg)
Q_LOGGING_CATEGORY(lcDiscovery, "zelvane.discovery", QtWarningMsg)
Q_LOGGING_CATEGORY(lcLive, "zelvane.live", QtWarningMsg)
Q_LOGGING_CATEGORY(lcAccount, "zelvane.account", QtWarningMsg)
Q_LOGGING_CATEGORY(lcCare, "zelvane.care", QtWarningMsg)
Q_LOGGING_CATEGORY(lcApp, "zelvane.app", QtWarningMsg)
Q_LOGGING_CATEGORY(lcDesign, "zelvane.design", QtWarningMsg)
Q_LOGGING_CATEGORY(lcTrace, "zelvane.trace", traceThreshold())

QString ZvLog::failureText(std::exception_ptr failure)
{
    if (!failure)
        return QStringLiteral("no failure");
    const QString text = ZvError::fromException(failure).textForm();
    return text.isEmpty() ? QStringLiteral("unknown failure") : scrubbed(text);
}

void ZvLog::swallowed(const QLoggingCategory &category, const char *what, QtMsgType level)
{
    swallowed(category, what, std::current_exception(), level);
}

void ZvLog::swallowed(const QLoggingCategory &category, const char *what, std::exception_ptr failure,
                      QtMsgType level)
{
    if (!category.isEnabled(level))
        return;
    const QByteArray line = QByteArray(what) + ": " + failureText(failure).toUtf8();
    const QMessageLogger logger;
    switch (level) {
    case QtDebugMsg:
        logger.debug(category, "%s", line.constData());
        break;
    case QtInfoMsg:
        logger.info(category, "%s", line.constData());
        break;
    case QtWarningMsg:
        logger.warning(category, "%s", line.constData());
        break;
    default:
        logger.critical(category, "%s", line.constData());
        break;
    }
}

QString ZvLog::scrubbed(QString text)
{
    // A credential header's whole value; a secret-named key's value, quoted (JSON) or up to the next
    // separator (a query, a form); one written after the name in prose ("csrf: 5f0c…", "token 5f0c…",
    // as a service's error may quote it), when it looks like a credential (long, with a digit); a
    // bearer credential anywhere.
    static const QRegularExpression header(
        QStringLiteral(R"((?i)\b((?:set-)?cookie|authorization|x-csrf-token)(\s*:\s*)[^\r\n]*)"));
    static const QString key = QStringLiteral(
        R"([\w-]*(?:token|csrf|password|passwd|secret|sessid|session|cookie)[\w-]*)");
    static const QRegularExpression quoted(QStringLiteral(R"((?i)(%1)("\s*:\s*")[^"]*)").arg(key));
    static const QRegularExpression assigned(QStringLiteral(R"((?i)(%1)(\s*=\s*)[^\s&"',;]+)").arg(key));
    static const QRegularExpression bearer(QStringLiteral(R"((?i)\b(bearer)\s+[^\s"',;]+)"));
    static const QRegularExpression named(
        QStringLiteral(R"((?i)(%1)(\s*:\s*|\s+)(?=[\w.~+/=-]*\d)[\w.~+/=-]{16,})").arg(key));
    text.replace(header, QStringLiteral("\\1\\2***"));
    text.replace(quoted, QStringLiteral("\\1\\2***"));
    text.replace(assigned, QStringLiteral("\\1\\2***"));
    text.replace(bearer, QStringLiteral("\\1 ***"));
    text.replace(named, QStringLiteral("\\1\\2***"));
    return text;
}
