#pragma once

#include "core/net/replytimeouts.h"
#include "decodedimagecache.h"

#include <QObject>
#include <QPointer>
#include <QQuickAsyncImageProvider>
#include <QUrl>
#include <atomic>

class QNetworkAccessManager;
class QNetworkDiskCache;
class NetworkImageResponse;

// Network images for QML: `source: ZvWidgets.imageSource(url)` (in C++ ImageAddress::of, which this
// library sets up with NetworkImageProvider::sourceOf). The bytes go through a disk cache, the decoded
// images through the app's bounded DecodedImageCache. Only http and https addresses are fetched, never
// with the session's credentials, and with the API client's time-outs: a stalled picture server fails
// the picture instead of holding its request for ever.
class NetworkImageLoader : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *registryKey = "image_loader";

    explicit NetworkImageLoader(QString diskCacheDir, QObject *parent = nullptr);

    void setTimeouts(const ReplyTimeouts::Limits &limits) { m_timeouts = limits; }

    DecodedImageCache &cache() { return m_cache; }
    QNetworkAccessManager *network() const { return m_network; }

    static QString cacheKey(const QUrl &url, const QSize &requestedSize);
    // The size an image of `full` pixels decodes at for a view that asks `requested` (its
    // sourceSize): covering both sides when both are given, one side with the other in proportion
    // when only one is (a view that sets sourceSize.width alone), never above the full size.
    static QSize decodeSize(const QSize &full, const QSize &requested);

    // The scene graph makes its textures from 32-bit pictures, opaque (RGB32) or premultiplied; any
    // other format (a PNG decodes to plain ARGB32, a palette or grey one to 8 bits) it converts when
    // the texture is made, a second copy of the picture next to the cached one for as long as the
    // picture is in use. Decoded pictures are brought to that format once, before they are cached.
    static void toUploadFormat(QImage &image);

    // Called on the loader's thread; finishes `response` from the cache or after a download.
    Q_INVOKABLE void load(NetworkImageResponse *response, const QUrl &url, const QSize &requestedSize);

    static constexpr qint64 diskCacheBytes = 200ll * 1024 * 1024;

private:
    DecodedImageCache m_cache;
    QNetworkAccessManager *m_network = nullptr;
    QNetworkDiskCache *m_diskCache = nullptr;
    ReplyTimeouts::Limits m_timeouts;
};

class NetworkImageResponse : public QQuickImageResponse
{
    Q_OBJECT
public:
    QQuickTextureFactory *textureFactory() const override;
    QString errorString() const override { return m_error; }
    void cancel() override;

    void finishWith(const QImage &image);
    void failWith(const QString &error);
    bool isCancelled() const { return m_cancelled; }

private:
    QImage m_image;
    QString m_error;
    std::atomic_bool m_cancelled{false};
    std::atomic_bool m_done{false};
};

class NetworkImageProvider : public QQuickAsyncImageProvider
{
public:
    // The provider's name in the engine: its images are "image://net/<the address, percent-encoded>".
    static constexpr const char *name = "net";
    // That address of `address`, an http(s) address already checked.
    static QString sourceOf(const QString &address);

    explicit NetworkImageProvider(NetworkImageLoader *loader);
    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override;

private:
    QPointer<NetworkImageLoader> m_loader;
};
