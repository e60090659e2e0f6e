#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

struct Category;
struct Channel;

// Pictures the sample data points at, drawn once on first request and kept.
class ImageMaker
{
public:
    // Registers Vazirmatn from the repository's npm tree when it is there; the
    // system fonts serve otherwise (Persian then depends on what is installed).
    static void loadFonts(const QString &repoDir);

    QByteArray avatar(const Channel &channel); // PNG, 256 × 256
    QByteArray thumbnail(const Channel &channel, const Category *category); // JPEG, 640 × 360
    QByteArray banner(const Channel &channel); // JPEG, 1280 × 360
    QByteArray categoryCover(const Category &category, int hue); // PNG, 168 × 224
    QByteArray storyPhoto(const Channel &channel, int index, const QString &caption); // JPEG, 720 × 1280

private:
    QHash<QString, QByteArray> m_cache;
};
