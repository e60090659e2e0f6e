#pragma once

#include "brandmeta.h"
#include "core/text/outsidetext.h"
#include "design/glass/glasslook.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariantList>

// The small rules of the shared views, for QML and for tests: avatar letters and picture sources,
// skeleton measures, badge rows and brand marks.
class ZvWidgets : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The version line's number, for the footer of the menu, the profile and the settings.
    Q_PROPERTY(QString appVersion READ appVersion CONSTANT)

public:
    explicit ZvWidgets(QObject *parent = nullptr);

    static QString appVersion();

    // The first letter of the trimmed name, upper-cased; "?" for a blank name. A letter made of
    // several code points (an emoji, a letter with marks) stays whole.
    Q_INVOKABLE static QString avatarInitial(const QString &name);
    // Outside text made safe to put inside our own StyledText markup.
    Q_INVOKABLE static QString escapeHtml(const QString &text) { return text.toHtmlEscaped(); }
    // Whether a chat text is Persian or Arabic (a letter in U+0600..U+06FF): it then reads right to left.
    Q_INVOKABLE static bool containsRtl(const QString &text)
    {
        for (const QChar c : text)
            if (c.unicode() >= 0x0600 && c.unicode() <= 0x06FF)
                return true;
        return false;
    }
    // "name: message" for a chat line, its direction taken from the message alone. The name is set apart
    // (a first-strong isolate) so a Persian name can't turn an English line around, or the reverse; the
    // message is set apart in its own direction so its leading digits or Latin words stay on its side
    // of the ": ".
    Q_INVOKABLE static QString chatLine(const QString &nameMarkup, const QString &message)
    {
        const bool rtl = containsRtl(message);
        const QString mark = rtl ? QStringLiteral("\u200F") : QStringLiteral("\u200E");
        const QString isolate = rtl ? QStringLiteral("\u2067") : QStringLiteral("\u2066");
        return mark + OutsideText::isolated(nameMarkup) + mark + QStringLiteral(": ")
            + isolate + OutsideText::neutralised(message).toHtmlEscaped() + QStringLiteral("\u2069");
    }
    // The image loader's source for a network picture (ImageAddress::of), or "" when it would not follow `url`.
    Q_INVOKABLE static QString imageSource(const QString &url);
    // Pictures decode at twice their on-screen diameter: 4 · radius, to the nearest pixel.
    Q_INVOKABLE static int avatarDecodeWidth(qreal radius);

    // The text column beside a skeleton avatar: the screen width less 32 px of page margins and
    // 48 px of avatar, never below 80.
    Q_INVOKABLE static qreal skeletonTextWidth(qreal screenWidth);
    Q_INVOKABLE static qreal skeletonFraction(qreal screenWidth, qreal fraction);

    Q_INVOKABLE static BrandMeta brandMeta(const QString &kind);

    // Site badges from their packed text, as a list QML can hold.
    Q_INVOKABLE static QVariantList parseSiteBadges(const QString &text);
    // A chat author's badge row; `siteBadges` is a list of site badges or their packed text.
    Q_INVOKABLE static QVariantList chatBadges(bool isStreamer, bool isMod, bool isVip, bool isSubscriber,
                                               const QString &subBadge, const QVariant &siteBadges);
    Q_INVOKABLE static QString subscriberBadgeUrl(const QString &subBadge);

    // The in-app banner's card: a nearly opaque glass that always blurs, whatever the intensity.
    Q_INVOKABLE static GlassLook bannerCardLook(bool dark);
};
