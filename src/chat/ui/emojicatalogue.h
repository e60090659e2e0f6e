#pragma once

#include "chat/emojiinfo.h"
#include "chat/emojiservice.h"
#include "core/values/zvuser.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantList>
#include <functional>
#include <optional>

class ChatService;

// The emoji of one live screen's chat and the picker's side of them: the custom emoji by name (what
// the lines draw), what the picker's tabs offer, and the picker's loading (the button waits while the
// catalogues load; then the screen opens the sheet). The channel's subscriber packs load once its
// chat is known to run.
class EmojiCatalogue : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the live screen")
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QVariantList siteEmojis READ siteEmojiList NOTIFY changed)
    Q_PROPERTY(QVariantList membershipGifs READ membershipGifList NOTIFY changed)
    Q_PROPERTY(QVariantList streamerPacks READ streamerPackList NOTIFY changed)
    Q_PROPERTY(bool showGifTab READ showGifTab NOTIFY changed)
    Q_PROPERTY(QStringList unicodeEmojis READ unicodeEmojis CONSTANT)

public:
    struct Dependencies
    {
        // The signed-in user, none when signed out; nobody is signed in when it is not given.
        std::function<std::optional<ZvUser>()> viewer;
        // Makes the screen's emoji service when a chat is bound; by default one on the chat's client.
        std::function<EmojiService *(ChatService &chat, QObject *owner)> emojis;
    };

    explicit EmojiCatalogue(QObject *parent = nullptr);
    explicit EmojiCatalogue(Dependencies dependencies, QObject *parent = nullptr);

    // The chat whose emoji these are, from now on; the first one makes the emoji service.
    void bind(ChatService *chat);
    EmojiService *emojiService() const { return m_emoji; }
    // Every known custom emoji by name; none before a chat is bound.
    const EmojiMap &emojiMap() const;

    bool loading() const { return m_loading; }
    QList<EmojiInfo> siteEmojis() const;
    QList<EmojiInfo> membershipGifs() const;
    QList<StreamerEmojiPack> streamerPacks() const;
    bool showGifTab() const;
    QVariantList siteEmojiList() const;
    QVariantList membershipGifList() const;
    QVariantList streamerPackList() const;
    // The picker's first tab, in order.
    static QStringList unicodeEmojis();
    // The emoji button: loads what the picker needs, then asks the screen to show it (pickerReady);
    // before a chat is bound, once it is. Nothing while a picker is loading or open.
    Q_INVOKABLE void openPicker();
    // The picker closed (with a pick or without): the button works again.
    Q_INVOKABLE void pickerClosed();
    // The channel's subscriber packs, now (a subscription just began); after the chat's first load
    // only when asked again. Nothing before a chat is bound: its first update loads them.
    void loadSubscriberPacks(qint64 channelId);
    // The token the picker inserts for a picture emoji.
    Q_INVOKABLE static QString token(const QString &name) { return QLatin1Char(':') + name + QLatin1Char(':'); }

Q_SIGNALS:
    void changed();
    // The custom emoji changed: the lines that hold a token are drawn again.
    void mapChanged();
    // The catalogues are in: the screen opens the picker sheet.
    void pickerReady();

private:
    QCoro::Task<> loadPicker();

    Dependencies m_deps;
    QPointer<ChatService> m_chat;
    QPointer<EmojiService> m_emoji;
    bool m_loading = false;
    // Asked for before a chat was bound: bind() loads it.
    bool m_openWaitsForChat = false;
    bool m_packsAsked = false;
};
