#include "pickedimage.h"

#include "core/storage/uploadfile.h"

#include <QColorSpace>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <algorithm>
#include <cstring>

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
    // Only the picture goes up: its comments and what the camera wrote beside it (EXIF, with any
    // place it was taken) stay behind. Its colour space is part of how it looks and stays.
    QImage bare(image.size(), image.format());
    if (bare.isNull())
        return std::nullopt;
    const qsizetype rowBytes = std::min(image.bytesPerLine(), bare.bytesPerLine());
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(bare.scanLine(y), image.constScanLine(y), size_t(rowBytes));
    bare.setColorSpace(image.colorSpace());

    const QString out = UploadFile::newPath(prefix, QStringLiteral(".jpg"));
    if (out.isEmpty())
        return std::nullopt;
    QFile target(out);
    // Readable by the user alone before a byte of the picture is in it.
    if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly) || !UploadFile::seal(out)) {
        target.remove();
        return std::nullopt;
    }
    QImageWriter writer(&target, "jpeg");
    writer.setQuality(quality);
    if (!writer.write(bare)) {
        target.remove();
        return std::nullopt;
    }
    target.close();
    return out;
}
