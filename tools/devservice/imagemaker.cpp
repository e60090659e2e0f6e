/*
 * Draws the service's pictures in memory, so that channels, categories and stories have images
 * without any picture files. Each public drawing method first looks in a shared cache under a key
 * made of the picture's kind and its owner, and on a miss paints, encodes and stores the bytes.
 * Colours derive from a hue, which makes a channel's pictures look related yet different from
 * another's. Fonts should be loaded before the first picture, because cached ones are not drawn
 * again.
 */
#include "imagemaker.h"

#include "catalog.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QRegularExpression>
#include <QTextLayout>

namespace {

// The family used for all text; it stays at this fallback if loadFonts() finds no usable file.
QString g_family = QStringLiteral("sans-serif");

QFont font(int pixelSize, QFont::Weight weight)
{
    QFont f(g_family);
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

// A quality of -1 leaves the choice to the image format's own default.
QByteArray encode(const QImage &image, const char *format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

QString initials(const QString &name)
{
    QStringList words;
    // Splits at blanks and at | _ . and -, then drops words that don't start with a letter or
    // digit, such as a lone emoji. "mina_mc" gives "MM".
    for (const QString &w : name.split(QRegularExpression(QStringLiteral("[\\s|_.\\-]+")), Qt::SkipEmptyParts)) {
        if (w.at(0).isLetterOrNumber())
            words.append(w);
    }
    if (words.isEmpty())
        return QStringLiteral("?");
    QString out = words.first().left(1).toUpper();
    // Two Persian letters side by side read as a word, not as initials: one letter for those.
    if (words.size() > 1 && !out.isRightToLeft())
        out += words.at(1).left(1).toUpper();
    return out;
}

// Draws wrapped text inside rect, right-aligned for right-to-left text, at most maxLines lines.
void drawParagraph(QPainter &p, const QRectF &rect, const QString &text, const QFont &f, int maxLines)
{
    const bool rtl = text.isRightToLeft();
    QTextOption option(rtl ? Qt::AlignRight : Qt::AlignLeft);
    option.setTextDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    option.setWrapMode(QTextOption::WordWrap);
    QTextLayout layout(text, f);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    int lines = 0;
    // Stops at maxLines or when the text is used up; text beyond that is dropped without an
    // ellipsis. Only the width of rect limits the layout, so callers pick maxLines to suit the
    // height.
    while (lines < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(rect.width());
        line.setPosition(QPointF(0, y));
        y += line.height();
        ++lines;
    }
    layout.endLayout();
    // Uses the pen the painter has at this moment, which is why callers set the colour first and
    // can call twice for a shadow.
    layout.draw(&p, rect.topLeft());
}

QColor hsl(int hue, double s, double l, double a = 1.0)
{
    // Hues may run past the circle or below zero: 380 becomes 20 and -30 becomes 330. The second
    // modulo is needed because % keeps the sign of a negative number.
    return QColor::fromHslF(((hue % 360) + 360) % 360 / 360.0, s, l, a);
}

// A soft two-tone background with a few translucent discs, so pictures do not look flat.
void paintBackdrop(QPainter &p, const QRectF &r, int hue)
{
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, hsl(hue, 0.65, 0.42));
    g.setColorAt(1, hsl(hue + 55, 0.7, 0.18));
    // Covers all of r, so callers that pass the whole picture need not clear the image first.
    p.fillRect(r, g);
    p.setPen(Qt::NoPen);
    // The centres lie at 15, 42, 69 and 96 percent of the width, alternately low and high, and the
    // discs grow from 35 to 59 percent of the height.
    for (int i = 0; i < 4; ++i) {
        const double cx = r.left() + r.width() * (0.15 + 0.27 * i);
        const double cy = r.top() + r.height() * ((i % 2) ? 0.2 : 0.85);
        const double radius = r.height() * (0.35 + 0.08 * i);
        QRadialGradient disc(QPointF(cx, cy), radius);
        disc.setColorAt(0, hsl(hue + 25 * i, 0.8, 0.65, 0.32));
        // Same colour at zero opacity, so a disc fades out instead of showing an edge.
        disc.setColorAt(1, hsl(hue + 25 * i, 0.8, 0.65, 0.0));
        p.setBrush(disc);
        p.drawEllipse(QPointF(cx, cy), radius, radius);
    }
}

} // namespace

void ImageMaker::loadFonts(const QString &repoDir)
{
    const QString dir = repoDir + QStringLiteral("/node_modules/vazirmatn/fonts/ttf/");
    for (const char *file : {"Vazirmatn-Regular.ttf", "Vazirmatn-Bold.ttf"}) {
        // The id is negative when the file can't be loaded; the family set so far then stays. Both
        // files are registered so that bold text has a real bold face to use.
        const int id = QFontDatabase::addApplicationFont(dir + QLatin1String(file));
        if (id >= 0 && !QFontDatabase::applicationFontFamilies(id).isEmpty())
            g_family = QFontDatabase::applicationFontFamilies(id).first();
    }
}

QByteArray ImageMaker::avatar(const Channel &c)
{
    // Only the username is in the key, so a channel whose name or hue changes later keeps the
    // picture first drawn.
    const QString key = QStringLiteral("avatar/") + c.username;
    if (auto it = m_cache.constFind(key); it != m_cache.cend())
        return *it;
    const int size = 256;
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // The circle leaves the corners unpainted, and a new QImage holds undefined pixels until it is
    // filled.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    QLinearGradient g(0, 0, size, size);
    g.setColorAt(0, hsl(c.hue, 0.7, 0.58));
    g.setColorAt(1, hsl(c.hue + 40, 0.75, 0.36));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(QRectF(0, 0, size, size));
    const QString letters = initials(c.displayName.isEmpty() ? c.username : c.displayName);
    p.setPen(Qt::white);
    // A single letter gets the larger size, as it has the circle to itself.
    p.setFont(font(letters.size() > 1 ? 100 : 124, QFont::Bold));
    p.drawText(QRectF(0, -6, size, size), Qt::AlignCenter, letters);
    // Painting has to be finished before the image is read for encoding.
    p.end();
    return m_cache.insert(key, encode(image, "PNG")).value();
}

QByteArray ImageMaker::thumbnail(const Channel &c, const Category *category)
{
    // The category isn't part of the key: the tag drawn is the one from the first call.
    const QString key = QStringLiteral("thumb/") + c.username;
    if (auto it = m_cache.constFind(key); it != m_cache.cend())
        return *it;
    const int w = 640, h = 360;
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    paintBackdrop(p, QRectF(0, 0, w, h), c.hue);

    // The card lays its own pills over the left corners, so the text keeps to the middle band.
    const QRectF titleBox(48, 96, w - 96, 170);
    QFont titleFont = font(40, QFont::Bold);
    // The shadow is the same text in translucent black, shifted by (2, 3) and drawn first so that
    // the white text lies over it.
    p.setPen(QColor(0, 0, 0, 90));
    drawParagraph(p, titleBox.translated(2, 3), c.title, titleFont, 3);
    p.setPen(Qt::white);
    drawParagraph(p, titleBox, c.title, titleFont, 3);

    // category may be null; the picture then simply has no tag.
    const QString tag = category ? category->name : QString();
    if (!tag.isEmpty()) {
        const QFont tagFont = font(20, QFont::Bold);
        const QFontMetricsF fm(tagFont);
        // Sized to the text with 14 pixels on each side and its right edge fixed at 616. A tag 80
        // wide gives a pill 108 wide that starts at 508.
        const QRectF pill(w - 24 - fm.horizontalAdvance(tag) - 28, 22, fm.horizontalAdvance(tag) + 28, 36);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 60));
        p.drawRoundedRect(pill, 18, 18);
        p.setPen(Qt::white);
        p.setFont(tagFont);
        p.drawText(pill, Qt::AlignCenter, tag);
    }
    p.setPen(QColor(255, 255, 255, 200));
    p.setFont(font(20, QFont::Normal));
    p.drawText(QRectF(48, h - 70, w - 96, 40), Qt::AlignRight | Qt::AlignVCenter,
               QLatin1Char('@') + c.username);
    p.end();
    return m_cache.insert(key, encode(image, "JPEG", 86)).value();
}

QByteArray ImageMaker::banner(const Channel &c)
{
    const QString key = QStringLiteral("banner/") + c.username;
    if (auto it = m_cache.constFind(key); it != m_cache.cend())
        return *it;
    const int w = 1280, h = 360;
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // Half a turn round the colour circle, so a channel of hue 40 gets a banner based on 220, set
    // off from its thumbnail.
    paintBackdrop(p, QRectF(0, 0, w, h), c.hue + 180);
    p.setPen(Qt::white);
    p.setFont(font(64, QFont::Bold));
    p.drawText(QRectF(0, 0, w, h), Qt::AlignCenter, c.displayName.isEmpty() ? c.username : c.displayName);
    p.end();
    return m_cache.insert(key, encode(image, "JPEG", 86)).value();
}

QByteArray ImageMaker::categoryCover(const Category &category, int hue)
{
    // Keyed by slug alone, so hue matters only the first time a category is drawn.
    const QString key = QStringLiteral("category/") + category.slug;
    if (auto it = m_cache.constFind(key); it != m_cache.cend())
        return *it;
    const int w = 168, h = 224;
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    paintBackdrop(p, QRectF(0, 0, w, h), hue);
    p.setPen(Qt::white);
    QTextOption option(Qt::AlignCenter);
    option.setWrapMode(QTextOption::WordWrap);
    p.setFont(font(26, QFont::Bold));
    p.drawText(QRectF(12, 12, w - 24, h - 24), category.name, option);
    p.end();
    return m_cache.insert(key, encode(image, "PNG")).value();
}

QByteArray ImageMaker::storyPhoto(const Channel &c, int index, const QString &caption)
{
    // The index keeps a channel's stories apart; the caption is not in the key, so a new text
    // under the same index returns the old picture.
    const QString key = QStringLiteral("story/%1/%2").arg(c.username).arg(index);
    if (auto it = m_cache.constFind(key); it != m_cache.cend())
        return *it;
    const int w = 720, h = 1280;
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // Each story moves 50 degrees on, so neighbours differ in colour: hue 330 with index 1 gives
    // 380, which hsl() wraps to 20.
    paintBackdrop(p, QRectF(0, 0, w, h), c.hue + 50 * index);
    const QRectF box(60, 440, w - 120, 400);
    const QFont f = font(56, QFont::Bold);
    p.setPen(QColor(0, 0, 0, 90));
    drawParagraph(p, box.translated(3, 4), caption, f, 4);
    p.setPen(Qt::white);
    drawParagraph(p, box, caption, f, 4);
    p.end();
    return m_cache[key] = encode(image, "JPEG", 85);
}
