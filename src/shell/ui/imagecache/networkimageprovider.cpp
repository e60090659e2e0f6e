#include "networkimageprovider.h"

#include "core/config/appconfig.h"
#include "core/net/imageaddress.h"
#include "core/net/webaddress.h"
#include "core/storage/appdirs.h"

#include <QBuffer>
#include <QFutureWatcher>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QQuickTextureFactory>
#include <QtConcurrent>
#include <algorithm>

namespace {

// The views below this library build their picture addresses through ImageAddress: they get this
// provider's as soon as the library is loaded, before any view is made.
[[maybe_unused]] const bool addressesSet = (ImageAddress::setBuilder(&NetworkImageProvider::sourceOf), true);

QImage decode(const QByteArray &bytes, const QSize &requestedSize)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    const QSize target = NetworkImageLoader::decodeSize(full, requestedSize);
    if (target != full)
        reader.setScaledSize(target);
    QImage image = reader.read();
    NetworkImageLoader::toUploadFormat(image);
    return image;
}
} // namespace

NetworkImageLoader::NetworkImageLoader(QString diskCacheDir, QObject *parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
{
    // The folder says which pictures the user looked at: the user's alone, like every file of the app.
    if (!diskCacheDir.isEmpty() && AppDirs::ensurePrivateDir(diskCacheDir)) {
        m_diskCache = new QNetworkDiskCache(this);
        m_diskCache->setCacheDirectory(diskCacheDir);
        m_diskCache->setMaximumCacheSize(diskCacheBytes);
        m_network->setCache(m_diskCache);
    }
    // Images never carry the session.
    m_network->setCookieJar(new QNetworkCookieJar(m_network));
}

QSize NetworkImageLoader::decodeSize(const QSize &full, const QSize &requested)
{
    const int width = std::max(requested.width(), 0);
    const int height = std::max(requested.height(), 0);
    if (full.isEmpty() || (width == 0 && height == 0))
        return full;
    QSize target;
    if (width > 0 && height > 0)
        target = full.scaled(QSize(width, height), Qt::KeepAspectRatioByExpanding);
    else if (width > 0)
        target = QSize(width, std::max(1, qRound(double(full.height()) * width / full.width())));
    else
        target = QSize(std::max(1, qRound(double(full.width()) * height / full.height())), height);
    return target.width() >= full.width() || target.height() >= full.height() ? full : target;
}

void NetworkImageLoader::toUploadFormat(QImage &image)
{
    if (image.isNull() || image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32_Premultiplied)
        return;
    // In place where the depth allows it (a PNG's ARGB32); otherwise the decoder's image goes at once.
    image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}

QString NetworkImageLoader::cacheKey(const QUrl &url, const QSize &requestedSize)
{
    const QString base = url.toString(QUrl::FullyEncoded);
    // A size with one side set (the other left to follow) is a size of its own.
    if (requestedSize.width() <= 0 && requestedSize.height() <= 0)
        return base;
    return base + QStringLiteral("#%1x%2").arg(requestedSize.width()).arg(requestedSize.height());
}

void NetworkImageLoader::load(NetworkImageResponse *response, const QUrl &url, const QSize &requestedSize)
{
    QPointer<NetworkImageResponse> target(response);
    if (!WebAddress::isWebAddress(url)) {
        response->failWith(QStringLiteral("not an http or https address"));
        return;
    }
    const QString key = cacheKey(url, requestedSize);
    if (auto hit = m_cache.get(key)) {
        response->finishWith(*hit);
        return;
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = m_network->get(request);
    auto *timeouts = new ReplyTimeouts(reply, m_timeouts, reply);
    // A response that finished early (cancelled) or went away no longer needs the bytes.
    connect(response, &QQuickImageResponse::finished, reply, [reply] {
        if (!reply->isFinished())
            reply->abort();
    });
    connect(response, &QObject::destroyed, reply, &QNetworkReply::abort);
    connect(reply, &QNetworkReply::finished, this, [this, reply, timeouts, target, key, requestedSize] {
        reply->deleteLater();
        if (!target || target->isCancelled())
            return;
        if (timeouts->expired()) {
            target->failWith(QStringLiteral("the image server did not answer in time"));
            return;
        }
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError || status >= 400) {
            target->failWith(reply->errorString());
            return;
        }
        const QByteArray bytes = reply->readAll();
        // Decoding happens off the UI thread, as every image loader does.
        auto *watcher = new QFutureWatcher<QImage>(this);
        connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, target, key] {
            watcher->deleteLater();
            const QImage image = watcher->result();
            if (image.isNull()) {
                if (target)
                    target->failWith(QStringLiteral("the image could not be decoded"));
                return;
            }
            m_cache.insert(key, image);
            if (target)
                target->finishWith(image);
        });
        watcher->setFuture(QtConcurrent::run(decode, bytes, requestedSize));
    });
}

QQuickTextureFactory *NetworkImageResponse::textureFactory() const
{
    return QQuickTextureFactory::textureFactoryForImage(m_image);
}

void NetworkImageResponse::cancel()
{
    // The engine deletes a response only after it finished, cancelled or not. The response lives
    // on the loader's thread; finish it there.
    m_cancelled = true;
    QMetaObject::invokeMethod(
        this, [this] { failWith(QStringLiteral("cancelled")); }, Qt::QueuedConnection);
}

void NetworkImageResponse::finishWith(const QImage &image)
{
    if (m_done.exchange(true))
        return;
    m_image = image;
    Q_EMIT finished();
}

void NetworkImageResponse::failWith(const QString &error)
{
    if (m_done.exchange(true))
        return;
    m_error = error;
    Q_EMIT finished();
}

QString NetworkImageProvider::sourceOf(const QString &address)
{
    return QStringLiteral("image://") + QLatin1String(name) + QLatin1Char('/') + AppConfig::encodeComponent(address);
}

NetworkImageProvider::NetworkImageProvider(NetworkImageLoader *loader)
    : m_loader(loader)
{
}

QQuickImageResponse *NetworkImageProvider::requestImageResponse(const QString &id, const QSize &requestedSize)
{
    auto *response = new NetworkImageResponse;
    const QUrl url(QUrl::fromPercentEncoding(id.toUtf8()), QUrl::StrictMode);
    if (!m_loader) {
        response->failWith(QStringLiteral("no image loader"));
        return response;
    }
    // The engine asks from its loader threads. The response moves to the loader's thread, so the
    // download, the cache and the response's lifetime are all handled on one thread.
    response->moveToThread(m_loader->thread());
    QMetaObject::invokeMethod(m_loader.data(), "load", Qt::QueuedConnection, Q_ARG(NetworkImageResponse *, response),
                              Q_ARG(QUrl, url), Q_ARG(QSize, requestedSize));
    return response;
}
