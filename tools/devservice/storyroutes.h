#pragma once

#include "catalog.h"
#include "imagemaker.h"

#include <QHash>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QJsonArray>

// /api/stories.php: a few channels' stories (generated photos, and the videos encoded at set-up),
// view marks, likes, comments, and photo uploads kept in memory so that a posted story shows up.
class StoryRoutes
{
public:
    StoryRoutes(const Catalog &catalog, ImageMaker &images, QString videoDir);
    void install(QHttpServer &server);

private:
    struct Story
    {
        qint64 id = 0;
        QString owner; // user name
        bool video = false;
        QString file; // under /uploads/stories/
        qint64 createdAt = 0;
        QSet<QString> likedBy;
        QSet<QString> seenBy;
        int views = 0;
        QJsonArray comments;
        QByteArray bytes; // uploads only
        int photoIndex = 0;
        QString caption;
    };
    struct Owner
    {
        qint64 userId = 0;
        QString username;
        QString displayName;
        QString avatarUrl;
    };

    QHttpServerResponse handle(const QHttpServerRequest &req);
    QHttpServerResponse media(const QString &file);
    QJsonObject feed(const QHttpServerRequest &req);
    QJsonObject item(const Story &s, const QString &viewer) const;
    Story *find(qint64 id);
    QString base(const QHttpServerRequest &req) const;

    const Catalog &m_catalog;
    ImageMaker &m_images;
    QString m_videoDir;
    QList<Story> m_stories;
    QHash<QString, Owner> m_owners;
    qint64 m_nextId = 500;
    qint64 m_nextComment = 9000;
};
