/*
 * Turns a folder of pre-encoded segments into endless live playlists. load() reads each quality's
 * index and finds the length that all qualities share; the playlists are then computed from the
 * clock alone, with no state per viewer. A media sequence number is the time divided by the
 * segment length, and the number plus the channel's offset, modulo the shared length, picks the
 * file. The playlist and the segment lookup use that same mapping and have to change together.
 */
#include "hlspool.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <cmath>

namespace {

struct KnownQuality
{
    const char *label;
    int width;
    int height;
    const char *codecs; // constrained baseline, AAC-LC: what encode-hls.sh writes
};

constexpr KnownQuality kKnown[] = {
    {"720p", 1280, 720, "avc1.42c01f,mp4a.40.2"},
    {"480p", 854, 480, "avc1.42c01e,mp4a.40.2"},
    {"360p", 640, 360, "avc1.42c01e,mp4a.40.2"},
};

// Gives an empty list when the index can't be opened or when a single listed file is missing, so
// that a quality is either complete or left out.
QList<HlsPool::Segment> readIndex(const QString &dir)
{
    QList<HlsPool::Segment> out;
    QFile file(dir + QStringLiteral("/index.m3u8"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return out;
    QTextStream in(&file);
    // The duration waiting for its file name, or -1 for none. Lines without a positive duration
    // before them are skipped, which also keeps zero out of the bandwidth division in load().
    double pending = -1;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1String("#EXTINF:"))) {
            pending = line.mid(8).section(QLatin1Char(','), 0, 0).toDouble();
        } else if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')) && pending > 0) {
            const QFileInfo info(dir + QLatin1Char('/') + line);
            if (!info.isFile())
                return {};
            out.append({info.absoluteFilePath(), pending, info.size()});
            pending = -1;
        }
    }
    return out;
}

} // namespace

bool HlsPool::load(const QString &dir)
{
    m_dir = dir;
    m_qualities.clear();
    m_poolSize = 0;
    for (const KnownQuality &k : kKnown) {
        Quality q{QLatin1String(k.label), k.width, k.height, QLatin1String(k.codecs), 0,
                  readIndex(dir + QLatin1Char('/') + QLatin1String(k.label))};
        if (q.segments.isEmpty())
            continue;
        double peak = 0;
        for (const Segment &s : q.segments)
            peak = qMax(peak, s.bytes * 8.0 / s.duration);
        // Rounded up to whole kilobits, so the announced figure is never below the peak: 1234567
        // becomes 1235000.
        q.bandwidth = qint64(std::ceil(peak / 1000.0)) * 1000;
        // The shortest quality sets the length: with 90, 90 and 88 segments it is 88, so each
        // index fits every quality and all wrap at the same point.
        m_poolSize = m_poolSize == 0 ? int(q.segments.size()) : qMin(m_poolSize, int(q.segments.size()));
        m_qualities.append(q);
    }
    return !m_qualities.isEmpty();
}

const HlsPool::Quality *HlsPool::quality(const QString &label) const
{
    // The pointer leads into m_qualities and is valid only until the next load().
    for (const Quality &q : m_qualities) {
        if (q.label == label)
            return &q;
    }
    return nullptr;
}

qint64 HlsPool::segmentMs() const
{
    // Segments are cut on 2 s key frames; the first one's length stands for all.
    return qMax<qint64>(500, qRound64(m_qualities.first().segments.first().duration * 1000));
}

QString HlsPool::masterPlaylist(const QString &urlBase) const
{
    QString out;
    QTextStream s(&out);
    s << "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-INDEPENDENT-SEGMENTS\n";
    for (const Quality &q : m_qualities) {
        s << "#EXT-X-STREAM-INF:BANDWIDTH=" << q.bandwidth << ",RESOLUTION=" << q.width << 'x' << q.height
          << ",FRAME-RATE=30.000,CODECS=\"" << q.codecs << "\",NAME=\"" << q.label << "\"\n"
          << urlBase << '/' << q.label << ".m3u8\n";
    }
    return out;
}

QString HlsPool::mediaPlaylist(const Quality &q, const QString &urlBase, int offset, qint64 nowMs) const
{
    // Only finished segments are listed: the one "being recorded" now is left out.
    const qint64 edge = nowMs / segmentMs();
    // At 20000 ms with segments of 2000 ms the edge is 10, so the window lists 4 to 9.
    const qint64 first = qMax<qint64>(0, edge - kWindow);
    // How often the channel has run through the pool by seq. With a pool of 5 and offset 3,
    // sequence 6 gives 1 and 7 gives 2, so a discontinuity goes before 7.
    const auto wraps = [&](qint64 seq) { return (seq + offset) / m_poolSize; };
    double target = 0;
    for (qint64 seq = first; seq < edge; ++seq)
        target = qMax(target, q.segments.at((seq + offset) % m_poolSize).duration);

    QString out;
    QTextStream s(&out);
    s << "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:" << qint64(std::ceil(target)) << '\n'
      << "#EXT-X-MEDIA-SEQUENCE:" << first << '\n'
      << "#EXT-X-DISCONTINUITY-SEQUENCE:" << wraps(first) << '\n';
    for (qint64 seq = first; seq < edge; ++seq) {
        // Going back to the pool's start resets the time stamps.
        if (seq > first && wraps(seq) != wraps(seq - 1))
            s << "#EXT-X-DISCONTINUITY\n";
        s << "#EXTINF:" << QString::number(q.segments.at((seq + offset) % m_poolSize).duration, 'f', 6)
          << ",\n"
          << urlBase << '/' << q.label << '/' << seq << ".ts\n";
    }
    return out;
}

QString HlsPool::segmentPath(const Quality &q, qint64 seq, int offset) const
{
    if (seq < 0)
        return {};
    return q.segments.at((seq + offset) % m_poolSize).file;
}
