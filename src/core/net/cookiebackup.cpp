/*
 * Turns a cookie list into compact JSON and back, and decides whether such a copy should go back
 * into the jar. Attributes a cookie lacks are written as null, which decoding leaves unset.
 * Decoding fails in two grades: an entry that is no object or has no name is skipped, while a
 * malformed name, value or path rejects the whole list. The functions share no mutable state.
 */
#include "cookiebackup.h"

#include "core/json/jsonreader.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace CookieBackup {

QByteArray encode(const QList<QNetworkCookie> &cookies)
{
    QJsonArray list;
    for (const QNetworkCookie &c : cookies) {
        QJsonObject o;
        o.insert(QStringLiteral("name"), QString::fromUtf8(c.name()));
        o.insert(QStringLiteral("value"), QString::fromUtf8(c.value()));
        o.insert(QStringLiteral("domain"), c.domain().isEmpty() ? QJsonValue() : QJsonValue(c.domain()));
        o.insert(QStringLiteral("path"), c.path().isEmpty() ? QJsonValue() : QJsonValue(c.path()));
        o.insert(QStringLiteral("secure"), c.isSecure());
        o.insert(QStringLiteral("httpOnly"), c.isHttpOnly());
        // Milliseconds since the epoch; null marks a session cookie, which decode then gives no
        // expiry date.
        o.insert(QStringLiteral("expires"),
                 c.isSessionCookie() ? QJsonValue() : QJsonValue(c.expirationDate().toMSecsSinceEpoch()));
        list.append(o);
    }
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

bool isValidName(const QByteArray &name)
{
    if (name.isEmpty())
        return false;
    static const QByteArray separators("()<>@,;:\\\"/[]?={} \t");
    for (const char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        // Bytes from 127 up fail as well, so a name with any non-ASCII letter is refused.
        if (c <= 32 || c >= 127 || separators.contains(ch))
            return false;
    }
    return true;
}

bool isValidValue(const QByteArray &value)
{
    // One enclosing pair of quotes is allowed: "abc" in quotes passes, a"b does not. An empty
    // value passes, and so do bytes from 0x80 up.
    QByteArray v = value;
    if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"'))
        v = v.mid(1, v.size() - 2);
    for (const char ch : v) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x21 || c == 0x22 || c == 0x2C || c == 0x3B || c == 0x5C || c == 0x7F)
            return false;
    }
    return true;
}

bool isValidPath(const QString &path)
{
    for (const QChar ch : path) {
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7F || ch == QLatin1Char(';'))
            return false;
    }
    return true;
}

// An empty array gives an empty list, not nullopt, so callers can tell "no cookies" from
// "unreadable".
std::optional<QList<QNetworkCookie>> decode(const QByteArray &bytes)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return std::nullopt;
    QList<QNetworkCookie> cookies;
    for (const QJsonValue &entry : doc.array()) {
        if (!entry.isObject())
            continue;
        const QJsonObject o = entry.toObject();
        const QJsonValue nameValue = o.value(QLatin1String("name"));
        const QByteArray name = nameValue.isUndefined() || nameValue.isNull()
            ? QByteArray()
            : JsonReader::textForm(nameValue).toUtf8();
        // Must come before the validity check: isValidName refuses an empty name, which would
        // reject the whole list instead of this entry.
        if (name.isEmpty())
            continue;
        const QJsonValue valueValue = o.value(QLatin1String("value"));
        const QByteArray value = valueValue.isUndefined() || valueValue.isNull()
            ? QByteArray()
            : JsonReader::textForm(valueValue).toUtf8();
        if (!isValidName(name) || !isValidValue(value))
            return std::nullopt;
        QNetworkCookie cookie(name, value);
        const QJsonValue domain = o.value(QLatin1String("domain"));
        if (!domain.isUndefined() && !domain.isNull() && !JsonReader::textForm(domain).isEmpty())
            cookie.setDomain(JsonReader::textForm(domain));
        const QJsonValue path = o.value(QLatin1String("path"));
        if (!path.isUndefined() && !path.isNull() && !JsonReader::textForm(path).isEmpty()) {
            if (!isValidPath(JsonReader::textForm(path)))
                return std::nullopt;
            cookie.setPath(JsonReader::textForm(path));
        }
        // Only a JSON true sets the flag; 1 or "true" leaves it off.
        cookie.setSecure(o.value(QLatin1String("secure")) == QJsonValue(true));
        cookie.setHttpOnly(o.value(QLatin1String("httpOnly")) == QJsonValue(true));
        const QJsonValue expires = o.value(QLatin1String("expires"));
        // Null, text, zero or a negative number leaves a session cookie.
        if (expires.isDouble() && expires.toDouble() > 0)
            cookie.setExpirationDate(QDateTime::fromMSecsSinceEpoch(JsonReader::truncate(expires.toDouble())));
        cookies << cookie;
    }
    return cookies;
}

// Without a token any site cookie blocks the restore; with one, only the two session cookies do. A
// jar holding just "theme" is restored with a token, but not without.
bool shouldRestore(bool hasToken, const QList<QNetworkCookie> &siteCookies)
{
    if (!hasToken)
        return siteCookies.isEmpty();
    for (const QNetworkCookie &c : siteCookies) {
        if (c.name() == "remember_token" || c.name() == "PHPSESSID")
            return false;
    }
    return true;
}

} // namespace CookieBackup
