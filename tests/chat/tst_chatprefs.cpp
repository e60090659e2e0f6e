/*
 * Tests the chat's stored preferences and the look of its rows, one class for each. TestChatPrefs
 * drives a ChatPrefsState on top of a Preferences file in a temporary folder, and often opens the
 * same file a second time to see what was really stored. TestChatRowLook calls the static
 * functions of ChatRowLook on messages built by hand and checks tints, name colours, reply
 * matching, moderator buttons and times. A main of its own runs both classes and joins their
 * results.
 */
#include "chat/chatprefsstate.h"
#include "chat/chatrowlook.h"
#include "core/settings/preferencekeys.h"
#include "core/storage/preferences.h"
#include "core/values/zvuser.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

class TestChatPrefs : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Stores opened in one test share this file, which is how a second store sees what the first
    // one wrote.
    QString path() const { return m_dir.filePath(QStringLiteral("prefs.json")); }

private Q_SLOTS:
    // Runs before every test function. Without it a font size or colour stored by one test would
    // still be in the file for the next.
    void init() { QFile::remove(path()); }

    void defaultsAndBounds()
    {
        // The state is given the store's address, so the store is declared first and destroyed
        // last.
        Preferences store(path());
        ChatPrefsState prefs(nullptr, &store);
        // The spy has to be there before load(), or the signal checked below would be missed.
        QSignalSpy changed(&prefs, &ChatPrefsState::changed);
        prefs.load();
        QCOMPARE(changed.count(), 1); // even with nothing stored
        QCOMPARE(prefs.fontSize(), 13.5);
        QVERIFY(!prefs.hasFontColor());
        QVERIFY(!prefs.showTimestamps());
        QVERIFY(prefs.showModButtons());

        // Sizes are held between 11 and 20: 25 becomes 20 and 3 becomes 11. The bounded value is
        // also the one written to the store, not the 25 that was asked for.
        QVERIFY(prefs.setFontSize(25));
        QCOMPARE(prefs.fontSize(), 20.0);
        QCOMPARE(store.getDouble(PreferenceKeys::chatFontSize.name), std::optional<double>(20));
        prefs.setFontSize(3);
        QCOMPARE(prefs.fontSize(), 11.0);
    }

    void storedValuesLoad()
    {
        {
            // The inner block ends the writing store before the next one opens the file, so what
            // is loaded comes from the file and not from memory.
            Preferences store(path());
            // Written past setFontSize, so nothing has bounded it yet: load() has to bring 25 down
            // to 20 by itself.
            store.setDouble(PreferenceKeys::chatFontSize.name, 25);
            store.setBool(PreferenceKeys::chatShowTime.name, true);
            store.setBool(PreferenceKeys::chatShowModButtons.name, false);
        }
        Preferences store(path());
        ChatPrefsState prefs(nullptr, &store);
        prefs.load();
        QCOMPARE(prefs.fontSize(), 20.0);
        QCOMPARE(prefs.fontSizeLabel(), QStringLiteral("20"));
        QVERIFY(prefs.showTimestamps());
        QVERIFY(!prefs.showModButtons());
    }

    void colours()
    {
        {
            Preferences store(path());
            ChatPrefsState prefs(nullptr, &store);
            // As a signed 32-bit number this colour would be -1; the store holds it as 4294967295.
            QVERIFY(prefs.setFontColor(QColor::fromRgba(0xFFFFFFFF)));
            // All bits set, kept as a positive number.
            QCOMPARE(store.getInt(PreferenceKeys::chatFontColor.name), std::optional<qint64>(0xFFFFFFFFll));
        }
        Preferences store(path());
        ChatPrefsState prefs(nullptr, &store);
        prefs.load();
        QCOMPARE(prefs.fontColorValue(), std::optional<quint32>(0xFFFFFFFFu));
        QVERIFY(prefs.isSelected(QColor::fromRgba(0xFFFFFFFF)));
        // An invalid QColor stands for the default colour, which is not the selected one while a
        // colour is stored.
        QVERIFY(!prefs.isSelected(QColor()));
        // The ring follows the choice, and the panel hears of every move.
        QCOMPARE(prefs.selectedSwatch(), 1);
        QSignalSpy told(&prefs, &ChatPrefsState::changed);
        // The swatches are held as variants, hence the value<QColor>() to get a colour back.
        QVERIFY(prefs.setFontColor(ChatPrefsState::swatches().at(4).value<QColor>()));
        QCOMPARE(prefs.selectedSwatch(), 4);
        QVERIFY(!told.isEmpty());
        // A colour that is none of the swatches is accepted all the same; the ring then has no
        // place and the index is -1.
        QVERIFY(prefs.setFontColor(QColor::fromRgb(1, 2, 3)));
        QCOMPARE(prefs.selectedSwatch(), -1);

        // The default swatch removes the key and is the one selected.
        QVERIFY(prefs.setFontColor(QColor()));
        // The default is kept as a missing key and not as a colour value, so a later load finds no
        // colour chosen.
        QVERIFY(!store.contains(PreferenceKeys::chatFontColor.name));
        QVERIFY(prefs.isSelected(QColor()));
        QCOMPARE(prefs.selectedSwatch(), 0);
        QCOMPARE(ChatPrefsState::swatches().size(), 8);
        // The order is alpha, red, green, blue. A half comes out as 0x80 (127.5 rounded up), so
        // alpha 0.5, red 1, green 0.5 and blue 0 give 80 FF 80 00.
        QCOMPARE(ChatPrefsState::argbOf(QColor::fromRgbF(1, 0.5, 0, 0.5)), 0x80FF8000u);
    }
};

class TestChatRowLook : public QObject
{
    Q_OBJECT

    static ChatMessage line(const QString &type, bool admin = false, bool mod = false, bool streamer = false,
                            qint64 id = 10)
    {
        // Each line built here is a reply to message 4 by "NIKA" / "Nika Star", whatever its kind;
        // repliesToMe() and quote() count on those names. It has no reply text, which quote()
        // relies on too.
        ChatMessage::Fields f;
        f.id = id;
        f.message = QStringLiteral("hi");
        f.username = QStringLiteral("sara");
        f.type = type;
        f.showAdminBadge = admin;
        f.isMod = mod;
        f.isStreamer = streamer;
        f.replyUsername = QStringLiteral("NIKA");
        f.replyDisplayName = QStringLiteral("Nika Star");
        f.replyToId = 4;
        return ChatMessage(f);
    }

private Q_SLOTS:
    void tints_data()
    {
        // The rows pin an order as well as colours: a reply to the viewer comes first, then the
        // kind of the line, then the alternate stripe, then the plain tint. Several rows set more
        // than one of these to show which wins.
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("repliesToMe");
        QTest::addColumn<bool>("alternate");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("rgb");
        QTest::addColumn<double>("alpha");
        QTest::newRow("reply beats zelo") << "zelo" << true << false << true << "#1e56f5" << 0.28;
        QTest::newRow("reply light") << "chat" << true << true << false << "#1e56f5" << 0.18;
        QTest::newRow("zelo") << "zelo" << false << true << true << "#ffb020" << 0.16;
        QTest::newRow("sub light") << "sub" << false << false << false << "#7c5cff" << 0.12;
        QTest::newRow("gift sub") << "gift_sub" << false << false << true << "#e91e8c" << 0.18;
        // The stripe lightens a dark theme with white and darkens a light one with black.
        QTest::newRow("alternate dark") << "chat" << false << true << true << "#ffffff" << 0.035;
        QTest::newRow("alternate light") << "chat" << false << true << false << "#000000" << 0.07;
        QTest::newRow("plain dark") << "chat" << false << false << true << "#000000" << 0.14;
        QTest::newRow("plain light") << "chat" << false << false << false << "#000000" << 0.025;
    }
    void tints()
    {
        QFETCH(QString, type);
        QFETCH(bool, repliesToMe);
        QFETCH(bool, alternate);
        QFETCH(bool, dark);
        QFETCH(QString, rgb);
        QFETCH(double, alpha);
        const QColor c = ChatRowLook::tint(line(type), repliesToMe, alternate, dark);
        // QColor::name() leaves the alpha out, so the alpha is checked on its own.
        QCOMPARE(c.name(), rgb);
        // One step of an 8-bit alpha is 1/255, about 0.0039, so rounding can be off by about
        // 0.002; 0.003 lets that pass but not a whole step.
        QVERIFY(qAbs(c.alphaF() - alpha) < 0.003);
    }

    void nameColours()
    {
        // The first line has all three flags set and each later one drops the strongest, which
        // shows the order admin, moderator, streamer, then the common colour.
        QCOMPARE(ChatRowLook::nameColor(line("chat", true, true, true)).name(), QStringLiteral("#f59e0b"));
        QCOMPARE(ChatRowLook::nameColor(line("chat", false, true, true)).name(), QStringLiteral("#34d399"));
        QCOMPARE(ChatRowLook::nameColor(line("chat", false, false, true)).name(), QStringLiteral("#ffb020"));
        QCOMPARE(ChatRowLook::nameColor(line("chat")).name(), QStringLiteral("#5280ff"));
    }

    void repliesToMe()
    {
        // Letter case is ignored: "nika" meets "NIKA". One matching name is enough, so the
        // differing display name does no harm.
        const ZvUser byName(1, QStringLiteral("nika"), QStringLiteral("Other"));
        const ZvUser byDisplay(1, QStringLiteral("someone"), QStringLiteral("nika star"));
        // This viewer has the name of the line's author, not of the one who is answered, and must
        // not match.
        const ZvUser neither(1, QStringLiteral("sara"), QStringLiteral("Sara"));
        QVERIFY(ChatRowLook::repliesTo(line("chat"), byName));
        QVERIFY(ChatRowLook::repliesTo(line("chat"), byDisplay));
        QVERIFY(!ChatRowLook::repliesTo(line("chat"), neither));
        QVERIFY(!ChatRowLook::repliesTo(line("chat"), std::nullopt));
    }

    // A name missing on either side matches nothing: a viewer without a display name is not answered
    // by every reply that names nobody.
    void repliesToByNamesThatAreThere_data()
    {
        QTest::addColumn<QString>("replyUser"); // "-": the reply carries none
        QTest::addColumn<QString>("replyDisplay"); // "-": the reply carries none
        QTest::addColumn<QString>("myUser");
        QTest::addColumn<QString>("myDisplay");
        QTest::addColumn<bool>("answered");
        QTest::newRow("no names, no display name of mine") << "-"
                                                           << "-"
                                                           << "nika"
                                                           << "" << false;
        QTest::newRow("empty names, no display name of mine") << ""
                                                              << ""
                                                              << "nika"
                                                              << "" << false;
        // The blank in the reply and the empty name of the viewer must not be taken for equal
        // names once trimmed.
        QTest::newRow("blank display names") << "sara"
                                             << " "
                                             << "nika"
                                             << "" << false;
        QTest::newRow("by user name, no display name of mine") << "NIKA"
                                                               << "-"
                                                               << "nika"
                                                               << "" << true;
        QTest::newRow("by display name only") << "-"
                                              << "nika star"
                                              << "nika"
                                              << "Nika Star" << true;
        QTest::newRow("someone else's display name") << "-"
                                                     << "Sara"
                                                     << "nika"
                                                     << "" << false;
    }

    void repliesToByNamesThatAreThere()
    {
        QFETCH(QString, replyUser);
        QFETCH(QString, replyDisplay);
        QFETCH(QString, myUser);
        QFETCH(QString, myDisplay);
        QFETCH(bool, answered);
        ChatMessage::Fields f;
        f.id = 10;
        f.message = QStringLiteral("hi");
        f.username = QStringLiteral("sara");
        f.replyToId = 4;
        f.replyMessage = QStringLiteral("earlier");
        // With "-" the field is left untouched, while "" sets an empty name; the rows tell the two
        // cases apart.
        if (replyUser != QLatin1String("-"))
            f.replyUsername = replyUser;
        if (replyDisplay != QLatin1String("-"))
            f.replyDisplayName = replyDisplay;
        const ChatMessage reply(f);
        // Makes sure the message is a reply at all, so that a false below comes from the names.
        QVERIFY(reply.hasReply());
        QCOMPARE(ChatRowLook::repliesTo(reply, ZvUser(1, myUser, myDisplay)), answered);
    }

    void modButtons()
    {
        // The base case, with both switches on. Each line after it changes one thing: the kind, an
        // admin as author, a negative id as on a copy still being sent, then each switch in turn.
        QVERIFY(ChatRowLook::showsModButtons(line("chat"), true, true, 0));
        QVERIFY(!ChatRowLook::showsModButtons(line("follow"), true, true, 0));
        QVERIFY(!ChatRowLook::showsModButtons(line("chat", true), true, true, 0));
        QVERIFY(!ChatRowLook::showsModButtons(line("chat", false, false, false, -5), true, true, 0));
        QVERIFY(!ChatRowLook::showsModButtons(line("chat"), true, false, 0));
        QVERIFY(!ChatRowLook::showsModButtons(line("chat"), false, true, 0));
    }

    // A moderator's own lines carry no buttons: nobody bans or times themself out from the chat.
    void noModButtonsOnOwnLines_data()
    {
        QTest::addColumn<qint64>("author");
        QTest::addColumn<qint64>("viewer");
        QTest::addColumn<bool>("shown");
        QTest::newRow("someone else's line") << qint64(9) << qint64(50) << true;
        QTest::newRow("the viewer's own line") << qint64(50) << qint64(50) << false;
        // Both ids are 0 here. Comparing them alone would make this the viewer's own line, so 0
        // must not count as a match.
        QTest::newRow("a line without an author, signed out") << qint64(0) << qint64(0) << true;
    }

    void noModButtonsOnOwnLines()
    {
        QFETCH(qint64, author);
        QFETCH(qint64, viewer);
        QFETCH(bool, shown);
        ChatMessage::Fields f;
        f.id = 10;
        f.message = QStringLiteral("hi");
        f.userId = author;
        f.username = QStringLiteral("sara");
        QCOMPARE(ChatRowLook::showsModButtons(ChatMessage(f), true, true, viewer), shown);
    }

    void times_data()
    {
        QTest::addColumn<QString>("createdAt");
        QTest::addColumn<QString>("shown");
        // The zoned rows expect this instant in the machine's own zone, so they hold wherever the
        // test runs.
        const QDateTime utc(QDate(2024, 5, 1), QTime(18, 7, 33), QTimeZone::utc());
        QTest::newRow("not iso, long") << "2024/05/01 18:07:33"
                                       << "18:07";
        QTest::newRow("iso with zone") << "2024-05-01T18:07:33Z" << utc.toLocalTime().toString("HH:mm");
        // 21:37:33 at +03:30 is 18:07:33 UTC, the same instant as in the row above.
        QTest::newRow("iso with offset and fraction")
            << "2024-05-01T21:37:33.250+03:30" << utc.toLocalTime().toString("HH:mm");
        // With no zone the clock is taken as local already, so 09:05 is expected on any machine.
        QTest::newRow("iso without zone is local") << "2024-05-01 09:05:00"
                                                   << "09:05";
        QTest::newRow("short text") << "18:07"
                                    << "18:07";
        // A clock needs five characters; one with a single-digit hour shows nothing.
        QTest::newRow("four characters") << "9:05"
                                         << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void times()
    {
        QFETCH(QString, createdAt);
        QFETCH(QString, shown);
        QCOMPARE(ChatRowLook::timeText(createdAt), shown);
    }

    void quote()
    {
        // The name set apart; no text, nothing after it.
        QCOMPARE(ChatRowLook::quoteText(line("chat")), QStringLiteral("\u2068Nika Star\u2069: "));
        // These are the two bounds of the font size. The time does not simply shrink in
        // proportion: 14 is 0.7 of 20, but 0.7 of 11 would be 7.7 and the result is 10.
        QCOMPARE(ChatRowLook::timeSize(20), 14.0);
        QCOMPARE(ChatRowLook::timeSize(11), 10.0);
    }
};

// Qt's ready-made main macros run one test class only, hence a main written out for two.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The results are joined with |=, so a failure in the first class is not lost when the second
    // passes.
    int status = 0;
    {
        // The block destroys the first test object, and its temporary folder with it, before the
        // second class starts.
        TestChatPrefs t;
        status |= QTest::qExec(&t, argc, argv);
    }
    {
        TestChatRowLook t;
        status |= QTest::qExec(&t, argc, argv);
    }
    return status;
}
#include "tst_chatprefs.moc"
