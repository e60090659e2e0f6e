/*
 * Turns a chat message into the values a row is drawn with: background tint, name colour, clock
 * text, quoted reply and whether moderator buttons show. The functions are static and keep no
 * state between calls, so a row can ask in any order. The one link between them runs through the
 * caller: `tint` takes the answer of `repliesTo` as a flag. Where several cases fit one message,
 * the first match wins.
 */
#include "chatrowlook.h"

#include "core/text/outsidetext.h"

#include "core/values/zvuser.h"

#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>

ChatRowLook::ChatRowLook(QObject *parent)
    : QObject(parent)
{
}

bool ChatRowLook::repliesTo(const ChatMessage &message, const std::optional<ZvUser> &viewer)
{
    if (!viewer || !message.hasReply())
        return false;
    const auto same = [](const std::optional<QString> &named, const QString &mine) {
        // A missing name becomes empty and is turned away before the compare; otherwise it would
        // equal a viewer's blank name.
        const QString name = named.value_or(QString()).trimmed();
        return !name.isEmpty() && name.compare(mine.trimmed(), Qt::CaseInsensitive) == 0;
    };
    return same(message.replyUsername(), viewer->username()) || same(message.replyDisplayName(), viewer->displayName());
}

QColor ChatRowLook::tint(const ChatMessage &m, bool repliesToMe, bool alternate, bool dark)
{
    const auto rgba = [](QRgb rgb, double alpha) {
        // `fromRgb` ignores the alpha byte and gives an opaque colour, so the opacity is set
        // afterwards.
        QColor c = QColor::fromRgb(rgb);
        c.setAlphaF(float(alpha));
        return c;
    };
    // The order is the priority: an event line that also answers the viewer gets the reply tint.
    if (repliesToMe)
        return rgba(0x1E56F5, dark ? 0.28 : 0.18);
    if (m.isZeloEvent())
        return rgba(0xFFB020, dark ? 0.16 : 0.14);
    if (m.isSubEvent())
        return rgba(0x7C5CFF, dark ? 0.18 : 0.12);
    if (m.isGiftSubEvent())
        return rgba(0xE91E8C, dark ? 0.18 : 0.12);
    if (alternate)
        return dark ? rgba(0xFFFFFF, 0.035) : rgba(0x000000, 0.07);
    return rgba(0x000000, dark ? 0.14 : 0.025);
}

QColor ChatRowLook::nameColor(const ChatMessage &m)
{
    if (m.showAdminBadge())
        return QColor::fromRgb(0xF59E0B);
    if (m.isMod())
        return QColor::fromRgb(0x34D399);
    if (m.isStreamer())
        return QColor::fromRgb(0xFFB020);
    return QColor::fromRgb(0x5280FF);
}

QString ChatRowLook::timeText(const QString &createdAt)
{
    if (createdAt.isEmpty())
        return {};
    // ISO 8601: a date, "T" or a blank, a time, optional fractions, an optional zone.
    static const QRegularExpression iso(QStringLiteral(
        "^(\\d{4}-\\d{2}-\\d{2})[T ](\\d{2}:\\d{2}(?::\\d{2}(?:[.,]\\d+)?)?)(Z|[+-]\\d{2}(?::?\\d{2})?)?$"));
    const QRegularExpressionMatch m = iso.match(createdAt);
    if (m.hasMatch()) {
        QString text = m.captured(1) + QLatin1Char('T') + m.captured(2).replace(QLatin1Char(','), QLatin1Char('.'));
        QString zone = m.captured(3);
        if (zone.size() == 3) // "+03"
            zone += QStringLiteral(":00");
        else if (zone.size() == 5) // "+0330"
            zone.insert(3, QLatin1Char(':'));
        // Text without a zone is read as local time, so its hour stays as written.
        QDateTime when = QDateTime::fromString(text + zone, Qt::ISODateWithMs);
        if (!when.isValid())
            when = QDateTime::fromString(text + zone, Qt::ISODate);
        if (when.isValid())
            return when.toLocalTime().toString(QStringLiteral("HH:mm"));
    }
    // Reached when no valid date came out: "2024-13-45T10:20" fits the pattern but has no month
    // 13, and characters 11 to 15 give "10:20".
    if (createdAt.size() >= 16)
        return createdAt.mid(11, 5);
    if (createdAt.size() >= 5)
        return createdAt;
    return {};
}

double ChatRowLook::timeSize(double fontSize)
{
    // Size 14 gives 12, 11 is raised to 10 and 18 is held at 14.
    return std::clamp(fontSize - 2, 10.0, 14.0);
}

bool ChatRowLook::showsModButtons(const ChatMessage &m, bool canModerate, bool preference, qint64 viewerId)
{
    // Stored lines have positive ids; a row still on its way has a negative one and gets no
    // buttons.
    const bool own = viewerId > 0 && m.userId() == viewerId;
    return canModerate && preference && m.id() > 0 && !own && !m.showAdminBadge() && !m.isSystemEvent();
}

QString ChatRowLook::quoteText(const ChatMessage &m)
{
    return OutsideText::isolated(m.replyName().value_or(QString())) + QStringLiteral(": ")
        + OutsideText::isolated(m.replyMessage().value_or(QString()));
}

QString ChatRowLook::isolatedName(const ChatMessage &m)
{
    return OutsideText::leftToRight(m.name());
}
