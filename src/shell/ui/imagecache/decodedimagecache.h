#pragma once

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QString>
#include <list>
#include <optional>

// The decoded-image cache of the whole app, least recently used first out, bounded both by the
// number of images and by their decoded bytes. Safe to use from the image loader's threads.
class DecodedImageCache
{
public:
    static constexpr int defaultMaxImages = 80;
    static constexpr qint64 defaultMaxBytes = 41'943'040; // 40 MiB

    explicit DecodedImageCache(int maxImages = defaultMaxImages, qint64 maxBytes = defaultMaxBytes);

    // Lowering a limit evicts at once.
    void setLimits(int maxImages, qint64 maxBytes);
    int maxImages() const;
    qint64 maxBytes() const;

    std::optional<QImage> get(const QString &key);
    // An image bigger than the byte limit on its own is not kept.
    void insert(const QString &key, const QImage &image);
    bool contains(const QString &key) const;
    void clear();

    int count() const;
    qint64 bytes() const;

private:
    struct Entry
    {
        QString key;
        QImage image;
        qint64 bytes;
    };
    void evictLocked();

    mutable QMutex m_mutex;
    std::list<Entry> m_entries; // most recent first
    QHash<QString, std::list<Entry>::iterator> m_index;
    int m_maxImages;
    qint64 m_maxBytes;
    qint64 m_bytes = 0;
};
