/*
 * Checks the way of a picture from an address to a texture: the loader fetches and decodes it,
 * keeps it in a size-limited memory cache under a key of address and size, and the provider hands
 * it to the QML engine. The cache tests use a DecodedImageCache on its own with generated squares.
 * The loader tests mostly go through request(), which asks as the engine does and waits for the
 * answer, against a fake service that scripts replies by path and logs the requests. init and
 * cleanup give every test, and every data row, a fresh folder, service, loader and provider.
 */
#include "shell/ui/imagecache/decodedimagecache.h"
#include "shell/ui/imagecache/networkimageprovider.h"
#include "core/net/imageaddress.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QQuickTextureFactory>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <optional>

#include "support/fakeservice.h"

namespace {
// 64 × 64 in ARGB32: 16 KiB decoded.
QImage square(QRgb colour = qRgb(200, 30, 30), QSize size = {64, 64})
{
    // ARGB32 takes four bytes a pixel without row padding, so the byte counts below are simply
    // width × height × 4: 16384 for the default size, 4096 for 32 × 32.
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// PNG is lossless, so a test can compare a pixel that went through the service with the exact
// colour it started from.
QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QString key(int i) { return QStringLiteral("img-%1").arg(i); }

// The image a finished response hands to the engine (null when it failed or never finished).
QImage imageOf(QQuickImageResponse *response)
{
    if (!response)
        return {};
    // The caller owns the factory that textureFactory() returns, hence the unique_ptr. The QImage
    // taken from it shares its pixels by reference count and outlives it.
    std::unique_ptr<QQuickTextureFactory> factory(response->textureFactory());
    return factory ? factory->image() : QImage();
}
} // namespace

class TestImageCache : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // ---- DecodedImageCache ----

    void evictsTheLeastRecentlyUsedAtTheEightyFirstImage()
    {
        // With the default limits, eighty of these squares take 80 × 16384 = 1310720 bytes, far
        // below the byte limit, so here only the image count can cause eviction.
        DecodedImageCache cache;
        for (int i = 0; i < 80; ++i)
            cache.insert(key(i), square());
        QCOMPARE(cache.count(), 80);
        // Looking with contains() must not count as a use: key 0 is asked for here and still has
        // to be the one that goes next.
        QVERIFY(cache.contains(key(0)));

        cache.insert(key(80), square());
        QCOMPARE(cache.count(), 80);
        QVERIFY(!cache.contains(key(0)));
        QVERIFY(cache.contains(key(1)));
        QVERIFY(cache.contains(key(80)));
        QCOMPARE(cache.bytes(), 80 * square().sizeInBytes());
    }

    void getRefreshesRecency()
    {
        DecodedImageCache cache;
        for (int i = 0; i < 80; ++i)
            cache.insert(key(i), square());
        // get() does count as a use. The order from oldest to newest becomes 1, 2, … 79, 0, so the
        // insertion below pushes out key 1 instead of key 0.
        QVERIFY(cache.get(key(0)));

        cache.insert(key(80), square());
        QVERIFY(cache.contains(key(0)));
        QVERIFY(!cache.contains(key(1)));
        QVERIFY(cache.contains(key(2)));
    }

    void reinsertingAKeyReplacesIt()
    {
        // Three images and 1 MiB: the byte limit is out of reach here, so the count decides.
        DecodedImageCache cache(3, 1 << 20);
        cache.insert(key(0), square(qRgb(1, 2, 3)));
        cache.insert(key(1), square());
        cache.insert(key(0), square(qRgb(4, 5, 6), {32, 32}));
        QCOMPARE(cache.count(), 2);
        // The size of the replaced image has to be taken off the total: 16384 + 4096 = 20480
        // bytes, not 36864.
        QCOMPARE(cache.bytes(), square().sizeInBytes() + square(0, {32, 32}).sizeInBytes());
        // get() returns an optional. value_or lets a missing entry fail the comparison instead of
        // being dereferenced while empty.
        QCOMPARE(cache.get(key(0)).value_or(QImage()).pixel(0, 0), qRgb(4, 5, 6));
        // The replacement counts as the most recent: key 1 is now the oldest.
        cache.insert(key(2), square());
        // Key 2 filled the cache to three with the order 1, 0, 2. This fourth image therefore
        // costs key 1 its place.
        cache.insert(key(3), square());
        QVERIFY(!cache.contains(key(1)));
        QVERIFY(cache.contains(key(0)));
        QVERIFY(!cache.get(key(1)));
    }

    void evictsByTheByteLimit()
    {
        const qint64 each = square().sizeInBytes();
        // Room for two and a half images: the third pushes the total past the limit.
        DecodedImageCache cache(80, each * 5 / 2);
        cache.insert(key(0), square());
        cache.insert(key(1), square());
        QCOMPARE(cache.count(), 2);
        // The limit is 16384 × 5 / 2 = 40960 bytes. Two images take 32768 and fit, a third would
        // make 49152, so the oldest goes.
        cache.insert(key(2), square());
        QCOMPARE(cache.count(), 2);
        QVERIFY(!cache.contains(key(0)));
        QCOMPARE(cache.bytes(), 2 * each);
    }

    void evictsByTheDefaultByteLimit()
    {
        // 1024 × 1024 ARGB32 is 4 MiB: ten fill the 40 MiB limit exactly, the eleventh does not fit.
        DecodedImageCache cache;
        // One image is inserted under every key. Its pixels may be shared, but the cache counts
        // the full size for each entry: 10 × 4194304 = 41943040 bytes.
        const QImage big = square(qRgb(0, 0, 0), {1024, 1024});
        for (int i = 0; i < 10; ++i)
            cache.insert(key(i), big);
        QCOMPARE(cache.count(), 10);
        QCOMPARE(cache.bytes(), DecodedImageCache::defaultMaxBytes);
        cache.insert(key(10), big);
        QCOMPARE(cache.count(), 10);
        QVERIFY(!cache.contains(key(0)));
    }

    void oversizedImage_data()
    {
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<bool>("kept");
        const qint64 size = square().sizeInBytes();
        // Both sides of the boundary: a limit of 16383 bytes refuses the image of 16384, a limit
        // of 16384 takes it.
        QTest::newRow("one byte over the limit") << size - 1 << false;
        QTest::newRow("exactly the limit") << size << true;
    }

    void oversizedImage()
    {
        QFETCH(qint64, limit);
        QFETCH(bool, kept);
        DecodedImageCache cache(80, limit);
        // A small image of 8 × 8 × 4 = 256 bytes goes in first, to show what happens to a
        // neighbour when the big one arrives.
        cache.insert(key(0), square(qRgb(0, 0, 0), {8, 8}));
        cache.insert(key(1), square());
        QCOMPARE(cache.contains(key(1)), kept);
        // A refused image must not cost the others their place; one that fits pushes them out.
        QCOMPARE(cache.contains(key(0)), !kept);
        // If the big image is kept, it fills the limit alone, since 256 + 16384 would exceed it.
        // If it is refused, the 256 bytes of the small one remain.
        QCOMPARE(cache.bytes(), kept ? limit : square(0, {8, 8}).sizeInBytes());
    }

    void loweringLimitsEvictsAtOnce_data()
    {
        QTest::addColumn<int>("maxImages");
        QTest::addColumn<qint64>("maxBytes");
        QTest::addColumn<int>("left");
        const qint64 each = square().sizeInBytes();
        QTest::newRow("fewer images") << 3 << DecodedImageCache::defaultMaxBytes << 3;
        QTest::newRow("fewer bytes") << 80 << each * 2 << 2;
        // When both limits shrink, the tighter one decides: four images would be allowed, but the
        // bytes are enough for two.
        QTest::newRow("both") << 4 << each * 2 << 2;
        // A limit of zero images is valid and empties the cache, however many bytes are allowed.
        QTest::newRow("nothing") << 0 << each * 10 << 0;
    }

    void loweringLimitsEvictsAtOnce()
    {
        QFETCH(int, maxImages);
        QFETCH(qint64, maxBytes);
        QFETCH(int, left);
        DecodedImageCache cache;
        for (int i = 0; i < 10; ++i)
            cache.insert(key(i), square());
        // The eviction has to happen inside this call. Nothing is inserted afterwards that could
        // trigger it.
        cache.setLimits(maxImages, maxBytes);
        QCOMPARE(cache.count(), left);
        QCOMPARE(cache.bytes(), left * square().sizeInBytes());
        // The newest are the ones that stay.
        for (int i = 0; i < 10; ++i)
            QCOMPARE(cache.contains(key(i)), i >= 10 - left);
        QCOMPARE(cache.maxImages(), maxImages);
        QCOMPARE(cache.maxBytes(), maxBytes);
    }

    // ---- NetworkImageLoader / NetworkImageProvider ----

    void init()
    {
        // The order is fixed by what each object needs: the loader takes the folder's path and the
        // provider a pointer to the loader. emplace also replaces whatever object was there.
        QVERIFY(m_diskCache.emplace().isValid());
        m_service.emplace();
        m_loader.emplace(m_diskCache->path());
        m_provider.emplace(&*m_loader);
    }

    void cleanup()
    {
        // Taken down in reverse, so that the provider never points at a dead loader and the folder
        // is removed after its user.
        m_provider.reset();
        m_loader.reset();
        m_service.reset();
        m_diskCache.reset();
    }

    void loadsAnHttpImage()
    {
        // Unequal sides make swapped width and height show up in the size check.
        const QImage source = square(qRgb(10, 120, 240), {40, 20});
        m_service->on("GET", QStringLiteral("/a.png"), ScriptedReply::text(png(source), 200, "image/png"));

        const auto response = request(m_service->baseUrl() + QStringLiteral("/a.png"));
        QVERIFY(response);
        QCOMPARE(response->errorString(), QString());
        const QImage image = imageOf(response.get());
        QCOMPARE(image.size(), QSize(40, 20));
        QCOMPARE(image.pixel(5, 5), qRgb(10, 120, 240));
        // Exactly one request: the picture was neither asked for twice nor fetched again for its
        // texture.
        QCOMPARE(m_service->requestsTo(QStringLiteral("/a.png")).size(), 1);
    }

    // The views' picture addresses (ImageAddress, set up when this library loads) are this provider's.
    void viewsAddressThisProvider()
    {
        const QImage source = square(qRgb(10, 120, 240), {40, 20});
        // The service is scripted with the decoded path, while the address below carries %20 and
        // %3F. If %3F were decoded too early, the question mark would start a query and the path
        // would no longer match.
        m_service->on("GET", QStringLiteral("/a b?.png"), ScriptedReply::text(png(source), 200, "image/png"));
        const QString url = m_service->baseUrl() + QStringLiteral("/a%20b%3F.png");
        // The blank in front of the address must not keep the picture from loading.
        const QString address = ImageAddress::of(QStringLiteral(" ") + url);
        const QString prefix = QStringLiteral("image://") + QLatin1String(NetworkImageProvider::name) + QLatin1Char('/');
        QVERIFY(address.startsWith(prefix));
        std::unique_ptr<QQuickImageResponse> response(m_provider->requestImageResponse(address.mid(prefix.size()), QSize()));
        QSignalSpy finished(response.get(), &QQuickImageResponse::finished);
        QVERIFY(finished.wait());
        QCOMPARE(imageOf(response.get()).pixel(5, 5), qRgb(10, 120, 240));
    }

    // The disk cache's folder is the user's alone, a folder that was left open by an older build too;
    // nothing in it can be reached by others.
    void diskCacheIsPrivate_data()
    {
        QTest::addColumn<bool>("preexisting");
        QTest::newRow("new folder") << false;
        QTest::newRow("world-readable folder") << true;
    }

    void diskCacheIsPrivate()
    {
        QFETCH(bool, preexisting);
        // A subfolder is used because a QTemporaryDir is already private to its owner on Unix, so
        // testing it directly would show nothing about the loader.
        const QString dir = m_diskCache->path() + QStringLiteral("/images");
        if (preexisting) {
            QVERIFY(QDir().mkpath(dir));
            // The permissions are set explicitly after creation, since those mkpath gives depend
            // on the process's umask.
            QVERIFY(QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
        }
        // Replacing the loader destroys the old one, to which the provider still points. So the
        // provider goes first and is rebuilt on the new loader.
        m_provider.reset();
        m_loader.emplace(dir);
        m_provider.emplace(&*m_loader);
        m_service->on("GET", QStringLiteral("/a.png"), ScriptedReply::text(png(square()), 200, "image/png"));
        // A full load has to succeed before the folder is examined, so that there is something for
        // the disk cache to have written.
        QVERIFY(!imageOf(request(m_service->baseUrl() + QStringLiteral("/a.png")).get()).isNull());
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
            | QFile::WriteOther | QFile::ExeOther;
        // The mask keeps the group and other bits alone, and none may be left. The owner's own
        // bits are not judged.
        QCOMPARE(QFile::permissions(dir) & others, QFile::Permissions());
        // Shows that this folder is really the one in use; otherwise the permissions above would
        // say nothing about stored pictures.
        QVERIFY(!QDir(dir).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    }

    void secondLoadComesFromTheDecodedCache()
    {
        const QString url = m_service->baseUrl() + QStringLiteral("/a.png");
        m_service->on("GET", QStringLiteral("/a.png"), ScriptedReply::text(png(square(qRgb(1, 2, 3))), 200, "image/png"));
        QCOMPARE(imageOf(request(url).get()).pixel(0, 0), qRgb(1, 2, 3));
        // An invalid QSize stands for the full image, and the key is built from the same address
        // and size the request used.
        QVERIFY(m_loader->cache().contains(NetworkImageLoader::cacheKey(QUrl(url), QSize())));

        // Were it fetched again it would come back in the new colour.
        m_service->on("GET", QStringLiteral("/a.png"), ScriptedReply::text(png(square(qRgb(9, 9, 9))), 200, "image/png"));
        const auto again = request(url);
        QVERIFY(again);
        QCOMPARE(imageOf(again.get()).pixel(0, 0), qRgb(1, 2, 3));
        // The log confirms what the colour suggests: the second answer caused no request.
        QCOMPARE(m_service->requestsTo(QStringLiteral("/a.png")).size(), 1);
    }

    void requestedSizeDecodesSmallerUnderItsOwnKey()
    {
        const QString url = m_service->baseUrl() + QStringLiteral("/wide.png");
        m_service->on("GET", QStringLiteral("/wide.png"),
                      ScriptedReply::text(png(square(qRgb(0, 200, 0), {40, 20})), 200, "image/png"));

        // Scaled to cover the asked box, keeping the aspect ratio, never above the full size.
        QCOMPARE(imageOf(request(url, QSize(10, 10)).get()).size(), QSize(20, 10));
        // The 10 × 10 box above takes the larger of 10/40 and 10/20, so half size, 20 × 10.
        // Covering 400 × 400 would mean enlarging, so the picture stays at 40 × 20.
        QCOMPARE(imageOf(request(url, QSize(400, 400)).get()).size(), QSize(40, 20));
        QCOMPARE(imageOf(request(url).get()).size(), QSize(40, 20));
        QVERIFY(NetworkImageLoader::cacheKey(QUrl(url), QSize(10, 10)) != NetworkImageLoader::cacheKey(QUrl(url), QSize()));
        QVERIFY(m_loader->cache().contains(NetworkImageLoader::cacheKey(QUrl(url), QSize(10, 10))));
        QVERIFY(m_loader->cache().contains(NetworkImageLoader::cacheKey(QUrl(url), QSize())));

        // One side asked (a view's sourceSize.width alone): the other follows, under a key of its own,
        // and the full image stays what it was.
        QCOMPARE(imageOf(request(url, QSize(10, 0)).get()).size(), QSize(10, 5));
        // The missing side follows from the ratio: height 4 of 20 is a fifth, so the width is 40 /
        // 5 = 8. In the same way width 10 of 40 gave a height of 5.
        QCOMPARE(imageOf(request(url, QSize(0, 4)).get()).size(), QSize(8, 4));
        // Qt calls both QSize(10, 0) and QSize() empty, so a key that relied on isEmpty() would
        // confuse the small picture with the full one.
        QVERIFY(NetworkImageLoader::cacheKey(QUrl(url), QSize(10, 0)) != NetworkImageLoader::cacheKey(QUrl(url), QSize()));
        QCOMPARE(imageOf(request(url).get()).size(), QSize(40, 20));
    }

    // Every decoded picture is cached in the format the scene graph makes textures from, so the
    // texture factory holds the cached picture itself, not a converted second copy of it.
    void decodesToTheUploadFormat_data()
    {
        QTest::addColumn<QImage>("source");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QImage::Format>("decoded");
        // Half transparent, so the decoder has to keep an alpha channel and premultiply the
        // colours by it.
        QImage translucent = square(qRgba(200, 100, 50, 128), {16, 8});
        QImage palette(16, 8, QImage::Format_Indexed8);
        palette.setColorTable({qRgba(0, 0, 255, 160), qRgb(255, 255, 0)});
        // Fills with palette index 0, the translucent blue. The alpha comes from the colour table
        // here, not from a channel of its own.
        palette.fill(0);
        QImage grey = square(qRgb(90, 90, 90), {16, 8}).convertToFormat(QImage::Format_Grayscale8);
        QTest::newRow("PNG with alpha") << translucent << QByteArray("PNG") << QImage::Format_ARGB32_Premultiplied;
        QTest::newRow("opaque PNG") << square(qRgb(10, 20, 30), {16, 8}).convertToFormat(QImage::Format_RGB888)
                                    << QByteArray("PNG") << QImage::Format_RGB32;
        QTest::newRow("translucent palette PNG") << palette << QByteArray("PNG") << QImage::Format_ARGB32_Premultiplied;
        // Grey has no alpha, yet it must not stay in an eight-bit format: it is expected as RGB32,
        // like the other opaque sources.
        QTest::newRow("grey PNG") << grey << QByteArray("PNG") << QImage::Format_RGB32;
        QTest::newRow("JPEG") << square(qRgb(250, 250, 250), {16, 8}) << QByteArray("JPEG") << QImage::Format_RGB32;
    }

    void decodesToTheUploadFormat()
    {
        QFETCH(QImage, source);
        QFETCH(QByteArray, format);
        QFETCH(QImage::Format, decoded);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // The save is checked because it depends on Qt having a writer for the format; an empty
        // reply would otherwise look like a loader failure.
        QVERIFY(source.save(&buffer, format.constData()));
        m_service->on("GET", QStringLiteral("/p"), ScriptedReply::text(bytes, 200, "image/" + format.toLower()));
        const QString url = m_service->baseUrl() + QStringLiteral("/p");

        // Full size, then scaled while decoding (which may bring alpha in: either upload format).
        for (const QSize &size : {QSize(), QSize(8, 0)}) {
            const auto response = request(url, size);
            QVERIFY(response);
            const QImage image = imageOf(response.get());
            if (size.isEmpty())
                QCOMPARE(image.format(), decoded);
            else
                QVERIFY(image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32_Premultiplied);
            const auto cached = m_loader->cache().get(NetworkImageLoader::cacheKey(QUrl(url), size));
            QVERIFY(cached);
            // QImage::cacheKey() identifies the pixel data, not its content. It stays equal for
            // shared copies and differs after a conversion, so equality proves there is no second
            // copy.
            QCOMPARE(image.cacheKey(), cached->cacheKey());
            if (size.isEmpty() && format == "PNG") {
                // The same colours, alpha included.
                const QColor want = source.pixelColor(3, 3), got = image.pixelColor(3, 3);
                QVERIFY2(qAbs(got.red() - want.red()) <= 2 && qAbs(got.green() - want.green()) <= 2
                             && qAbs(got.blue() - want.blue()) <= 2 && got.alpha() == want.alpha(),
                         qPrintable(got.name(QColor::HexArgb)));
            }
        }
    }

    void decodeSize_data()
    {
        QTest::addColumn<QSize>("full");
        QTest::addColumn<QSize>("asked");
        QTest::addColumn<QSize>("decoded");
        QTest::newRow("nothing asked") << QSize(640, 360) << QSize() << QSize(640, 360);
        QTest::newRow("zero by zero") << QSize(640, 360) << QSize(0, 0) << QSize(640, 360);
        // The larger scale wins, 100/360 over 100/640. The width becomes 640 × 100 / 360 = 177.8
        // and is cut to 177, not rounded up.
        QTest::newRow("box, covered") << QSize(640, 360) << QSize(100, 100) << QSize(177, 100);
        QTest::newRow("width alone") << QSize(1280, 720) << QSize(480, 0) << QSize(480, 270);
        // A side of -1 counts as not asked, just as 0 does: 720 × 480 / 1280 = 270.
        QTest::newRow("width alone, -1 height") << QSize(1280, 720) << QSize(480, -1) << QSize(480, 270);
        QTest::newRow("height alone") << QSize(1280, 720) << QSize(0, 90) << QSize(160, 90);
        QTest::newRow("wider than the image") << QSize(640, 360) << QSize(960, 0) << QSize(640, 360);
        QTest::newRow("same width") << QSize(640, 360) << QSize(640, 0) << QSize(640, 360);
        // 2 × 10 / 4000 is far less than one pixel. The height is raised to 1, since a picture
        // without rows could not be decoded.
        QTest::newRow("thin strip keeps a row") << QSize(4000, 2) << QSize(10, 0) << QSize(10, 1);
        // If the full size is not known there is nothing to scale from, so the result stays an
        // invalid size.
        QTest::newRow("unknown size") << QSize() << QSize(100, 0) << QSize();
    }

    void decodeSize()
    {
        QFETCH(QSize, full);
        QFETCH(QSize, asked);
        QFETCH(QSize, decoded);
        QCOMPARE(NetworkImageLoader::decodeSize(full, asked), decoded);
    }

    void fails_data()
    {
        QTest::addColumn<QString>("address"); // "{base}" stands for the fake service
        // The request count separates addresses refused before any network use, 0, from those that
        // fail after the service was asked, 1.
        QTest::addColumn<int>("requests");
        QTest::newRow("file address") << "file:///etc/passwd" << 0;
        // The address carries a complete, valid picture, so it can only be refused for its scheme.
        QTest::newRow("data address") << "data:image/png;base64," + QString::fromLatin1(png(square()).toBase64()) << 0;
        QTest::newRow("ftp address") << "ftp://127.0.0.1/a.png" << 0;
        QTest::newRow("no scheme") << "/etc/passwd" << 0;
        QTest::newRow("not found") << "{base}/missing.png" << 1;
        QTest::newRow("server error") << "{base}/broken.png" << 1;
        QTest::newRow("not an image") << "{base}/text.png" << 1;
        QTest::newRow("cut-off image") << "{base}/half.png" << 1;
    }

    void fails()
    {
        QFETCH(QString, address);
        QFETCH(int, requests);
        m_service->on("GET", QStringLiteral("/broken.png"), ScriptedReply::text("oops", 500));
        // The reply has status 200 and claims to be a PNG, so the failure has to come from
        // decoding and not from the headers.
        m_service->on("GET", QStringLiteral("/text.png"), ScriptedReply::text("hello, not a picture", 200, "image/png"));
        const QByteArray whole = png(square());
        // A third of a valid file still begins like a PNG. The loader has to report the cut
        // instead of handing over a partly filled picture.
        m_service->on("GET", QStringLiteral("/half.png"), ScriptedReply::text(whole.left(whole.size() / 3), 200, "image/png"));
        const QString url = QString(address).replace(QLatin1String("{base}"), m_service->baseUrl());

        const auto response = request(url);
        QVERIFY(response);
        QVERIFY(!response->errorString().isEmpty());
        QVERIFY(imageOf(response.get()).isNull());
        // Counts the whole log rather than one path, which works because init made a new service
        // for this row.
        QCOMPARE(m_service->requests().size(), requests);
        // A failure must leave no entry, or later requests for the address would be answered from
        // the cache with a bad picture.
        QCOMPARE(m_loader->cache().count(), 0);
    }

    // A picture server that takes the request and never answers, or answers too slowly, fails the
    // picture by the loader's time-outs (the API client's, here shortened) instead of holding it.
    void stalledServerFailsThePicture_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::newRow("no answer") << ScriptedReply::stall();
        QTest::newRow("an answer that trickles past the whole limit")
            << ScriptedReply::trickle(png(square()), std::chrono::milliseconds(50));
    }

    void stalledServerFailsThePicture()
    {
        QFETCH(ScriptedReply, reply);
        // The defaults are compared here because the test is about to replace them and never waits
        // that long itself.
        QCOMPARE(ReplyTimeouts::Limits{}.connect, std::chrono::milliseconds(12000));
        QCOMPARE(ReplyTimeouts::Limits{}.receive, std::chrono::milliseconds(20000));
        // Short limits let both rows fail quickly. request() gives up after the five seconds that
        // QSignalSpy::wait() allows by default, which is less than either of the two normal limits
        // above.
        m_loader->setTimeouts({std::chrono::milliseconds(3000), std::chrono::milliseconds(300), std::chrono::milliseconds(600)});
        m_service->on("GET", QStringLiteral("/slow.png"), reply);
        const auto response = request(m_service->baseUrl() + QStringLiteral("/slow.png"));
        QVERIFY(response);
        // The exact text tells a time-out from other failures, such as a picture that was cut off.
        QCOMPARE(response->errorString(), QStringLiteral("the image server did not answer in time"));
        QVERIFY(imageOf(response.get()).isNull());
        QCOMPARE(m_loader->cache().count(), 0);
    }

    // The engine deletes a response only once it has finished, cancelled or not.
    void cancelledResponseStillFinishes()
    {
        m_service->on("GET", QStringLiteral("/a.png"), ScriptedReply::text(png(square()), 200, "image/png"));
        // Does not use request(), because the cancellation has to come between asking and waiting.
        std::unique_ptr<QQuickImageResponse> response(
            m_provider->requestImageResponse(encode(m_service->baseUrl() + QStringLiteral("/a.png")), QSize()));
        QSignalSpy finished(response.get(), &QQuickImageResponse::finished);
        response->cancel();
        // A cancelled response that never finished would never be deleted by the engine and would
        // leak.
        QTRY_COMPARE(finished.count(), 1);
    }

private:
    static QString encode(const QString &url) { return QString::fromLatin1(QUrl::toPercentEncoding(url)); }

    // Asks as the engine does (the id is the percent-encoded address) and waits for the answer.
    std::unique_ptr<QQuickImageResponse> request(const QString &url, const QSize &size = QSize())
    {
        // The response belongs to whoever asked. The test takes the engine's part here and deletes
        // it after it has finished.
        std::unique_ptr<QQuickImageResponse> response(m_provider->requestImageResponse(encode(url), size));
        QSignalSpy finished(response.get(), &QQuickImageResponse::finished);
        // When the wait runs out the caller gets null. Tests check for it, and imageOf() turns it
        // into a null image, so a hang shows up as a failed check and not as a crash.
        if (!finished.wait())
            return nullptr;
        return response;
    }

    // Optionals let init and cleanup build and drop these for each test. They are declared in the
    // order of their dependencies, so the implicit destruction is also in the right order.
    std::optional<QTemporaryDir> m_diskCache;
    std::optional<FakeService> m_service;
    std::optional<NetworkImageLoader> m_loader;
    std::optional<NetworkImageProvider> m_provider;
};

QTEST_MAIN(TestImageCache)
#include "tst_imagecache.moc"
