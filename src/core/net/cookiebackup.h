#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkCookie>
#include <optional>

// The copy of the site's cookies kept beside the jar, from which a start restores the session when
// the jar has lost it. It is a JSON list of {name, value, domain, path, secure, httpOnly, expires}.
namespace CookieBackup {

QByteArray encode(const QList<QNetworkCookie> &cookies);

// Reads a backup. Entries that aren't objects or have no name are skipped; any entry the cookie rules
// refuse (or a text that isn't a JSON list) fails the whole read.
std::optional<QList<QNetworkCookie>> decode(const QByteArray &bytes);

// Whether a start should restore from the backup, given the jar's cookies for the site.
bool shouldRestore(bool hasToken, const QList<QNetworkCookie> &siteCookies);

// Names and values that would change what a Cookie header says are refused.
bool isValidName(const QByteArray &name);
bool isValidValue(const QByteArray &value);
bool isValidPath(const QString &path);

} // namespace CookieBackup
