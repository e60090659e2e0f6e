/*
 * Makes an upload copy of a picked picture without the metadata beside it. prepare() reads the
 * whole file and decodes it, which also rejects what Qt cannot read. PNG, GIF and WebP then go
 * through the stripped functions, which copy the original bytes block by block, so pixels and
 * animation aren't encoded again. JPEG and other formats Qt can write are encoded anew from a bare
 * copy of the pixels. The stripped functions answer empty bytes for a structure they cannot
 * follow, and prepare() then gives no path.
 */
#include "pickedimage.h"

#include "core/storage/uploadfile.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace {

// Opens a new upload file readable by the user alone before a byte of the picture is in it, lets `write`
// fill it, and answers its path; the file goes again when anything fails.
template<typename Write>
std::optional<QString> writeUpload(const QString &prefix, const QString &suffix, Write write)
{
    const QString out = UploadFile::newPath(prefix, suffix);
    if (out.isEmpty())
        return std::nullopt;
    QFile target(out);
    // The order matters: NewOnly refuses a file that already exists, and `write` runs only once
    // the file is sealed.
    if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly) || !UploadFile::seal(out) || !write(target)) {
        target.remove();
        return std::nullopt;
    }
    target.close();
    return out;
}

// The picture alone: a copy of its pixels without the texts the reader kept beside them. Its colour
// space is part of how it looks and stays.
QImage bareCopy(const QImage &image)
{
    QImage bare(image.size(), image.format());
    if (bare.isNull())
        return bare;
    // The two images may pad their rows differently; the shorter row length keeps the copy inside
    // both buffers.
    const qsizetype rowBytes = std::min(image.bytesPerLine(), bare.bytesPerLine());
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(bare.scanLine(y), image.constScanLine(y), size_t(rowBytes));
    // In indexed formats the copied pixels are only indices, meaningless without this table.
    bare.setColorTable(image.colorTable());
    bare.setColorSpace(image.colorSpace());
    return bare;
}

// Like littleEndian32, checks no bounds: the caller makes sure four bytes remain at `at`.
quint32 bigEndian32(const QByteArray &bytes, qsizetype at)
{
    return qFromBigEndian<quint32>(bytes.constData() + at);
}

quint32 littleEndian32(const QByteArray &bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

} // namespace

QByteArray PickedImage::strippedPng(const QByteArray &bytes)
{
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    if (!bytes.startsWith(signature))
        return {};
    QByteArray out = signature;
    qsizetype at = signature.size();
    // A chunk is 4 bytes of length, 4 of type, the data and a 4-byte checksum, so 13 bytes of data
    // make 25 in all. Kept chunks are copied whole, and their checksums stay right.
    while (at + 12 <= bytes.size()) {
        const quint32 length = bigEndian32(bytes, at);
        // Compared with what remains before anything is added to `at`; the loop condition keeps
        // the subtraction from going below zero.
        if (length > quint32(bytes.size() - at - 12))
            return {};
        const QByteArray type = bytes.mid(at + 4, 4);
        const qsizetype whole = 12 + qsizetype(length);
        // Texts (comments, the software, XMP in iTXt), EXIF and the time it was last written.
        static const QList<QByteArray> dropped{"tEXt", "zTXt", "iTXt", "eXIf", "tIME"};
        if (!dropped.contains(type))
            out += bytes.mid(at, whole);
        at += whole;
        // Whatever follows IEND is left out, and a file that ends without it is refused.
        if (type == "IEND")
            return out;
    }
    return {};
}

QByteArray PickedImage::strippedGif(const QByteArray &bytes)
{
    if (bytes.size() < 13 || !(bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a")))
        return {};
    // The top bit says a colour table follows and the low three bits give its size: 0xf7 means 3 *
    // (2 << 7) = 768 bytes, or 256 colours.
    const auto tableSize = [](char packed) { return (packed & 0x80) ? 3 * (2 << (packed & 0x07)) : 0; };
    qsizetype at = 13 + tableSize(bytes.at(10));
    if (at > bytes.size())
        return {};
    QByteArray out = bytes.left(at);
    // The end of the data sub-blocks that start at `from`, or -1 when they run past the file.
    const auto subBlocksEnd = [&bytes](qsizetype from) -> qsizetype {
        while (from < bytes.size()) {
            const int size = quint8(bytes.at(from));
            // Steps over the size byte and its data; a size of zero closes the chain.
            from += 1 + size;
            if (size == 0)
                return from <= bytes.size() ? from : -1;
        }
        return -1;
    };
    while (at < bytes.size()) {
        const char block = bytes.at(at);
        if (block == 0x3b) {
            out += block;
            return out;
        }
        if (block == 0x2c) {
            if (at + 10 > bytes.size())
                return {};
            // Ten bytes of image descriptor, the local colour table if any, and one byte of LZW
            // code size come before the sub-blocks. Without a table, an image at 100 has its data
            // at 111.
            const qsizetype data = at + 10 + tableSize(bytes.at(at + 9)) + 1;
            const qsizetype end = data <= bytes.size() ? subBlocksEnd(data) : -1;
            if (end < 0)
                return {};
            out += bytes.mid(at, end - at);
            at = end;
        } else if (block == 0x21) {
            if (at + 2 > bytes.size())
                return {};
            const quint8 label = quint8(bytes.at(at + 1));
            const qsizetype end = subBlocksEnd(at + 2);
            if (end < 0)
                return {};
            // Comments go, and application blocks (XMP among them) but the looping and colour ones.
            bool keep = label != 0xfe;
            // An application block's first sub-block is its 11-byte name, so its size is at `at +
            // 2` and the name starts at `at + 3`. The size byte exists, since subBlocksEnd() has
            // read it.
            if (label == 0xff) {
                const QByteArray app = bytes.mid(at + 3, 11);
                keep = quint8(bytes.at(at + 2)) == 11
                    && (app == "NETSCAPE2.0" || app == "ANIMEXTS1.0" || app == "ICCRGBG1012");
            }
            if (keep)
                out += bytes.mid(at, end - at);
            at = end;
        } else {
            // An unknown block has no known length, so the walk cannot go on.
            return {};
        }
    }
    return {};
}

QByteArray PickedImage::strippedWebp(const QByteArray &bytes)
{
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WEBP")
        return {};
    // The RIFF size leaves out the first 8 bytes. Bytes after the stated end are not copied, and a
    // size larger than the file is cut to the file.
    const qsizetype end = std::min<qsizetype>(bytes.size(), 8 + qsizetype(littleEndian32(bytes, 4)));
    QByteArray out = bytes.left(12);
    qsizetype at = 12;
    while (at + 8 <= end) {
        const QByteArray type = bytes.mid(at, 4);
        const quint32 length = littleEndian32(bytes, at + 4);
        if (length > quint32(end - at - 8))
            return {};
        // Chunks are padded to even length: 5 bytes of data take 8 + 5 + 1 = 14. The limit allows
        // for a last chunk whose padding is absent.
        const qsizetype whole = std::min<qsizetype>(end - at, 8 + qsizetype(length) + (length & 1));
        if (type == "VP8X" && length >= 10) {
            QByteArray header = bytes.mid(at, whole);
            // The header no longer says the file holds EXIF or XMP.
            header[8] = char(quint8(header.at(8)) & ~0x0c);
            out += header;
        } else if (type != "EXIF" && type != "XMP ") {
            out += bytes.mid(at, whole);
        }
        at += whole;
    }
    // Refuses a file with a few stray bytes too short for a chunk header, or with no chunk kept.
    if (at != end || out.size() == 12)
        return {};
    // Dropped chunks shorten the file, so its size is written again: 1000 bytes less a 100-byte
    // EXIF chunk gives 900 - 8 = 892.
    qToLittleEndian<quint32>(quint32(out.size() - 8), out.data() + 4);
    return out;
}

std::optional<QString> PickedImage::prepare(const QString &sourcePath, int maxWidth, int quality, const QString &prefix)
{
    QFile file(sourcePath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    // Turns the pixels as the orientation tag asks, because the newly encoded file won't carry
    // that tag.
    reader.setAutoTransform(true);
    const QByteArray format = reader.format();
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;

    const auto kept = [&](const QByteArray &stripped, const QString &suffix) -> std::optional<QString> {
        if (stripped.isEmpty())
            return std::nullopt;
        // A short write counts as a failure, and writeUpload() then removes the file.
        return writeUpload(prefix, suffix, [&](QFile &target) { return target.write(stripped) == stripped.size(); });
    };
    if (format == "png")
        return kept(strippedPng(bytes), QStringLiteral(".png"));
    if (format == "gif")
        return kept(strippedGif(bytes), QStringLiteral(".gif"));
    if (format == "webp")
        return kept(strippedWebp(bytes), QStringLiteral(".webp"));

    const bool jpeg = format == "jpeg";
    if (!jpeg && !QImageWriter::supportedImageFormats().contains(format))
        return std::nullopt;
    // Only a JPEG wider than the limit shrinks, keeping its proportions: 4000 x 3000 with a limit
    // of 1000 becomes 1000 x 750.
    if (jpeg && image.width() > maxWidth)
        image = image.scaledToWidth(maxWidth, Qt::SmoothTransformation);
    // Taken after scaling, so that the image handed to the writer is the one without texts.
    const QImage bare = bareCopy(image);
    if (bare.isNull())
        return std::nullopt;
    const QString suffix = jpeg ? QStringLiteral(".jpg") : QLatin1Char('.') + QString::fromLatin1(format);
    return writeUpload(prefix, suffix, [&](QFile &target) {
        QImageWriter writer(&target, format);
        if (jpeg)
            writer.setQuality(quality);
        return writer.write(bare);
    });
}
