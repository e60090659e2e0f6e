#pragma once

#include "catalog.h"
#include "hlspool.h"

#include <QHash>
#include <QHttpServer>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

// /api/clips.php and the clips' own playlists. A clip is a span of its channel's looping segments,
// served as a finished (VOD) playlist in the pool's qualities, so clips need no media of their own:
// the sample feed is cut at start, a clip made from a live is cut at the asked span of the live.
//
// Likes and comments live in memory; writes need a signed-in session and its anti-forgery token.
class ClipRoutes
{
public:
    ClipRoutes(const Catalog &catalog, const HlsPool &hls, quint64 seed);
    void install(QHttpServer &server);

private:
    struct Clip
    {
        qint64 id = 0;
        QString title;
        const Channel *channel = nullptr;
        qint64 firstSeq = 0; // in the channel's own numbering
        int segments = 0;
        qint64 views = 0;
        qint64 baseLikes = 0;
        QSet<QString> likedBy;
        QJsonArray comments;
        qint64 order = 0; // the "random" sort's key
    };

    QHttpServerResponse api(const QHttpServerRequest &req);
    QHttpServerResponse list(const QHttpServerRequest &req);
    QHttpServerResponse playlist(qint64 id, const QString &file, const QHttpServerRequest &req);
    QHttpServerResponse segment(qint64 id, const QString &label, const QString &file);
    QJsonObject clipJson(const Clip &clip, const QString &base, const QString &viewer) const;
    Clip *find(qint64 id);
    qint64 segmentMs() const;

    const Catalog &m_catalog;
    const HlsPool &m_hls;
    QList<Clip> m_clips;
    qint64 m_nextId = 101;
    qint64 m_nextCommentId = 5001;
    quint64 m_seed;
};
