#include "core/storage/uploadfile.h"
#include "platform/picker/pickedimage.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include "support/testenv.h"

namespace {

quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG chunk (big endian, with its CRC) or a RIFF chunk (little endian, padded to an even size).
QByteArray chunk(const QByteArray &type, const QByteArray &data, bool bigEndian)
{
    QByteArray size(4, '\0');
    if (bigEndian)
        qToBigEndian<quint32>(quint32(data.size()), size.data());
    else
        qToLittleEndian<quint32>(quint32(data.size()), size.data());
    if (!bigEndian)
        return type + size + data + QByteArray(data.size() & 1, '\0');
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(crc32(type + data), crc.data());
    return size + type + data + crc;
}

QByteArray encoded(const QImage &image, const char *format, int quality = -1)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.write(image);
    return buffer.data();
}

// A half transparent picture: transparent on the left, opaque red on the right.
QImage halfClear()
{
    QImage image(8, 4, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 0; y < 4; ++y)
        for (int x = 4; x < 8; ++x)
            image.setPixel(x, y, qRgba(220, 20, 20, 255));
    return image;
}

// A PNG with a text chunk and an EXIF chunk after its header.
QByteArray pngWithMetadata()
{
    QByteArray bytes = encoded(halfClear(), "png");
    const qsizetype afterHeader = 8 + 25;
    bytes.insert(afterHeader, chunk("tEXt", QByteArray("Comment\0at home", 15), true) + chunk("eXIf", QByteArrayLiteral("MM\0*GPS 35.6892N"), true));
    return bytes;
}

// Two 1 × 1 frames that loop, with a comment and an XMP block.
QByteArray animatedGif()
{
    const QByteArray header("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00", 19);
    const QByteArray loop("\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    const QByteArray comment = QByteArray("\x21\xfe\x07", 3) + "at home" + QByteArray(1, '\0');
    const QByteArray xmp = QByteArray("\x21\xff\x0bXMP DataXMP\x10", 15) + "GPS 35.6892N 51." + QByteArray(1, '\0');
    const QByteArray frame("\x21\xf9\x04\x04\x0a\x00\x00\x00\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00",
                           23);
    return header + loop + comment + xmp + frame + frame + QByteArray(1, '\x3b');
}

// A lossless WebP with transparency, its header saying it holds EXIF and XMP, and both blocks.
QByteArray webpWithMetadata()
{
    const QByteArray plain = encoded(halfClear(), "webp", 100);
    // The picture's own chunk, whatever Qt wrote around it.
    qsizetype at = 12;
    QByteArray picture;
    while (at + 8 <= plain.size()) {
        const QByteArray type = plain.mid(at, 4);
        const quint32 length = qFromLittleEndian<quint32>(plain.constData() + at + 4);
        if (type == "VP8L" || type == "VP8 ")
            picture = plain.mid(at, 8 + length + (length & 1));
        at += 8 + length + (length & 1);
    }
    QByteArray vp8x(10, '\0');
    vp8x[0] = char(0x10 | 0x08 | 0x04);
    vp8x[4] = char(8 - 1);
    vp8x[7] = char(4 - 1);
    QByteArray body = QByteArray("WEBP") + chunk("VP8X", vp8x, false) + picture
        + chunk("EXIF", QByteArrayLiteral("MM\0*GPS 35.6892N"), false) + chunk("XMP ", "<x>at home</x>", false);
    return chunk("RIFF", body, false).left(8) + body;
}

QByteArray jpegWithMetadata()
{
    QByteArray bytes = encoded(QImage(64, 48, QImage::Format_RGB32), "jpeg");
    QByteArray exif = QByteArray("Exif\0\0MM\0*\0\0\0\x08\0\0\0\0\0\0", 20) + "GPS 35.6892N at home";
    const int length = int(exif.size()) + 2;
    bytes.insert(2, QByteArray("\xFF\xE1", 2).append(char(length >> 8)).append(char(length & 0xFF)).append(exif));
    return bytes;
}

} // namespace

class TestPickedImage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A picked picture goes up in its format, its frames and its transparency kept, and only its
    // metadata (comments, EXIF with the place it was taken, XMP) left behind; the name it had does not
    // decide what it is.
    void keepsFormatFramesAndAlpha_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<int>("frames");
        QTest::addColumn<bool>("alpha");
        QTest::newRow("PNG with transparency") << pngWithMetadata() << ".png" << QByteArray("png") << 1 << true;
        QTest::newRow("animated GIF") << animatedGif() << ".gif" << QByteArray("gif") << 2 << false;
        QTest::newRow("WebP with transparency") << webpWithMetadata() << ".webp" << QByteArray("webp") << 1 << true;
        QTest::newRow("JPEG") << jpegWithMetadata() << ".jpg" << QByteArray("jpeg") << 1 << false;
    }

    void keepsFormatFramesAndAlpha()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, suffix);
        QFETCH(QByteArray, format);
        QFETCH(int, frames);
        QFETCH(bool, alpha);
        TestEnv env;
        QVERIFY(bytes.contains("35.6892"));
        const QString source = env.root() + QStringLiteral("/picked.bin");
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        file.close();

        const std::optional<QString> out = PickedImage::prepare(source, 1024, 88, QStringLiteral("zelvane-test"));
        QVERIFY(out);
        QVERIFY(out->endsWith(suffix));
        QVERIFY(UploadFile::isOurs(*out));
        QFile sent(*out);
        QVERIFY(sent.open(QIODevice::ReadOnly));
        const QByteArray written = sent.readAll();
        QVERIFY(!written.contains("35.6892"));
        QVERIFY(!written.contains("at home"));
        QBuffer buffer;
        buffer.setData(written);
        QImageReader reader(&buffer);
        QCOMPARE(reader.format(), format);
        QCOMPARE(reader.imageCount(), frames);
        const QImage image = reader.read();
        QVERIFY(!image.isNull());
        QCOMPARE(image.hasAlphaChannel(), alpha);
        if (alpha) {
            QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
            QCOMPARE(image.pixelColor(6, 2), QColor(220, 20, 20));
        }
        if (format == "webp")
            QCOMPARE(quint8(written.at(20)) & 0x0c, 0);
        UploadFile::discard(*out);
    }

    // Bytes that are no picture, or a picture's start cut short, give none.
    void refusesWhatIsNoPicture_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("text") << QByteArray("not a picture at all");
        QTest::newRow("GIF cut short") << animatedGif().left(40);
    }

    void refusesWhatIsNoPicture()
    {
        QFETCH(QByteArray, bytes);
        TestEnv env;
        const QString source = env.root() + QStringLiteral("/picked.png");
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        file.close();
        QVERIFY(!PickedImage::prepare(source, 1024, 88, QStringLiteral("zelvane-test")));
    }
};

QTEST_GUILESS_MAIN(TestPickedImage)
#include "tst_pickedimage.moc"
