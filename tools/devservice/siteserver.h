#pragma once

#include "careroutes.h"
#include "catalog.h"
#include "cliproutes.h"
#include "faults.h"
#include "hlspool.h"
#include "emojiroutes.h"
#include "imagemaker.h"
#include "userroutes.h"
#include "storyroutes.h"
#include "supportroutes.h"
#include "wheelroutes.h"

#include <QHttpServer>
#include <QHttpServerResponse>

// The site on loopback: the JSON endpoints of the directory, the channel live pages, the
// generated pictures and the HLS playlists.
class SiteServer
{
public:
    struct Options
    {
        bool mobileApi = true; // false: /api/mobile.php answers 404, so the app takes its older roads
        bool log = true;
        QString storyVideoDir; // the encoded story videos; none there, photo stories only
        Faults *faults = nullptr; // fault switches in front of every route, when given
    };

    SiteServer(const Catalog &catalog, const HlsPool &hls, Options options);
    // Port 0 picks a free one; returns the port, 0 on failure.
    quint16 listen(quint16 port);

private:
    struct Urls;

    QHttpServerResponse mobileApi(const QHttpServerRequest &req);
    QHttpServerResponse liveList(const QHttpServerRequest &req, bool older);
    QHttpServerResponse streamDetails(const QHttpServerRequest &req);
    QHttpServerResponse userSearch(const QHttpServerRequest &req);
    QHttpServerResponse wrapHls(const QHttpServerRequest &req);
    QHttpServerResponse liveCheck(const QHttpServerRequest &req);
    QHttpServerResponse livePage(const QString &username, const QHttpServerRequest &req);
    QHttpServerResponse playlist(const QString &username, const QString &file, const QHttpServerRequest &req);
    QHttpServerResponse segment(const QString &username, const QString &label, const QString &file);
    QHttpServerResponse wrappedPlaylist(const QHttpServerRequest &req);
    QHttpServerResponse image(const QString &kind, const QString &file);

    QJsonObject card(const Channel &c, const Urls &urls, bool older) const;
    QJsonArray categoryList(const QString &platform, const Urls &urls, bool older) const;
    QStringList qualityLabels() const;
    int categoryHue(const QString &slug) const;

    const Catalog &m_catalog;
    const HlsPool &m_hls;
    // The live lists answered, by host and question, for one revision of the catalog and one period of
    // its viewer counts: with 2,000 channels making a list takes this one thread about 0.1 s, and every
    // other request waits behind it.
    struct LiveLists
    {
        quint64 revision = 0;
        qint64 period = -1;
        QHash<QString, QByteArray> bodies;
    } m_liveLists;
    Options m_options;
    CareRoutes m_care;
    ImageMaker m_images;
    UserRoutes m_users;
    StoryRoutes m_stories;
    ClipRoutes m_clips;
    EmojiRoutes m_emojis;
    SupportRoutes m_support;
    WheelRoutes m_wheel;
    QHttpServer m_server;
    quint16 m_port = 0;
};
