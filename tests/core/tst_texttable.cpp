/*
 * Tests the two-language text table S from its raw entries up to QML bindings. The first tests
 * walk the table by index and hold each text's English and Persian forms to the writing rules,
 * which joinedWords applies to the table and, later, to the program's sources. Other tests compare
 * chosen texts and the methods with arguments against exact strings, mostly fed by _data rows.
 * Tests that need a current language create a Language, whose root S follows until it is
 * destroyed; the rest pass the language to S::text themselves. AppConfig's phone number and site
 * address are shared state that some texts read, so cleanup puts both back after each row.
 */
#include "shell/ui/zelvaneapp.h"
#include "core/config/appconfig.h"
#include "core/text/s.h"
#include "core/settings/localestate.h"
#include "support/testenv.h"

#include <QDirIterator>
#include <QProcessEnvironment>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

using TextCall = std::function<QString()>;
// Lets a std::function be a test data column: addColumn, operator<< and QFETCH all go through Qt's
// meta-type system. methods_data stores its calls this way.
Q_DECLARE_METATYPE(TextCall)

namespace {

// A root with the app's language state, as the app makes it; the table follows it while it lives.
struct Language
{
    // Declared before `locale`, so the root is already built when the constructor's body hands the
    // language state to it.
    ZelvaneApp root{nullptr};
    LocaleState *locale = new LocaleState(nullptr);

    // The state is provided first and the language set after, so that the change happens on a
    // state the root already has. With `persian` false the language is still set, which gives each
    // test a known start in English.
    explicit Language(bool persian = false)
    {
        root.provide(locale);
        set(persian);
    }
    // runSync sees the change through before returning, so a test can read a text on its very next
    // line.
    void set(bool persian) { runSync(locale->setPersian(persian)); }
};

QString u8(const char *text)
{
    return QString::fromUtf8(text);
}

// Finds a text by the name S reports for it, so that data rows can hold plain names. An unknown
// name gives nullopt, which the callers check before they use it, so a mistyped row fails instead
// of testing some other text.
std::optional<S::Text> textNamed(const QString &name)
{
    // Indexes are cast straight to S::Text, here and in the tests below, so the enum's values have
    // to run from 0 to textCount - 1 without gaps.
    for (int i = 0; i < S::textCount; ++i) {
        if (S::name(S::Text(i)) == name)
            return S::Text(i);
    }
    return std::nullopt;
}

// Words that need a zero-width non-joiner, with it, by the text of the table they stand in. Written
// without it, the two parts of the word join and read wrong.
const struct
{
    // A name may stand in several rows, one for each word: "aboutIsBody" has four. It must match
    // S::name exactly, or its row in restoredNonJoiners fails.
    const char *name;
    // Used in two ways: as it stands, it must be found in the text; with U+200C taken out, it
    // becomes a form that must not appear. An entry without a non-joiner would therefore
    // contradict itself.
    const char *word;
} nonJoinerPlaces[] = {
    {"registerSubtitle", "ثبت\u200Cنام"},
    {"following", "دنبال\u200Cشده\u200Cها"},
    {"timeout", "تایم\u200Cاوت"},
    {"subEmojisLocked", "اموجی\u200Cهای"},
    {"followingBtn", "می\u200Cکنید"},
    {"chatPreviewSample", "پیام\u200Cهای"},
    {"chatPreviewSample", "می\u200Cشن"},
    {"chatPreview", "پیش\u200Cنمایش"},
    {"chatShowModButtons", "دکمه\u200Cهای"},
    {"subOnlyChat", "ساب\u200Cها"},
    {"recentBans", "بن\u200Cهای"},
    {"categoryNotFound", "دسته\u200Cبندی"},
    {"zeloLifetimeSpent", "خرج\u200Cکرده"},
    {"recentTransactions", "فعالیت\u200Cهای"},
    {"mySubscriptions", "اشتراک\u200Cهای"},
    {"profileUpdated", "به\u200Cروز"},
    {"noResults", "نتیجه\u200Cای"},
    {"paymentSuccessMsg", "می\u200Cشه"},
    {"memFeatChatTheme", "پیام\u200Cهای"},
    {"memFeatChatBg", "پس\u200Cزمینه"},
    {"openWebsite", "وب\u200Cسایت"},
    {"paymentInAppNote", "می\u200Cشود"},
    {"paymentInAppNote", "نمی\u200Cشود"},
    {"badgePreview", "پیش\u200Cنمایش"},
    {"noWinnersYet", "برنده\u200Cای"},
    {"alreadySpun", "چرخانده\u200Cاید"},
    {"wheelSubtitle", "یک\u200Cبار"},
    {"noScheduledLives", "زمان\u200Cبندی"},
    {"paid", "تسویه\u200Cشده"},
    {"scheduleLive", "زمان\u200Cبندی"},
    {"scheduledLive", "زمان\u200Cبندی"},
    {"goalTargetNegative", "نمی\u200Cتواند"},
    {"liveNotScheduled", "زمان\u200Cبندی"},
    {"clearSessionSub", "کوکی\u200Cهای"},
    {"clearSessionSub", "ذخیره\u200Cشده"},
    {"clearSessionSub", "می\u200Cشود"},
    {"changelogUpdates", "آپدیت\u200Cها"},
    {"notSignedIn", "نشده\u200Cاید"},
    {"activity", "فعالیت\u200Cها"},
    {"glassPreviewLabel", "پیش\u200Cنمایش"},
    {"glassIntensitySub", "شیشه\u200Cای"},
    {"dataSaverAutoCellularSub", "وای\u200Cفای"},
    {"dataSaverSub", "سریع\u200Cتر"},
    {"dataSaverSub", "سبک\u200Cتر"},
    {"dataSaver", "صرفه\u200Cجویی"},
    {"quietHoursSub", "می\u200Cماند"},
    {"followedOnlyNotifs", "کانال\u200Cهایی"},
    {"followedOnlyNotifs", "می\u200Cکنی"},
    {"liveNotificationsSub", "کانال\u200Cهای"},
    {"liveNotificationsSub", "دنبال\u200Cشده"},
    {"statusTotalInstalls", "نصب\u200Cها"},
    {"downloadFromAppHint", "می\u200Cشود"},
    {"upToDate", "به\u200Cروز"},
    {"appUpdates", "به\u200Cروزرسانی"},
    {"myTickets", "تیکت\u200Cهای"},
    {"assistantNoAnswer", "می\u200Cتوانید"},
    {"aboutDoesTitle", "می\u200Cکند"},
    {"aboutIsBody", "هم\u200Cزمان"},
    {"aboutIsBody", "می\u200Cرسد"},
    {"aboutIsBody", "می\u200Cکنیم"},
    {"aboutIsBody", "هم\u200Cخوان"},
    {"aboutIntro", "می\u200Cسازند"},
    {"aboutIntro", "می\u200Cکنند"},
    {"aboutIntro", "درون\u200Cبرنامه"},
    {"aboutIntro", "ارتباط\u200Cاند"},
};

// The same for the program's Persian outside the table (the release notes, the screens' own words).
const char *const nonJoinerWords[] = {
    "تمام\u200Cصفحه",
    "لحظه\u200Cای",
    "مرتب\u200Cسازی",
    "سبک\u200Cتر",
    "واضح\u200Cتر",
    "کم\u200Cداده",
    "اشتراک\u200Cگذاری",
    "مینی\u200Cپلیر",
    "قوی\u200Cتر",
    "کامل\u200Cتر",
    "روان\u200Cتر",
    "هم\u200Cزمان",
    "لاگ\u200Cاوت",
    "چرخ\u200Cدنده",
    "جمع\u200Cوجور",
    "پین\u200Cشده",
    "راحت\u200Cتر",
    "شیشه\u200Cای",
    "قشنگ\u200Cتر",
    "نرم\u200Cتر",
    "یکی\u200Cدرمیون",
    "ساده\u200Cتر",
    "مرتب\u200Cتر",
    "ته\u200Cرنگ",
    "دیده\u200Cشده",
    "حلقه\u200Cشون",
    "خلوت\u200Cتر",
    "جمع\u200Cشده",
    "فول\u200Cاسکرین",
    "دنبال\u200Cشده",
};

// Words that begin with "می" of their own, not the verb's prefix.
const QStringList miOfTheWord = {QStringLiteral("میز"), QStringLiteral("میکروفون"), QStringLiteral("مینی"),
                                 QStringLiteral("میلیون"), QStringLiteral("میان")};

// True for a letter that would connect to the one after it, which in Persian stands on its left.
// "ب" gives true, so a plural ending written right after it runs into it; "ر" gives false, as the
// ending stays apart there even without a non-joiner.
bool joinsToTheLeft(QChar c)
{
    // The letters that never join the next one, and the non-joiner itself.
    static const QString alone = QString::fromUtf8("اآأإٱدذرزژوؤةۀء\u200C");
    return c.isLetter() && !alone.contains(c);
}

// The words of `text` that lack a non-joiner: a word of the lists above written joined (alone or at the
// start of a longer word), the verb prefix (ن)می joined to its verb, and the plural ها joined to a letter
// that joins the next one.
QStringList joinedWords(const QString &text)
{
    static const QStringList joinedForms = [] {
        QStringList forms;
        for (const auto &place : nonJoinerPlaces)
            forms << QString::fromUtf8(place.word).remove(QChar(0x200C));
        for (const char *word : nonJoinerWords)
            forms << QString::fromUtf8(word).remove(QChar(0x200C));
        return forms;
    }();
    // U+200C is in the class so that a correctly written word stays in one piece. Persian digits,
    // spaces and Latin letters are outside it and end a word.
    static const QRegularExpression persianWord(QStringLiteral("[\\x{0620}-\\x{065F}\\x{0671}-\\x{06D3}\\x{200C}]+"));
    static const QRegularExpression joinedMi(QStringLiteral("^(بر)?ن?می[^\\x{200C}]"));
    // The first group takes the character before the plural ending, which decides whether the two
    // connect. If that is already a non-joiner, joinsToTheLeft answers false. The word "ها" alone
    // has no such character and does not match.
    static const QRegularExpression plural(QStringLiteral("(.)(ها|های|هایی)$"));
    QStringList found;
    for (auto it = persianWord.globalMatch(text); it.hasNext();) {
        const QString word = it.next().captured();
        // The comparison is by prefix, so a listed word is also found with an ending added:
        // "دنبالشده" catches "دنبالشدهها" too.
        const bool listed = std::any_of(joinedForms.cbegin(), joinedForms.cend(),
                                        [&](const QString &form) { return word.startsWith(form); });
        // The pattern cannot tell a verb from a noun, so the nouns are let through by name:
        // "میکروفون" matches joinedMi but is in miOfTheWord. The "ن" variant covers the same
        // beginnings behind that letter. A new noun starting with "می" has to be added to the
        // list, or the tests report it.
        const bool prefix = word.contains(joinedMi)
            && std::none_of(miOfTheWord.cbegin(), miOfTheWord.cend(),
                            [&](const QString &own) { return word.startsWith(own) || word.startsWith(QStringLiteral("ن") + own); });
        // "تیکتها" is reported because "ت" connects to the ending; "کارها" passes because "ر" does
        // not.
        const QRegularExpressionMatch ending = plural.match(word);
        const bool joinedPlural = ending.hasMatch() && joinsToTheLeft(ending.captured(1).at(0));
        // A word that breaks several rules is added once, but one that occurs twice in the text is
        // added twice.
        if (listed || prefix || joinedPlural)
            found << word;
    }
    return found;
}

// Texts whose Persian form is the English one on purpose: brand and format names kept in Latin.
const QStringList sameInBothLanguages = {QStringLiteral("gifTab"), QStringLiteral("airPlay"), QStringLiteral("liveBadge")};

} // namespace

// Qt Test runs the private slots as tests in the order of declaration and calls a `_data` slot
// before the test of the same name. A test may be run alone, so none should count on what an
// earlier one left behind.
class TestTextTable : public QObject
{
    Q_OBJECT

private:
    // Held by the test object so that the environment lasts through all the tests, not just
    // through initTestCase.
    std::unique_ptr<TestEnv> m_env;

private Q_SLOTS:
    // Runs once, before the first test. The address is the one cleanup sets again and siteHostName
    // expects at its start.
    void initTestCase()
    {
        m_env = std::make_unique<TestEnv>(QStringLiteral("https://zelvane.example"));
    }

    // Qt Test calls this after each test function and each data row, also after a failed check has
    // returned early. textsFromSettings changes the phone number and siteHostName the address;
    // left in place, they would show up in the texts of later rows.
    void cleanup()
    {
        AppConfig::setSupportPhone(QString::fromLatin1(AppConfig::defaultSupportPhone));
        AppConfig::setSiteUrl(QStringLiteral("https://zelvane.example"));
    }

    // The expected sum comes to 435. Adding or removing a text has to change it, which makes the
    // size of the table a deliberate choice; the parts of the sum follow the groups named in the
    // comment beside it.
    void everyTextHasBothForms()
    {
        // The shared texts, then the labels of single screens.
        QCOMPARE(S::textCount, 363 + 3 + 4 + 3 + 2 + 1 + 2 + 11 + 8 + 1 + 4 + 3 + 5 + 17 + 1 + 1 + 4 + 1 + 1); // the chat row's reply and copy, the gone clip; the mod tools' unban and the user card's following; a typed title's notice; the profile editor's checks, the about lists; the wheel's hub; the wallet's word, amount hint, bad payment address and browser button; the sign-in's refusal, the quiet-hours pickers' ends; the go-live page's texts; the creator dashboard's action outcomes and pickers; the session kept for the run only; the cheer sheet's outcomes after a lost reply and Max's question; a lost reply's outcome; a live reconnecting
        QSet<QString> names;
        for (int i = 0; i < S::textCount; ++i) {
            const auto id = S::Text(i);
            const QString name = S::name(id);
            // Checked before inserting, as a set would swallow a second text of the same name and
            // textNamed could never reach it.
            QVERIFY2(!names.contains(name), qPrintable(name));
            names.insert(name);
            // Trimmed first, so a text of nothing but spaces counts as missing.
            QVERIFY2(!S::text(id, false).trimmed().isEmpty(), qPrintable(name));
            QVERIFY2(!S::text(id, true).trimmed().isEmpty(), qPrintable(name));
        }
        // QML sees exactly these names (and the language).
        QSet<QString> properties;
        // The walk starts at propertyOffset, past what S inherits, so QObject's own objectName is
        // not taken for a text.
        const QMetaObject &meta = S::staticMetaObject;
        for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i)
            properties.insert(QString::fromLatin1(meta.property(i).name()));
        // remove() returns true only if the name was there. This one line checks that isPersian
        // exists and takes it out, leaving a set that must equal the names of the texts.
        QVERIFY(properties.remove(QStringLiteral("isPersian")));
        QCOMPARE(properties, names);

        // And the methods with arguments, no more and no fewer.
        QSet<QString> methods;
        for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
            // Signals such as languageChanged, and slots, are listed among the methods too; this
            // keeps the invokable ones only. Names go in without their parameters, so overloads
            // count once.
            if (meta.method(i).methodType() == QMetaMethod::Method)
                methods.insert(QString::fromLatin1(meta.method(i).name()));
        }
        // A new method with arguments has to be entered here, and should get rows in methods_data
        // or counts, since this comparison looks at names and not at what the methods return.
        const QSet<QString> expected = {"timedOut", "views", "followers", "channelsLiveOnZelvane",
                                        "autoQualityLowered", "wheelWon", "watchProgress", "otpSentTo", "signedInAs", "replyingTo", "subTier",
                                        "membershipActive", "includesVat", "toman", "memFeatZeloBonus", "subEmojisCount", "currentlySubbed",
                                        "subscribeTitle", "discountPct", "watching", "viewerCount", "jumpToLatestCount", "percent", "donateTitle",
                                        "zeloCount", "zeloBolt", "tomanAmount", "streamStats", "goalPartlySaved", "zeloMaxQuestion", "zeloCheerUnknown",
                                        "zeloLastCheerMayHaveGone"};
        QCOMPARE(methods, expected);
    }

    // Finds texts left untranslated. The exemption works in both directions: a text listed in
    // sameInBothLanguages must be equal in both, so giving it a Persian form of its own means
    // taking it off the list.
    void persianDiffersFromEnglish()
    {
        for (int i = 0; i < S::textCount; ++i) {
            const auto id = S::Text(i);
            if (sameInBothLanguages.contains(S::name(id)))
                QCOMPARE(S::text(id, true), S::text(id, false));
            else
                QVERIFY2(S::text(id, true) != S::text(id, false), qPrintable(S::name(id)));
        }
    }

    void persianWriting()
    {
        // Fixed Persian texts carry Persian digits; the one text that ends in the site's host name is
        // checked on its own below.
        const QRegularExpression asciiDigit(QStringLiteral("[0-9]"));
        // A non-joiner turned into a space leaves the verb prefix as a word of its own.
        const QRegularExpression looseMi(QStringLiteral("(^|\\s)(ن?می) "));
        for (int i = 0; i < S::textCount; ++i) {
            const auto id = S::Text(i);
            const QString persian = S::text(id, true);
            if (id != S::Text::openZelvanee)
                QVERIFY2(!persian.contains(asciiDigit), qPrintable(S::name(id) + QStringLiteral(": ") + persian));
            // Needed beside joinedWords, which sees the "می" of "می شود" as a complete word and
            // lets it pass. The pattern wants a space or the start of the text before it, so a
            // word that merely ends in "می" is not caught.
            QVERIFY2(!persian.contains(looseMi), qPrintable(S::name(id) + QStringLiteral(": ") + persian));
            QVERIFY2(joinedWords(persian).isEmpty(),
                     qPrintable(S::name(id) + QStringLiteral(": ") + joinedWords(persian).join(QLatin1Char(' '))));
            // A non-joiner works between two letters. Doubled, at the start of the text or next to
            // a space it has no pair to keep apart, and usually tells of a careless edit.
            QVERIFY2(!persian.contains(QStringLiteral("\u200C\u200C")) && !persian.startsWith(QChar(0x200C))
                         && !persian.contains(QStringLiteral(" \u200C")) && !persian.contains(QStringLiteral("\u200C ")),
                     qPrintable(S::name(id)));
        }
    }

    // The tag carries both name and word, because a name alone would repeat for texts with several
    // words.
    void restoredNonJoiners_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("word");
        for (const auto &place : nonJoinerPlaces)
            QTest::addRow("%s %s", place.name, place.word) << QString::fromLatin1(place.name) << u8(place.word);
    }

    void restoredNonJoiners()
    {
        QFETCH(QString, name);
        QFETCH(QString, word);
        const auto id = textNamed(name);
        // Ends the test for an unknown name, before the optional is dereferenced below.
        QVERIFY(id);
        const QString persian = S::text(*id, true);
        QVERIFY2(persian.contains(word), qPrintable(persian));
        // The second check is not implied by the first: a text that uses the word twice, once
        // correctly and once joined, passes the first and fails here.
        QString joined = word;
        joined.remove(QChar(0x200C));
        QVERIFY2(!persian.contains(joined), qPrintable(persian));
    }

    // The Persian written anywhere else in the program (its release notes, the screens' own words,
    // comments) keeps its non-joiners by the same rules.
    void programsPersianKeepsItsNonJoiners()
    {
        // The paths are gathered first, then read. ZV_SOURCE_TREE has to be defined by the build
        // as a string literal, because QStringLiteral is applied to it.
        QStringList sources;
        for (QDirIterator it(QStringLiteral(ZV_SOURCE_TREE), {"*.cpp", "*.h", "*.qml"}, QDir::Files,
                             QDirIterator::Subdirectories);
             it.hasNext();)
            sources << it.next();
        QStringList joined;
        QSet<QString> persianFiles;
        // Matches the six characters of the escape as they stand in the source, in either case of
        // the last one. Swapping them for the real character makes the word whole again; the
        // backslash would otherwise cut it in two, and the halves would be judged separately.
        static const QRegularExpression escapedNonJoiner(QStringLiteral("\\\\u200[cC]"));
        static const QRegularExpression persianLetter(QStringLiteral("[\\x{0620}-\\x{064A}]"));
        for (const QString &path : std::as_const(sources)) {
            QFile file(path);
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
            int lineNumber = 0;
            // Reading by lines gives each finding its line number, counted from 1. The newline
            // that readLine keeps is outside the word pattern and does not matter.
            while (!file.atEnd()) {
                ++lineNumber;
                QString line = QString::fromUtf8(file.readLine());
                // C++ literals write it as an escape.
                line.replace(escapedNonJoiner, QString(QChar(0x200C)));
                const QStringList words = joinedWords(line);
                if (line.contains(persianLetter))
                    persianFiles.insert(QFileInfo(path).fileName());
                // Findings are collected rather than failing at once, so a single run lists all
                // the places, each with its path below the source tree, line and word.
                for (const QString &word : words)
                    joined << QStringLiteral("%1:%2: %3").arg(QDir(QStringLiteral(ZV_SOURCE_TREE)).relativeFilePath(path)).arg(lineNumber).arg(word);
            }
        }
        // The scan saw the program's Persian.
        QVERIFY(persianFiles.contains(QStringLiteral("s.cpp")));
        // Without these two files the test could pass for the wrong reason: a wrong directory
        // yields no sources, hence no joined words. They also show that Persian is recognised in
        // both kinds of place, the table and the release notes.
        QVERIFY(persianFiles.contains(QStringLiteral("appchangelogentries.cpp")));
        QVERIFY2(joined.isEmpty(), qPrintable(joined.join(QLatin1Char('\n'))));
    }

    // The rows are picked for characters that are easily lost or swapped in editing: special
    // hyphens, dashes, ellipses, curly and plain apostrophes, Persian digits and non-joiners. The
    // comparison is exact, so a look-alike fails.
    void exactTexts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("persian");
        // The English text holds U+2011, which keeps the term on one line. An ordinary hyphen
        // looks the same but does not compare equal.
        QTest::newRow("non-breaking hyphen") << "dataSaverAutoCellularSub"
                                             << u8("Lower quality automatically when not on Wi\u2011Fi")
                                             << u8("وقتی وای\u200Cفای نیستی کیفیت را خودکار پایین بیاور");
        QTest::newRow("ellipsis") << "loading" << u8("Loading…") << u8("در حال بارگذاری…");
        QTest::newRow("the wheel's title, without a kasra") << "wheelOfFortune"
                                                            << "Lucky wheel" << u8("گردونه شانس");
        QTest::newRow("dash and apostrophe") << "playbackFailedRetry" << u8("Couldn’t start playback — tap retry")
                                             << u8("پخش شروع نشد — «تلاش دوباره» را بزنید");
        QTest::newRow("plain apostrophe") << "whatsNew"
                                          << "What's new" << u8("چه چیزهایی اضافه شده");
        QTest::newRow("Persian digits") << "zeloMinCustom"
                                        << "Minimum 100 Zelo." << u8("حداقل ۱۰۰ زلو.");
        QTest::newRow("digits in brackets") << "registerPhoneInvalid" << u8("Enter a valid Iranian mobile (09…)")
                                            << u8("شماره موبایل معتبر وارد کنید (۰۹…)");
        QTest::newRow("hamza and semicolon")
            << "paymentInAppNote" << u8("Payment happens in-app via a secure gateway — Zelvane site pages are not opened.")
            << u8("پرداخت داخل اپ و از طریق درگاه امن انجام می\u200Cشود؛ صفحهٔ سایت زلوان باز نمی\u200Cشود.");
        QTest::newRow("GIF in both") << "gifTab"
                                     << "GIF"
                                     << "GIF";
        // `register` is reserved in C++, so the getter is S::register_(), while the table and QML
        // use the name without the underscore.
        QTest::newRow("keyword name") << "register"
                                      << "Register" << u8("ثبت\u200Cنام");
        QTest::newRow("two non-joiners") << "followed"
                                         << "Followed" << u8("دنبال\u200Cشده\u200Cها");
        QTest::newRow("live mark in both") << "liveBadge"
                                           << "LIVE"
                                           << "LIVE";
        QTest::newRow("coming soon") << "comingSoon"
                                     << "Coming soon" << u8("به\u200Cزودی");
    }

    void exactTexts()
    {
        QFETCH(QString, name);
        QFETCH(QString, english);
        QFETCH(QString, persian);
        const auto id = textNamed(name);
        QVERIFY(id);
        QCOMPARE(S::text(*id, false), english);
        QCOMPARE(S::text(*id, true), persian);
    }

    void textsFromSettings_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("envPhone");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("persian");
        // The number of problems AppConfig::configure is to return for the row's arguments and
        // environment.
        QTest::addColumn<int>("problems");

        const QString tail = QStringLiteral("\nOpen Support from the app menu.");
        const QString persianTail = u8("\nپشتیبانی را از منوی اپ باز کنید.");
        // The Persian text shows the number in Persian digits and leaves its separators alone: 021
        // becomes ۰۲۱. U+2066 and U+2069 enclose it as a left-to-right isolate, so that its groups
        // keep their order inside a right-to-left line.
        QTest::newRow("built-in number") << QStringList{"zelvane"} << QString() << "Phone: 021-00000000" + tail
                                         << u8("تلفن: \u2066۰۲۱-۰۰۰۰۰۰۰۰\u2069") + persianTail << 0;
        QTest::newRow("option") << QStringList{"zelvane", "--support-phone", "+98 21 1234 5678"} << QString()
                                << "Phone: +98 21 1234 5678" + tail << u8("تلفن: \u2066+۹۸ ۲۱ ۱۲۳۴ ۵۶۷۸\u2069") + persianTail << 0;
        QTest::newRow("environment") << QStringList{"zelvane"} << "(021) 5555-0101"
                                     << "Phone: (021) 5555-0101" + tail
                                     << u8("تلفن: \u2066(۰۲۱) ۵۵۵۵-۰۱۰۱\u2069") + persianTail << 0;
        // Also covers the form with "=", where option and value are one argument; the "option" row
        // passes them as two. The environment holds another number, so the row shows which source
        // comes first.
        QTest::newRow("option wins") << QStringList{"zelvane", "--support-phone=021-11112222"} << "021-99990000"
                                     << "Phone: 021-11112222" + tail << u8("تلفن: \u2066۰۲۱-۱۱۱۱۲۲۲۲\u2069") + persianTail << 0;
        // A value that is no phone number is reported as one problem and the built-in number stays
        // in use.
        QTest::newRow("not a number") << QStringList{"zelvane", "--support-phone", "call us"} << QString()
                                      << "Phone: 021-00000000" + tail << u8("تلفن: \u2066۰۲۱-۰۰۰۰۰۰۰۰\u2069") + persianTail << 1;
    }

    void textsFromSettings()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, envPhone);
        QFETCH(QString, english);
        QFETCH(QString, persian);
        QFETCH(int, problems);

        // Starts empty instead of copying the system's environment, so a variable set on the
        // machine cannot change the outcome.
        QProcessEnvironment env;
        // For an empty column the variable is left out altogether, which is the case these rows
        // mean, not a variable with an empty value.
        if (!envPhone.isEmpty())
            env.insert(QStringLiteral("ZELVANE_SUPPORT_PHONE"), envPhone);
        // Has to come before the texts are read: configure sets the number that S then puts into
        // them.
        QCOMPARE(AppConfig::configure(arguments, env).size(), problems);
        QCOMPARE(S::text(S::Text::aboutContactBody, false), english);
        QCOMPARE(S::text(S::Text::aboutContactBody, true), persian);
    }

    void siteHostName()
    {
        QCOMPARE(S::text(S::Text::openZelvanee, false), QStringLiteral("Open zelvane.example"));
        QCOMPARE(S::text(S::Text::openZelvanee, true), u8("باز کردن zelvane.example"));
        AppConfig::setSiteUrl(QStringLiteral("http://127.0.0.1:8470"));
        QCOMPARE(S::text(S::Text::openZelvanee, false), QStringLiteral("Open 127.0.0.1"));
    }

    // Each call is wrapped in a lambda, so that it runs inside methods(), once in each language.
    // Called here, it would return a finished string in whatever language held while the rows were
    // made. Numbers passed as arguments keep Latin digits in the Persian forms, unlike the digits
    // in the fixed texts.
    void methods_data()
    {
        QTest::addColumn<TextCall>("call");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("persian");

        auto row = [](const char *name, TextCall call, const QString &english, const QString &persian) {
            QTest::newRow(name) << call << english << persian;
        };
        row(
            "timedOut", [] { return S::timedOut(10); }, "Timed out for 10 min", u8("تایم\u200Cاوت 10 دقیقه\u200Cای اعمال شد"));
        row(
            "timedOut none", [] { return S::timedOut(0); }, "Timed out for 0 min", u8("تایم\u200Cاوت 0 دقیقه\u200Cای اعمال شد"));
        row(
            "views, no singular", [] { return S::views(1); }, "1 views", u8("1 بازدید"));
        row(
            "views, no grouping", [] { return S::views(1234567); }, "1234567 views", u8("1234567 بازدید"));
        row(
            "followers, Latin digits", [] { return S::followers(1234); }, "1234 followers", u8("1234 فالوور"));
        row(
            "goalPartlySaved", [] { return S::goalPartlySaved("Goal, Follower target"); },
            "Only part of the goal was saved: Goal, Follower target", u8("فقط بخشی از هدف ذخیره شد: Goal, Follower target"));
        row(
            "followers, negative", [] { return S::followers(-3); }, "-3 followers", u8("-3 فالوور"));
        row(
            "channelsLiveOnZelvane", [] { return S::channelsLiveOnZelvane(12); }, "12 channels live on Zelvane",
            u8("12 کانال روی زلوان لایو هستند"));
        row(
            "autoQualityLowered", [] { return S::autoQualityLowered("720p"); }, "Switched to 720p for smoother playback",
            u8("برای پخش روان\u200Cتر رفت روی 720p"));
        row(
            "wheelWon", [] { return S::wheelWon("50 Zelo"); }, "You won: 50 Zelo", u8("برنده شدید: 50 Zelo"));
        row(
            "watchProgress", [] { return S::watchProgress(15, 60); }, "Watch time: 15 / 60 min", u8("تماشا: 15 / 60 دقیقه"));
        row(
            "otpSentTo", [] { return S::otpSentTo("09121234567"); }, "Code sent to 09121234567",
            u8("کد به 09121234567 ارسال شد"));
        // A name from outside is set apart (a first-strong isolate), as it is, never as markup.
        row(
            "signedInAs, text as it is", [] { return S::signedInAs(u8("<b>علی</b>")); },
            u8("Signed in as \u2068<b>علی</b>\u2069"), u8("وارد شدید: \u2068<b>علی</b>\u2069"));
        // U+202E reverses what follows it, so this name would be displayed as "aliadmin". The
        // expected text has the character removed and the letters left in their stored order.
        row(
            "signedInAs, its controls neutralised", [] { return S::signedInAs(u8("ali\u202Enimda")); },
            u8("Signed in as \u2068alinimda\u2069"), u8("وارد شدید: \u2068alinimda\u2069"));
        row(
            "replyingTo", [] { return S::replyingTo("@sara"); }, u8("Replying to \u2068@sara\u2069"),
            u8("ریپلای به \u2068@sara\u2069"));
        row(
            "subTier", [] { return S::subTier(2); }, "Sub T2", u8("ساب سطح 2"));
        // The slug is set apart, so "ultra · 30" does not read as "30 · ultra" in a Persian line.
        row(
            "membershipActive", [] { return S::membershipActive("ultra", 12); }, u8("Active: \u2068ultra\u2069 · 12 days left"),
            u8("فعال: \u2068ultra\u2069 · 12 روز باقی\u200Cمانده"));
        // Takes an amount that is already formatted and adds the unit; tomanAmount below takes a
        // number and does the grouping too.
        row(
            "toman", [] { return S::toman("1,200,000"); }, "1,200,000 Toman", u8("1,200,000 تومان"));
        // Both calls sit in the lambda, so the inner amount changes language together with the
        // sentence around it.
        row(
            "includesVat of toman", [] { return S::includesVat(S::toman("99,000")); }, "Incl. VAT: 99,000 Toman",
            u8("با مالیات: 99,000 تومان"));
        row(
            "memFeatZeloBonus", [] { return S::memFeatZeloBonus(500); }, "+500 Zelo bonus on purchase",
            u8("بونوس 500 زلو هنگام خرید"));
        row(
            "subEmojisCount", [] { return S::subEmojisCount(8); }, "8 sub emojis", u8("8 اموجی ساب"));
        row(
            "currentlySubbed", [] { return S::currentlySubbed(3); },
            "You are currently subscribed at Tier 3. You can upgrade or renew.",
            u8("شما هم\u200Cاکنون مشترک Tier 3 هستید. می\u200Cتوانید ارتقا دهید یا تمدید کنید."));
        row(
            "subscribeTitle", [] { return S::subscribeTitle("Nima"); }, u8("Subscribe · \u2068Nima\u2069"),
            u8("اشتراک · \u2068Nima\u2069"));
        // The minus is U+2212, not a hyphen, and the Persian form ends in U+066A, the Arabic
        // percent sign. percent, in the next row, keeps the plain "%" in both languages.
        row(
            "discountPct", [] { return S::discountPct(15); }, u8("\u221215%"), u8("\u221215\u066A"));
        row(
            "percent", [] { return S::percent(42); }, "42%", "42%");
        row(
            "tomanAmount groups by three", [] { return S::tomanAmount(1234567); }, "1,234,567 Toman",
            u8("1,234,567 تومان"));
        row(
            "tomanAmount under a thousand", [] { return S::tomanAmount(999); }, "999 Toman", u8("999 تومان"));
        // Six digits fill two groups exactly. Grouping that puts a comma after every three digits
        // from the right without looking whether more follow would give ",100,000".
        row(
            "tomanAmount at a group's edge", [] { return S::tomanAmount(100000); }, "100,000 Toman",
            u8("100,000 تومان"));
        row(
            "donateTitle", [] { return S::donateTitle("Nima"); }, u8("Donate · \u2068Nima\u2069"),
            u8("دونیت · \u2068Nima\u2069"));
        row(
            "zeloCount", [] { return S::zeloCount(4200); }, "4200 Zelo", u8("4200 زلو"));
        row(
            "zeloBolt", [] { return S::zeloBolt(250); }, u8("\u26A1 250"), u8("\u26A1 250"));
        row(
            "streamStats", [] { return S::streamStats(1843, 1280, 720, 30); }, u8("1843 kbps \u2022 1280x720 \u2022 30 fps"),
            u8("1843 kbps \u2022 1280x720 \u2022 30 fps"));
    }

    // One stored call is run twice around a language switch, so the row also shows that the method
    // looks up the language on each call.
    void methods()
    {
        QFETCH(TextCall, call);
        QFETCH(QString, english);
        QFETCH(QString, persian);
        Language language;
        QCOMPARE(call(), english);
        language.set(true);
        QCOMPARE(call(), persian);
    }

    // Every count a screen shows, across the sizes that catch grouping, locale digits or a lost sign.
    void counts_data()
    {
        // 64 bits wide for the last row: 5000000000 cut to 32 bits would come out as 705032704.
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("digits");
        const struct
        {
            const char *tag;
            qint64 n;
            const char *digits;
        } sizes[] = {
            {"0", 0, "0"}, {"1", 1, "1"}, {"2", 2, "2"}, {"999", 999, "999"}, {"1000", 1000, "1000"}, {"1500", 1500, "1500"}, {"1234567", 1234567, "1234567"}, {"-1", -1, "-1"}, {"above 32 bits", 5000000000LL, "5000000000"}};
        for (const auto &size : sizes)
            QTest::newRow(size.tag) << size.n << QString::fromLatin1(size.digits);
    }

    void counts()
    {
        QFETCH(qint64, n);
        QFETCH(QString, digits);
        Language language;
        for (bool persian : {false, true}) {
            language.set(persian);
            // The card's viewer line and the player's pill: Latin digits and English words in both.
            QCOMPARE(S::watching(n), digits + QStringLiteral(" watching"));
            QCOMPARE(S::viewerCount(n), digits);
            QCOMPARE(S::channelsLiveOnZelvane(n),
                     digits + (persian ? u8(" کانال روی زلوان لایو هستند") : QStringLiteral(" channels live on Zelvane")));
            QCOMPARE(S::views(n), digits + (persian ? u8(" بازدید") : QStringLiteral(" views")));
            QCOMPARE(S::followers(n), digits + (persian ? u8(" فالوور") : QStringLiteral(" followers")));
            // The jump button shows its count only from one unread message up.
            const QString jump = persian ? u8("پیام\u200Cهای جدید") : QStringLiteral("New messages");
            // At 0 and -1 the label stands alone; at 1 it reads "New messages (1)".
            QCOMPARE(S::jumpToLatestCount(n), n < 1 ? jump : jump + QStringLiteral(" (") + digits + QStringLiteral(")"));
        }
    }

    void cppGettersFollowTheLanguage()
    {
        Language language;
        QVERIFY(!S::instance()->isPersian());
        QCOMPARE(S::watchLive(), QStringLiteral("Watch live"));
        QCOMPARE(S::register_(), QStringLiteral("Register"));

        // Made after the start in English, so only the switches below are counted.
        QSignalSpy switched(S::instance(), &S::languageChanged);
        language.set(true);
        QCOMPARE(switched.size(), 1);
        QVERIFY(S::persianNow());
        QCOMPARE(S::watchLive(), u8("تماشای لایو"));
        language.set(true); // the same language again: nothing to announce
        QCOMPARE(switched.size(), 1);

        // What QML reads is what C++ gets, text by text.
        for (bool persian : {true, false}) {
            // Reading through property() takes the meta-object route that QML uses, so a property
            // wired to the wrong text shows up here even though its name is right.
            language.set(persian);
            for (int i = 0; i < S::textCount; ++i)
                QCOMPARE(S::instance()->property(qPrintable(S::name(S::Text(i)))).toString(), S::text(S::Text(i)));
        }
    }

    void englishWithoutLocaleState()
    {
        {
            // The inner block ends this object's life before the checks that follow. They expect
            // English again, not the last language used, and S::instance() still usable without
            // any root.
            Language language(true);
            QCOMPARE(S::watchLive(), u8("تماشای لایو"));
        }
        // The root and its language are gone.
        QVERIFY(!S::persianNow());
        QCOMPARE(S::watchLive(), QStringLiteral("Watch live"));
        QCOMPARE(S::instance()->property("watchLive").toString(), QStringLiteral("Watch live"));
        QCOMPARE(S::followers(2), QStringLiteral("2 followers"));

        // A later root is followed again.
        Language later(true);
        QCOMPARE(S::watchLive(), u8("تماشای لایو"));
    }

    void qmlBindingsFollowTheLanguage()
    {
        // Declared first and so destroyed last: the object, component and engine are gone before
        // the language their bindings follow.
        Language language;
        QQmlEngine engine;
        QQmlComponent component(&engine);
        // `count` and `jump` call methods instead of reading a property. They stand for the harder
        // case, because a binding is evaluated again only when something it depends on announces a
        // change. overwrite() returns true only if the assignment throws a TypeError; one that is
        // silently accepted returns false.
        component.setData("import QtQml\n"
                          "import Zelvane.Core\n"
                          "QtObject {\n"
                          "    property string live: S.watchLive\n"
                          "    property string count: S.followers(7)\n"
                          "    property string jump: S.jumpToLatestCount(3)\n"
                          "    property bool persian: S.isPersian\n"
                          "    property QtObject table: S\n"
                          "    function overwrite() {\n"
                          "        try { S.watchLive = 'changed' } catch (refused) { return refused instanceof TypeError }\n"
                          "        return false\n"
                          "    }\n"
                          "}\n",
                          QUrl());
        std::unique_ptr<QObject> object(component.create());
        // create() returns null when the QML does not compile, for instance if the Zelvane.Core
        // import is not found; errorString then gives the reason.
        QVERIFY2(object, qPrintable(component.errorString()));
        QCOMPARE(object->property("live").toString(), QStringLiteral("Watch live"));
        QCOMPARE(object->property("count").toString(), QStringLiteral("7 followers"));
        QCOMPARE(object->property("persian").toBool(), false);

        // The bindings are read straight after the switch, with no event loop in between, so they
        // have to be updated by the time set returns.
        language.set(true);
        QCOMPARE(object->property("live").toString(), u8("تماشای لایو"));
        QCOMPARE(object->property("count").toString(), u8("7 فالوور"));
        QCOMPARE(object->property("jump").toString(), u8("پیام\u200Cهای جدید (3)"));
        QCOMPARE(object->property("persian").toBool(), true);

        // The table is not QML's to change.
        QVariant refused;
        // A QML function without declared types returns its result as a QVariant, so the return
        // argument must have that type or the call does not match.
        QVERIFY(QMetaObject::invokeMethod(object.get(), "overwrite", Q_RETURN_ARG(QVariant, refused)));
        QVERIFY(refused.toBool());
        QCOMPARE(S::instance()->property("watchLive").toString(), u8("تماشای لایو"));
        QCOMPARE(object->property("live").toString(), u8("تماشای لایو"));

        // QML reads the app's one table and never owns it.
        QCOMPARE(object->property("table").value<QObject *>(), S::instance());
        // With C++ ownership the engine's garbage collector leaves the object alone. Otherwise one
        // engine could delete the table that C++ code and later engines still use.
        QCOMPARE(QJSEngine::objectOwnership(S::instance()), QJSEngine::CppOwnership);
    }
};

// Provides main(), which creates the application object before the tests run. The .moc include
// after it is required because a class with Q_OBJECT is defined in a .cpp file, and its
// meta-object code must be compiled along with it.
QTEST_MAIN(TestTextTable)
#include "tst_texttable.moc"
