/*
 * Keeps decoded images in a list ordered by last use, with a hash from key to list position so
 * that a lookup needs no walk. The list, the hash and the byte total must agree, so they change
 * together under one mutex. Storing an image or changing the limits ends in the eviction loop,
 * which drops entries from the back.
 */
#include "decodedimagecache.h"

#include <QMutexLocker>

DecodedImageCache::DecodedImageCache(int maxImages, qint64 maxBytes)
    : m_maxImages(maxImages)
    , m_maxBytes(maxBytes)
{
}

void DecodedImageCache::setLimits(int maxImages, qint64 maxBytes)
{
    QMutexLocker lock(&m_mutex);
    m_maxImages = maxImages;
    m_maxBytes = maxBytes;
    evictLocked();
}

int DecodedImageCache::maxImages() const
{
    QMutexLocker lock(&m_mutex);
    return m_maxImages;
}

qint64 DecodedImageCache::maxBytes() const
{
    QMutexLocker lock(&m_mutex);
    return m_maxBytes;
}

std::optional<QImage> DecodedImageCache::get(const QString &key)
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_index.constFind(key);
    if (it == m_index.cend())
        return std::nullopt;
    // Splicing moves the node without copying it and keeps its iterator valid, so the hash needs
    // no update.
    m_entries.splice(m_entries.begin(), m_entries, *it);
    return m_entries.front().image;
}

void DecodedImageCache::insert(const QString &key, const QImage &image)
{
    QMutexLocker lock(&m_mutex);
    // The old entry goes first so its bytes are not counted twice; it is gone even when the new
    // image is then too big to keep.
    if (const auto it = m_index.find(key); it != m_index.end()) {
        m_bytes -= (*it)->bytes;
        m_entries.erase(*it);
        m_index.erase(it);
    }
    const qint64 size = image.sizeInBytes();
    if (size > m_maxBytes || m_maxImages <= 0)
        return;
    m_entries.push_front({key, image, size});
    m_index.insert(key, m_entries.begin());
    m_bytes += size;
    evictLocked();
}

bool DecodedImageCache::contains(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    return m_index.contains(key);
}

void DecodedImageCache::clear()
{
    QMutexLocker lock(&m_mutex);
    m_entries.clear();
    m_index.clear();
    m_bytes = 0;
}

int DecodedImageCache::count() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_entries.size());
}

qint64 DecodedImageCache::bytes() const
{
    QMutexLocker lock(&m_mutex);
    return m_bytes;
}

// The caller must already hold the mutex, which is not recursive. With a limit of 100 bytes,
// entries of 40, 40 and 30 total 110, so the last one goes and 80 remain.
void DecodedImageCache::evictLocked()
{
    while (!m_entries.empty() && (int(m_entries.size()) > m_maxImages || m_bytes > m_maxBytes)) {
        const Entry &last = m_entries.back();
        m_bytes -= last.bytes;
        // The reference points into the list node, so the key is used before pop_back destroys it.
        m_index.remove(last.key);
        m_entries.pop_back();
    }
}
