/*
 * Feeds small JSON messages to ChatMessage::fromJson and checks what comes out of its getters.
 * Each table row goes through testJson into a message, fieldsOf turns that message back into a
 * JSON object, and compareJsonFields holds it against the row's expected part. Other tests cover a
 * recorded message, texts of the wrong JSON kind, and the local copy made by
 * ChatMessage::optimistic. The avatar rows depend on the site address being set once before the
 * first test.
 */
#include "core/config/appconfig.h"
#include "core/json/jsonreader.h"
#include "chat/chatmessage.h"
#include "core/values/zvuser.h"
#include "support/testjson.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QTest>

namespace {

// The expected avatar addresses spell this host out again as plain text, so a change here must be
// carried into those rows.
const QString site = QStringLiteral("https://zv.example");

// The fields a test names, read back from a message in the service's key names.
QJsonObject fieldsOf(const ChatMessage &m)
{
    // Keeps a missing text apart from an empty one: no value becomes JSON null, a present empty
    // text stays ''. The badge rows rely on that difference.
    auto orNull = [](const std::optional<QString> &t) { return t ? QJsonValue(*t) : QJsonValue(QJsonValue::Null); };
    // Holds sent and derived values alike ("name", "has_reply" and "system" are worked out by the
    // message). A key used in an expected object has to be listed here, or there is nothing to
    // compare it with.
    return QJsonObject{
        {QStringLiteral("id"), m.id()},
        {QStringLiteral("message"), m.message()},
        {QStringLiteral("username"), m.username()},
        {QStringLiteral("display_name"), m.displayName()},
        {QStringLiteral("user_id"), m.userId()},
        {QStringLiteral("avatar"), orNull(m.avatar())},
        {QStringLiteral("avatar_url"), orNull(m.avatarUrl())},
        {QStringLiteral("is_streamer"), m.isStreamer()},
        {QStringLiteral("is_mod"), m.isMod()},
        {QStringLiteral("show_admin_badge"), m.showAdminBadge()},
        {QStringLiteral("is_vip"), m.isVip()},
        {QStringLiteral("is_subscriber"), m.isSubscriber()},
        {QStringLiteral("sub_badge_filename"), orNull(m.subBadgeFilename())},
        {QStringLiteral("channel_sub_badge"), orNull(m.channelSubBadge())},
        {QStringLiteral("effective_sub_badge"), orNull(m.effectiveSubBadgeFilename())},
        {QStringLiteral("site_badges"), orNull(m.siteBadges())},
        {QStringLiteral("created_at"), orNull(m.createdAt())},
        {QStringLiteral("reply_to_id"), m.replyToId()},
        {QStringLiteral("reply_message"), orNull(m.replyMessage())},
        {QStringLiteral("reply_name"), orNull(m.replyName())},
        {QStringLiteral("has_reply"), m.hasReply()},
        {QStringLiteral("type"), m.type()},
        {QStringLiteral("name"), m.name()},
        {QStringLiteral("system"), m.isSystemEvent()},
    };
}

} // namespace

class TestChatMessage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this once before the other slots; the rows for bare avatar file names need the
    // host by then.
    void initTestCase() { AppConfig::setSiteUrl(site); }

    void readsFields_data()
    {
        // QFETCH in readsFields finds the columns by these names and types, so both places change
        // together.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QByteArray>("expected");

        // Also pins the defaults for what is not sent: the user name is 'user', the kind 'chat',
        // numbers are 0, and optional texts are null.
        QTest::newRow("message_id as text, padded message")
            << QByteArray("{'message_id': '42', 'message': '  salam  '}")
            << QByteArray("{'id': 42, 'message': 'salam', 'username': 'user', 'display_name': '', 'type': 'chat',"
                          "'user_id': 0, 'avatar': null, 'created_at': null, 'reply_to_id': 0, 'has_reply': false,"
                          "'is_mod': false, 'system': false}");
        QTest::newRow("fraction is cut") << QByteArray("{'id': 7.9}") << QByteArray("{'id': 7}");
        // Rounding down would give -8 here; cutting gives -7.
        QTest::newRow("negative fraction is cut toward zero") << QByteArray("{'id': -7.9}") << QByteArray("{'id': -7}");
        // An unreadable number falls back to 0 without an error, unlike a text field of the wrong
        // kind, which throws.
        QTest::newRow("text that is no number") << QByteArray("{'id': 'x7'}") << QByteArray("{'id': 0}");
        // A JSON number 7.5 would be cut to 7, but a text has to be a whole number from end to
        // end, so this one is 0.
        QTest::newRow("decimal text is no integer") << QByteArray("{'id': '7.5'}") << QByteArray("{'id': 0}");
        QTest::newRow("signed padded text") << QByteArray("{'user_id': ' +12 '}") << QByteArray("{'user_id': 12}");
        // Null counts as not sent, so the lookup moves on to the next key.
        QTest::newRow("null id gives way to message_id") << QByteArray("{'id': null, 'message_id': 5}")
                                                         << QByteArray("{'id': 5}");
        QTest::newRow("id wins over message_id") << QByteArray("{'id': 3, 'message_id': 5}") << QByteArray("{'id': 3}");
        // True is not taken as 1 here, although the flags below accept both.
        QTest::newRow("boolean id") << QByteArray("{'id': true}") << QByteArray("{'id': 0}");
        // This is 2^53 + 1. Read through a double it would turn into 9007199254740992, and two
        // neighbouring ids could no longer be told apart.
        QTest::newRow("id beyond doubles keeps every digit")
            << QByteArray("{'id': 9007199254740993}") << QByteArray("{'id': 9007199254740993}");

        // Authors.
        QTest::newRow("external nickname when no user name")
            << QByteArray("{'external_nickname': ' tw_guest '}") << QByteArray("{'username': 'tw_guest'}");
        // Presence decides, not content: '' is a user name that was sent, so the nickname is not
        // asked.
        QTest::newRow("empty user name stays empty")
            << QByteArray("{'username': '', 'external_nickname': 'x'}") << QByteArray("{'username': ''}");
        // The display name is trimmed before it is tested, so three spaces count as none.
        QTest::newRow("blank display name gives the user name as name")
            << QByteArray("{'username': 'nika', 'display_name': '   '}") << QByteArray("{'name': 'nika'}");
        QTest::newRow("display name is the name")
            << QByteArray("{'username': 'nika', 'display_name': ' نیکا '}") << QByteArray("{'name': 'نیکا'}");

        // Kinds.
        QTest::newRow("chat_message in mixed case")
            << QByteArray("{'type': '  Chat_Message '}") << QByteArray("{'type': 'chat'}");
        // message_type is asked before type, and the kind is put in lower case before it is
        // matched.
        QTest::newRow("message_type ZELO is an event")
            << QByteArray("{'message_type': 'ZELO', 'type': 'chat'}") << QByteArray("{'type': 'zelo', 'system': true}");
        // An empty message_type still counts as sent: it ends the lookup and reads as chat, so the
        // 'zelo' in type is never reached.
        QTest::newRow("empty message_type is chat")
            << QByteArray("{'message_type': '', 'type': 'zelo'}") << QByteArray("{'type': 'chat', 'system': false}");
        QTest::newRow("null message_type gives way to type")
            << QByteArray("{'message_type': null, 'type': 'gift_sub'}") << QByteArray("{'type': 'gift_sub', 'system': true}");
        // Kinds the message does not know pass through, but are not counted as system events.
        QTest::newRow("unlisted kind kept in lower case")
            << QByteArray("{'type': 'Raid'}") << QByteArray("{'type': 'raid', 'system': false}");
        // The kind accepts a number where the message texts would throw.
        QTest::newRow("numeric kind by its text form") << QByteArray("{'type': 3}") << QByteArray("{'type': '3'}");

        // Flags.
        QTest::newRow("number 1 sets a flag") << QByteArray("{'is_mod': 1, 'is_vip': true}")
                                              << QByteArray("{'is_mod': true, 'is_vip': true}");
        // Only JSON true and the number 1 set a flag; 2 does not, nor does text that looks like
        // either.
        QTest::newRow("texts never set a flag")
            << QByteArray("{'is_mod': '1', 'is_streamer': 'true', 'is_subscriber': 2}")
            << QByteArray("{'is_mod': false, 'is_streamer': false, 'is_subscriber': false}");

        // Avatars.
        QTest::newRow("bare avatar file under the uploads")
            << QByteArray("{'avatar': '  me.png '}")
            << QByteArray("{'avatar': '  me.png ', 'avatar_url': 'https://zv.example/uploads/avatars/me.png'}");
        // A full address bypasses the uploads folder. Only the ends are trimmed; the space inside
        // stays as it came.
        QTest::newRow("full avatar address trimmed and unchanged")
            << QByteArray("{'avatar': ' https://cdn.example/a b.png '}")
            << QByteArray("{'avatar_url': 'https://cdn.example/a b.png'}");
        QTest::newRow("white space avatar is none") << QByteArray("{'avatar': '   '}")
                                                    << QByteArray("{'avatar_url': null}");
        QTest::newRow("avatar file cannot leave its folder")
            << QByteArray("{'avatar': '../../logout'}")
            << QByteArray("{'avatar_url': null}");

        // Badges and replies.
        QTest::newRow("own badge before the channel's")
            << QByteArray("{'sub_badge_filename': ' b1.png ', 'channel_sub_badge': 'c.png'}")
            << QByteArray("{'effective_sub_badge': 'b1.png'}");
        // The trimmed own badge is '' and not null, so the fallback has to test for emptiness and
        // not just for absence.
        QTest::newRow("blank own badge gives the channel's")
            << QByteArray("{'sub_badge_filename': '  ', 'channel_sub_badge': ' c.png'}")
            << QByteArray("{'sub_badge_filename': '', 'effective_sub_badge': 'c.png'}");
        // Either an id or a text makes a reply; here the id is 0 and the text alone does it. The
        // blank display name gives way to the user name.
        QTest::newRow("reply by text only")
            << QByteArray("{'reply_to_id': 0, 'reply_message': ' hi ', 'reply_username': 'ali', 'reply_display_name': ' '}")
            << QByteArray("{'has_reply': true, 'reply_message': 'hi', 'reply_name': 'ali'}");
        QTest::newRow("blank reply text is no reply")
            << QByteArray("{'reply_to_id': 0, 'reply_message': '   '}") << QByteArray("{'has_reply': false}");
        QTest::newRow("reply by id only") << QByteArray("{'reply_to_id': '8'}")
                                          << QByteArray("{'has_reply': true, 'reply_name': null}");
        // Unlike the message and the names, this text keeps its padding.
        QTest::newRow("created_at kept as sent")
            << QByteArray("{'created_at': ' 2026-01-02 10:00 '}") << QByteArray("{'created_at': ' 2026-01-02 10:00 '}");
    }

    void readsFields()
    {
        QFETCH(QByteArray, json);
        QFETCH(QByteArray, expected);
        // fieldsOf returns every key while a row names only a few, so the comparison is led by the
        // expected object.
        compareJsonFields(fieldsOf(ChatMessage::fromJson(testJson(json))), testJson(expected));
    }

    void readsRecordedLine()
    {
        const ChatMessage m = ChatMessage::fromJson(fixtureJson("chat_message_reply.json"));
        compareJsonFields(fieldsOf(m), testJson("{'id': 9001, 'user_id': 31, 'username': 'dorsa.plays',"
                                                "'name': 'درسا', 'is_subscriber': true, 'is_vip': false,"
                                                "'effective_sub_badge': 'tier1_31.png', 'reply_to_id': 8990,"
                                                "'reply_name': 'Sam', 'type': 'chat',"
                                                "'avatar_url': 'https://zv.example/uploads/avatars/u31.webp'}"));
        // The badges stay one undivided text, separators included.
        QCOMPARE(m.siteBadges(), std::optional<QString>(QStringLiteral("early|Early supporter;;og|OG")));
    }

    void rejectsWrongTextKinds_data()
    {
        QTest::addColumn<QByteArray>("json");
        // Each row sends one key alone with a number, such as {'avatar': 5}, and carries the key
        // as its name, so a failure tells which field let it through.
        for (const char *key : {"message", "username", "external_nickname", "display_name", "avatar",
                                "sub_badge_filename", "channel_sub_badge", "site_badges", "created_at",
                                "reply_message", "reply_username", "reply_display_name"})
            QTest::newRow(key) << (QByteArray("{'") + key + "': 5}");
        QTest::newRow("message as list") << QByteArray("{'message': ['a']}");
    }

    void rejectsWrongTextKinds()
    {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(JsonReader::TypeError, ChatMessage::fromJson(testJson(json)));
    }

    // The same wrong nickname throws in rejectsWrongTextKinds, where no user name stands before
    // it.
    void nicknameIsNotReadWhenUsernameIsThere()
    {
        // A wrong nickname does not matter while the user name answers.
        const ChatMessage m = ChatMessage::fromJson(testJson("{'username': 'a', 'external_nickname': 5}"));
        QCOMPARE(m.username(), QStringLiteral("a"));
    }

    void optimisticCopy()
    {
        ZvUser::Details d;
        d.avatarUrl = QStringLiteral("https://zv.example/uploads/avatars/me.png");
        // The viewer has no display name, so the copy below has to show 'nika' for both names.
        const ZvUser viewer(5, QStringLiteral("nika"), QString(), d);
        // is_mod is set on the answered message to show that its author's flags do not reach the
        // copy: the copy expects false.
        const ChatMessage answered = ChatMessage::fromJson(
            testJson("{'id': 70, 'message': 'first', 'username': 'sam', 'display_name': 'Sam', 'is_mod': true}"));

        // The id is the time in milliseconds with its sign turned, so it cannot meet a positive id
        // of the service.
        const ChatMessage m = ChatMessage::optimistic(QStringLiteral("  سلام  "), viewer, &answered, 1700000000123);
        compareJsonFields(fieldsOf(m), testJson("{'id': -1700000000123, 'message': 'سلام', 'username': 'nika',"
                                                "'display_name': 'nika', 'user_id': 5, 'is_mod': false,"
                                                "'reply_to_id': 70, 'reply_message': 'first', 'reply_name': 'Sam',"
                                                "'type': 'chat', 'created_at': null, 'site_badges': null,"
                                                "'avatar': 'https://zv.example/uploads/avatars/me.png'}"));

        // Without a viewer both names become 'me' and the user id 0; a null answered message
        // leaves the reply fields empty.
        const ChatMessage anonymous = ChatMessage::optimistic(QStringLiteral("hi"), std::nullopt, nullptr, 10);
        compareJsonFields(fieldsOf(anonymous), testJson("{'id': -10, 'username': 'me', 'display_name': 'me',"
                                                        "'user_id': 0, 'avatar': null, 'reply_to_id': 0,"
                                                        "'reply_message': null, 'has_reply': false}"));
    }
};

QTEST_GUILESS_MAIN(TestChatMessage)
#include "tst_chatmessage.moc"
