/*
 * Parses the site's badge text into a list of badges. Entries are separated by ";;" and their
 * fields by "|", in the order picture, colour, name and an optional kind. An entry with too few
 * fields is skipped, while a bad colour or picture field only leaves that property unset.
 */
#include "sitebadge.h"

#include "core/config/appconfig.h"

#include <algorithm>
#include <optional>

namespace {

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// "#" and at least six hexadecimal digits; six digits are opaque. Only the low 32 bits count, so
// only the last eight digits matter.
std::optional<QRgb> parseColour(const QString &field)
{
    if (!field.startsWith(u'#') || field.size() < 7)
        return std::nullopt;
    QString digits = field.mid(1);
    // "#5280FF" becomes "FF5280FF". Seven digits get no alpha added: "#1234567" is read as
    // 0x01234567.
    if (digits.size() == 6)
        digits.prepend(QStringLiteral("FF"));
    // Checks the digits beyond the last eight as well, and rejects a sign or "0x" that toUInt()
    // would accept.
    if (!std::all_of(digits.cbegin(), digits.cend(), isHexDigit))
        return std::nullopt;
    bool ok = false;
    const uint value = digits.right(8).toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return QRgb(value);
}

QString parsePicture(const QString &field)
{
    if (!field.startsWith(QLatin1String("img:")))
        return {};
    const QString rest = field.mid(4);
    // "img:/a.png" is put under the site's address; anything else after the prefix is kept as it
    // stands.
    if (rest.startsWith(u'/'))
        return AppConfig::siteUrl() + rest;
    return rest;
}

} // namespace

SiteBadge::SiteBadge(QString kind, QString name, QColor color, QString imageUrl)
    : m_kind(std::move(kind))
    , m_name(std::move(name))
    , m_color(color)
    , m_imageUrl(std::move(imageUrl))
{
}

bool SiteBadge::operator==(const SiteBadge &other) const
{
    // QColor compares its spec too; two absent colours or the same ARGB are the same colour here.
    const bool sameColour = m_color.isValid() == other.m_color.isValid()
        && (!m_color.isValid() || m_color.rgba() == other.m_color.rgba());
    return m_kind == other.m_kind && m_name == other.m_name && sameColour && m_imageUrl == other.m_imageUrl;
}

QList<SiteBadge> SiteBadge::parseCsv(const QString &text)
{
    QList<SiteBadge> badges;
    if (text.trimmed().isEmpty())
        return badges;

    const QStringList entries = text.split(QStringLiteral(";;"));
    for (const QString &entry : entries) {
        QStringList fields = entry.split(u'|');
        // This also drops the empty entry that a trailing ";;" leaves.
        if (fields.size() < 3)
            continue;
        // Trimming comes before parsing, because the colour and picture parsers look at the very
        // first character.
        for (QString &field : fields)
            field = field.trimmed();
        const QString kind = fields.size() >= 4 ? fields.at(3) : QString();
        const std::optional<QRgb> colour = parseColour(fields.at(1));
        badges.append(SiteBadge(kind, fields.at(2), colour ? QColor::fromRgba(*colour) : QColor(),
                                parsePicture(fields.at(0))));
    }

    // Done once the whole list is read, since the partner badge may come after the streamer badge
    // it replaces.
    if (anyPartner(badges)) {
        badges.removeIf([](const SiteBadge &badge) { return badge.kind() == QLatin1String(streamerKind); });
    }
    return badges;
}

bool SiteBadge::anyPartner(const QList<SiteBadge> &badges)
{
    return std::any_of(badges.cbegin(), badges.cend(),
                       [](const SiteBadge &badge) { return badge.kind() == QLatin1String(partnerKind); });
}
