#pragma once

#include <QLoggingCategory>
#include <QString>
#include <exception>

// The app's logging categories, one per area, all quiet by default: warnings show, debug and info are
// off until asked for (QT_LOGGING_RULES="zelvane.chat.debug=true", or "zelvane.*.debug=true" for all).
// Nothing logged may carry a token, a cookie or a password: a failure's text goes through
// ZvLog::failureText, which blanks them out.
Q_DECLARE_LOGGING_CATEGORY(lcApi) // zelvane.api: the API client, service writes, replies, pictures
Q_DECLARE_LOGGING_CATEGORY(lcSocket) // zelvane.socket: the chat's socket
Q_DECLARE_LOGGING_CATEGORY(lcChat) // zelvane.chat: messages, emoji, moderation
Q_DECLARE_LOGGING_CATEGORY(lcPlayer) // zelvane.player: the players, playback, qualities, the camera
Q_DECLARE_LOGGING_CATEGORY(lcStorage) // zelvane.storage: preferences, the file queue, secrets, caches
Q_DECLARE_LOGGING_CATEGORY(lcNotifications) // zelvane.notifications: desktop notices, live alerts
Q_DECLARE_LOGGING_CATEGORY(lcLinks) // zelvane.links: deep links, the single instance, link routing
Q_DECLARE_LOGGING_CATEGORY(lcNavigation) // zelvane.navigation: pages opened, answered, closed
Q_DECLARE_LOGGING_CATEGORY(lcSession) // zelvane.session: sign-in and the signed-in state
Q_DECLARE_LOGGING_CATEGORY(lcDiscovery) // zelvane.discovery: streams, home, explore, search, stories, clips
Q_DECLARE_LOGGING_CATEGORY(lcLive) // zelvane.live: the live screen, cast, picture-in-picture
Q_DECLARE_LOGGING_CATEGORY(lcAccount) // zelvane.account: profiles, following, the user service
Q_DECLARE_LOGGING_CATEGORY(lcCare) // zelvane.care: updates, presence, support, settings
Q_DECLARE_LOGGING_CATEGORY(lcApp) // zelvane.app: start-up, the shell, the host
Q_DECLARE_LOGGING_CATEGORY(lcDesign) // zelvane.design: theme, fonts, glass
// zelvane.trace: the steps of opening a stream (core/diag/steptrace.h), at info; on with ZELVANE_TRACE_OPEN.
Q_DECLARE_LOGGING_CATEGORY(lcTrace)

namespace ZvLog {

// What a caught failure says, fit for a log line: the text of our errors and of any std::exception, a
// thrown text, or "unknown failure"; secrets blanked out (scrubbed).
QString failureText(std::exception_ptr failure);

// For a catch block that lets a failure go: logs "<what>: <the failure's text>" of the exception being
// handled. Background work whose failure changes nothing the viewer sees logs at debug (the default);
// a failure that loses something logs at warning.
void swallowed(const QLoggingCategory &category, const char *what, QtMsgType level = QtDebugMsg);
// The same for a failure kept to be handled later.
void swallowed(const QLoggingCategory &category, const char *what, std::exception_ptr failure,
               QtMsgType level = QtDebugMsg);

// The text with the value of anything named like a secret (token, csrf, password, cookie, authorization,
// a bearer credential) replaced by "***".
QString scrubbed(QString text);

} // namespace ZvLog
