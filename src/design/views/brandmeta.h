#pragma once

#include <QColor>
#include <QMetaType>
#include <QQmlEngine>
#include <QString>

// The look of one social link kind on a SocialBrandButton: a Font Awesome glyph (brands font, or
// the solid font for the generic link) or a letter for a network without a glyph, its colour and the
// network's name for the tooltip.
class BrandMeta
{
    Q_GADGET
    QML_VALUE_TYPE(brandMeta)
    Q_PROPERTY(QString glyph READ glyph CONSTANT)
    Q_PROPERTY(bool brandsFont READ brandsFont CONSTANT)
    Q_PROPERTY(QColor color READ color CONSTANT)
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(QString letter READ letter CONSTANT)

public:
    BrandMeta() = default;
    BrandMeta(char32_t codePoint, bool brandsFont, QRgb color, QString label, QString letter = {});

    // Kinds are matched exactly, in lower case; anything else is a plain link.
    static BrandMeta metaFor(const QString &kind);

    char32_t codePoint() const { return m_codePoint; }
    // The glyph as text, empty for a lettered kind.
    QString glyph() const;
    bool brandsFont() const { return m_brandsFont; }
    QColor color() const { return QColor::fromRgba(m_color); }
    QRgb rgba() const { return m_color; }
    const QString &label() const { return m_label; }
    const QString &letter() const { return m_letter; }

private:
    char32_t m_codePoint = 0;
    bool m_brandsFont = false;
    QRgb m_color = 0;
    QString m_label;
    QString m_letter;
};

Q_DECLARE_METATYPE(BrandMeta)
