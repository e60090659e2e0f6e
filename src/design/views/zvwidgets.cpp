/*
 * Gives QML the small calculations and lookups the shared widgets need: initials, decode and
 * skeleton widths, badges and the banner's look. The methods keep no state, and several only
 * forward to the class that does the work. Badge lists leave as QVariantList, and siteBadgesOf()
 * takes them back in, so the result of parseSiteBadges() can be given to chatBadges().
 */
#include "zvwidgets.h"

#include "core/config/appconfig.h"
#include "core/net/imageaddress.h"
#include "core/values/variantlist.h"
#include "chatbadge.h"
#include "sitebadge.h"

#include <QJSValue>
#include <QTextBoundaryFinder>
#include <QtMath>
#include <algorithm>

ZvWidgets::ZvWidgets(QObject *parent)
    : QObject(parent)
{
}

QString ZvWidgets::avatarInitial(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("?");
    // Cuts after the first whole grapheme, so an emoji made of several code units or a letter with
    // a combining mark isn't split.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, trimmed);
    const qsizetype end = graphemes.toNextBoundary();
    return trimmed.left(end > 0 ? end : 1).toUpper();
}

QString ZvWidgets::imageSource(const QString &url)
{
    return ImageAddress::of(url);
}

int ZvWidgets::avatarDecodeWidth(qreal radius)
{
    // Two pixels for each unit of the diameter: a radius of 20 is 40 across and decodes at 80.
    return qRound(4 * radius);
}

qreal ZvWidgets::skeletonTextWidth(qreal screenWidth)
{
    // A 400 wide screen gives 320; at 160 or less the width stays at 80, so it never shrinks to
    // nothing or below.
    return std::max<qreal>(80, screenWidth - 32 - 48);
}

qreal ZvWidgets::skeletonFraction(qreal screenWidth, qreal fraction)
{
    return skeletonTextWidth(screenWidth) * fraction;
}

BrandMeta ZvWidgets::brandMeta(const QString &kind)
{
    return BrandMeta::metaFor(kind);
}

namespace {

QList<SiteBadge> siteBadgesOf(QVariant value)
{
    // An array from QML may arrive wrapped in a QJSValue; unwrapped first, it can pass the type
    // checks below as a text or a list.
    if (value.metaType() == QMetaType::fromType<QJSValue>())
        value = value.value<QJSValue>().toVariant();
    if (value.metaType() == QMetaType::fromType<QString>())
        return SiteBadge::parseCsv(value.toString());
    QList<SiteBadge> badges;
    const QVariantList list = value.toList();
    for (const QVariant &item : list) {
        // Entries of another type are skipped, and a value that is neither text nor list gives no
        // badges.
        if (item.metaType() == QMetaType::fromType<SiteBadge>())
            badges.append(item.value<SiteBadge>());
    }
    return badges;
}

} // namespace

QVariantList ZvWidgets::parseSiteBadges(const QString &text)
{
    return toVariantList(SiteBadge::parseCsv(text));
}

QVariantList ZvWidgets::chatBadges(bool isStreamer, bool isMod, bool isVip, bool isSubscriber,
                                   const QString &subBadge, const QVariant &siteBadges)
{
    return toVariantList(ChatBadge::forRow(isStreamer, isMod, isVip, isSubscriber, subBadge, siteBadgesOf(siteBadges)));
}

QString ZvWidgets::subscriberBadgeUrl(const QString &subBadge)
{
    return ChatBadge::subscriberBadgeUrl(subBadge);
}

GlassLook ZvWidgets::bannerCardLook(bool dark)
{
    GlassLook look;
    look.blurSigma = 18;
    // A plain fill: both gradient stops the same colour, taken at full strength.
    const QColor fill = dark ? QColor::fromRgba(0xE6151826) : QColor::fromRgbF(1, 1, 1, 0.92f);
    // The fill carries its own alpha, 0.92 when light and 0xE6 of 0xFF, about 0.9, when dark, so a
    // fillOpacity of 1 is not an opaque card.
    look.gradient = {fill, fill};
    look.fillOpacity = 1;
    look.border = QColor::fromRgbF(1, 1, 1, dark ? 0.16f : 0.35f);
    look.hasShadow = true;
    look.shadow = QColor::fromRgbF(0, 0, 0, 0.28f);
    look.shadowBlurRadius = 18;
    look.shadowOffsetY = 8;
    return look;
}

QString ZvWidgets::appVersion()
{
    return QString::fromLatin1(AppConfig::version);
}
