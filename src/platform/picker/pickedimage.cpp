#include "pickedimage.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QStandardPaths>
#include <QUuid>

std::optional<QString> PickedImage::reencode(const QString &sourcePath, int maxWidth, int quality, const QString &prefix)
{
    QFile file(sourcePath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QImageReader reader(&file);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    if (image.width() > maxWidth)
        image = image.scaledToWidth(maxWidth, Qt::SmoothTransformation);
    // JPEG keeps no transparency.
    if (image.hasAlphaChannel())
        image = image.convertToFormat(QImage::Format_RGB32);
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    QDir().mkpath(dir);
    const QString out = QDir(dir).filePath(QStringLiteral("%1-%2.jpg").arg(prefix, QUuid::createUuid().toString(QUuid::Id128)));
    QImageWriter writer(out, "jpeg");
    writer.setQuality(quality);
    if (!writer.write(image))
        return std::nullopt;
    return out;
}
