/*
 * Maps the name of a link kind to its glyph or letter, colour and label. A table covers the kinds
 * with a brand glyph; the lettered kind and the generic link are handled after it, so every lookup
 * gives a usable result.
 */
#include "brandmeta.h"

BrandMeta::BrandMeta(char32_t codePoint, bool brandsFont, QRgb color, QString label, QString letter)
    : m_codePoint(codePoint)
    , m_brandsFont(brandsFont)
    , m_color(color)
    , m_label(std::move(label))
    , m_letter(std::move(letter))
{
}

QString BrandMeta::glyph() const
{
    // Zero marks a kind without a glyph; converting it would give a string holding one null
    // character, which is not empty.
    if (!m_codePoint)
        return {};
    return QString::fromUcs4(&m_codePoint, 1);
}

BrandMeta BrandMeta::metaFor(const QString &kind)
{
    struct Entry
    {
        const char16_t *kind;
        char32_t codePoint;
        // The leading FF byte is the alpha, which color() keeps, so it is needed for an opaque
        // colour.
        QRgb color;
        const char16_t *label;
    };
    // Font Awesome 6 Brands code points.
    static constexpr Entry brands[] = {
        {u"instagram", 0xF16D, 0xFFE1306C, u"Instagram"},
        {u"youtube", 0xF167, 0xFFFF0000, u"YouTube"},
        {u"tiktok", 0xE07B, 0xFF69C9D0, u"TikTok"},
        {u"twitter", 0xE61B, 0xFF1DA1F2, u"X"}, // x-twitter
        {u"telegram", 0xF2C6, 0xFF229ED9, u"Telegram"},
        {u"discord", 0xF392, 0xFF5865F2, u"Discord"},
        {u"twitch", 0xF1E8, 0xFF9146FF, u"Twitch"},
        {u"spotify", 0xF1BC, 0xFF1DB954, u"Spotify"},
    };
    for (const Entry &entry : brands) {
        if (kind == QStringView(entry.kind))
            return BrandMeta(entry.codePoint, true, entry.color, QString::fromUtf16(entry.label));
    }
    // Font Awesome has no Kick logo.
    if (kind == QLatin1String("kick"))
        return BrandMeta(0, false, 0xFF53FC18, QStringLiteral("Kick"), QStringLiteral("K"));
    // "Instagram" with a capital ends up here too.
    return BrandMeta(0xF0C1, false, 0xFF1E56F5, QStringLiteral("Link")); // solid "link"
}
