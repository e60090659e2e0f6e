#pragma once

#include "emojiinfo.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <optional>

class ApiClient;
struct ApiReply;
class QJsonObject;

// The custom emoji of one live screen: the site's public name map, the approved site emoji, the GIFs
// for viewers whose membership allows them, and the subscriber packs the viewer may use. Nothing is
// kept on disk; every load swallows its failures and leaves what it had.
class EmojiService : public QObject
{
    Q_OBJECT

public:
    explicit EmojiService(ApiClient &client, QObject *parent = nullptr);

    // Every known emoji by name, for rich chat text.
    const EmojiMap &emojiMap() const { return m_emojiMap; }
    QList<EmojiInfo> siteEmojis() const { return m_siteList; }
    QList<EmojiInfo> membershipGifs() const { return m_gifList; }
    QList<StreamerEmojiPack> streamerPacks() const { return m_packs; }
    std::optional<bool> gifAccess() const { return m_gifAccess; }
    bool loaded() const { return m_loaded; }

    // The public map and the site list; again on every call while the site list is empty.
    QCoro::Task<> ensureLoaded();
    // Whether the viewer may use GIFs: true when `allowed` (an administrator), otherwise asked once.
    QCoro::Task<> resolveGifAccess(bool allowed);
    // The GIF list, once, for a viewer with access.
    QCoro::Task<> loadMembershipGifs(bool allowed);
    // The subscriber packs, `streamerId`'s own first; a new load replaces the packs.
    QCoro::Task<> loadAllowedStreamerEmojis(qint64 streamerId);

Q_SIGNALS:
    // The map, a list or the packs changed.
    void changed();

private:
    QCoro::Task<> loadSiteList();
    std::optional<EmojiInfo> rowEntry(const QJsonObject &row) const;
    // The rows of a list reply by the row rule; none when the reply holds no list.
    std::optional<QList<EmojiInfo>> listOf(const ApiReply &reply) const;
    // `rows` become `list`, and join the name map.
    void keepList(QList<EmojiInfo> &list, QList<EmojiInfo> rows);
    void putInMap(const EmojiInfo &e) { m_emojiMap.insert(e.name, e); }

    ApiClient &m_client;
    EmojiMap m_emojiMap;
    QList<EmojiInfo> m_siteList;
    QList<EmojiInfo> m_gifList;
    QList<StreamerEmojiPack> m_packs;
    bool m_loaded = false;
    bool m_gifsLoaded = false;
    std::optional<bool> m_gifAccess;
    quint64 m_packGeneration = 0;
};
