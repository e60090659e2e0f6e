#pragma once

#include <QList>
#include <QString>

// The pre-encoded segments (encode-hls.sh) and the live playlists made from them. Every channel
// plays the same pool from its own offset; the window slides with the wall clock, so a player that
// reloads the playlist sees new segments every two seconds, and all qualities stay aligned.
class HlsPool
{
public:
    struct Segment
    {
        QString file;
        double duration = 0;
        qint64 bytes = 0;
    };
    struct Quality
    {
        QString label; // "720p": the app reads the height from the digits
        int width = 0;
        int height = 0;
        QString codecs;
        qint64 bandwidth = 0; // peak bits per second over the pool
        QList<Segment> segments;
    };

    static constexpr int kWindow = 6;

    // Reads DIR/<label>/index.m3u8 for each known label; false when none is there.
    bool load(const QString &dir);
    bool isEmpty() const { return m_qualities.isEmpty(); }
    const QList<Quality> &qualities() const { return m_qualities; }
    const Quality *quality(const QString &label) const;

    // urlBase: absolute prefix of the channel's HLS folder, e.g. "http://127.0.0.1:8470/hls/mina_mc".
    QString masterPlaylist(const QString &urlBase) const;
    QString mediaPlaylist(const Quality &q, const QString &urlBase, int offset, qint64 nowMs) const;
    // The pool file that plays as media sequence number seq of a channel.
    QString segmentPath(const Quality &q, qint64 seq, int offset) const;

private:
    qint64 segmentMs() const;

    QString m_dir;
    QList<Quality> m_qualities;
    int m_poolSize = 0; // segments every quality has
};
