/*
 * Tests a file-backed store of typed values: types kept apart, values kept over a reopen and over
 * the program's end, a damaged file set aside, the file private and replaced whole, failures
 * reported. A change is seen by reads at once but is put in place by a separate writer, so tests
 * that look at the file call Preferences::flush() first. Some tests hold that writer with
 * HeldCommits or hook its queue to make an order or a failure certain. The program also has a
 * second mode: exitLandsPendingWrites runs it again as a child that only writes and exits.
 */
#include "core/storage/filecommitqueue.h"
#include "core/storage/preferences.h"
#include "support/heldcommits.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QProcess>
#include <QTest>
#include <cstdlib>
#include <limits>

namespace {

const QFileDevice::Permissions ownerReadWrite = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// QFile::permissions() can also report what the current user may do, in flags of its own; this
// mask keeps the nine mode bits so the comparison is exact.
const QFileDevice::Permissions modeBits = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
    | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
    | QFileDevice::WriteOther | QFileDevice::ExeOther;

// A failed check here marks the test as failed but returns only from this helper; the caller runs
// on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool setAs(Preferences &p, const QString &type, const QString &key, const QVariant &value)
{
    if (type == QLatin1String("bool"))
        return p.setBool(key, value.toBool());
    if (type == QLatin1String("int"))
        return p.setInt(key, value.toLongLong());
    if (type == QLatin1String("double"))
        return p.setDouble(key, value.toDouble());
    if (type == QLatin1String("string"))
        return p.setString(key, value.toString());
    return p.setStringList(key, value.toStringList());
}

// Exactly one getter answers, with exactly the value that was set.
void checkOnlyAs(const Preferences &p, const QString &type, const QString &key, const QVariant &value)
{
    // All five getters are asked before anything is compared: a value stored as one type must look
    // absent to the other four, with no conversion, such as a whole double read as an int.
    const auto b = p.getBool(key);
    const auto i = p.getInt(key);
    const auto d = p.getDouble(key);
    const auto s = p.getString(key);
    const auto l = p.getStringList(key);
    QCOMPARE(b.has_value(), type == QLatin1String("bool"));
    QCOMPARE(i.has_value(), type == QLatin1String("int"));
    QCOMPARE(d.has_value(), type == QLatin1String("double"));
    QCOMPARE(s.has_value(), type == QLatin1String("string"));
    QCOMPARE(l.has_value(), type == QLatin1String("string_list"));
    if (b)
        QCOMPARE(*b, value.toBool());
    if (i)
        QCOMPARE(*i, value.toLongLong());
    if (d) // bit for bit: QCOMPARE on doubles is fuzzy
        QVERIFY2(*d == value.toDouble(), qPrintable(QString::number(*d, 'g', 17)));
    if (s)
        QCOMPARE(*s, value.toString());
    if (l)
        QCOMPARE(*l, value.toStringList());
}

// The value of "n" a staged store carries.
qint64 storedN(const HeldCommits::Change &change)
{
    // The store keeps whole numbers as text, hence toString() before toLongLong():
    // {"type":"int","value":"300"} gives 300. A change without content, or one that doesn't parse,
    // gives 0.
    const QJsonObject values = QJsonDocument::fromJson(change.content.value_or(QByteArray())).object().value("values").toObject();
    return values.value("n").toObject().value("value").toString().toLongLong();
}

// Global because std::atexit takes a plain function pointer, so the lambda given to it can't
// capture.
HeldCommits *heldAtExit = nullptr;

// The child run of exitLandsPendingWrites: writes while the writer is held, then ends the program with
// the store still open, as the app does; the writer is let go only once the program is ending.
int writeAndExit(const QString &path, int count)
{
    // Never deleted: the store must still be open when the program ends, so that landing the
    // writes can't come from its destructor.
    auto *store = new Preferences(path);
    heldAtExit = new HeldCommits;
    // Exit handlers run in reverse order of registration, and before the destructors of statics
    // completed earlier. Registered after both objects are made, this one lets the writer go while
    // statics they set up still exist.
    std::atexit([] { heldAtExit->release(); });
    for (int n = 1; n <= count; ++n) {
        if (!store->setInt(QStringLiteral("n"), n))
            return 2;
    }
    std::exit(0);
}

} // namespace

class TestPreferences : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void exactTypesSurviveReopen_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QVariant>("value");

        QTest::newRow("bool false") << "bool" << QVariant(false);
        QTest::newRow("int") << "int" << QVariant(qint64(-42));
        // A double can't hold this value: it would come back as 9223372036854775808, one too many.
        QTest::newRow("int 64-bit max") << "int" << QVariant(std::numeric_limits<qint64>::max());
        QTest::newRow("double") << "double" << QVariant(1.0 / 3.0);
        // JSON has one number type and 2.0 may be written as 2, so the stored type name must bring
        // it back as a double.
        QTest::newRow("whole double") << "double" << QVariant(2.0);
        QTest::newRow("string") << "string" << QVariant(QStringLiteral("سلام\u200Cها \"quoted\""));
        // Whole numbers are kept as text too, so only the type name tells this string from the int
        // 42.
        QTest::newRow("string of digits") << "string" << QVariant(QStringLiteral("42"));
        QTest::newRow("string list") << "string_list" << QVariant(QStringList{"a", "", "ب"});
        QTest::newRow("empty string list") << "string_list" << QVariant(QStringList());
    }

    void exactTypesSurviveReopen()
    {
        QFETCH(QString, type);
        QFETCH(QVariant, value);
        TestEnv env;
        const QString key = QStringLiteral("k");

        QVERIFY(setAs(Preferences::instance(), type, key, value));
        checkOnlyAs(Preferences::instance(), type, key, value);

        Preferences::reopen();
        checkOnlyAs(Preferences::instance(), type, key, value);
        QVERIFY(!Preferences::instance().wasDamaged());

        Preferences second(Preferences::instance().path());
        checkOnlyAs(second, type, key, value);
    }

    void removePersists()
    {
        TestEnv env;
        Preferences &p = Preferences::instance();
        QVERIFY(p.setString(QStringLiteral("gone"), QStringLiteral("x")));
        QVERIFY(p.setBool(QStringLiteral("kept"), true));
        QVERIFY(p.remove(QStringLiteral("gone")));
        QVERIFY(!p.contains(QStringLiteral("gone")));
        QVERIFY(!p.getString(QStringLiteral("gone")));

        env.restart();
        Preferences &again = Preferences::instance();
        QCOMPARE(again.keys(), QStringList{QStringLiteral("kept")});
        QCOMPARE(again.getBool(QStringLiteral("kept")), std::optional<bool>(true));
    }

    void damagedFileIsKeptAside_data()
    {
        QTest::addColumn<QByteArray>("content");
        // The length is given because the bytes hold a NUL, where a constructor without it would
        // stop.
        QTest::newRow("garbage bytes") << QByteArray("\x89PNG\r\n\x1a\n\x00\xff{\"values\"", 18);
        QTest::newRow("cut short") << QByteArray("{\"format\":1,\"values\":{\"a\":{\"type\":\"bool\",\"val");
        QTest::newRow("not an object") << QByteArray(R"([{"type":"bool","value":true}])");
    }

    void damagedFileIsKeptAside()
    {
        QFETCH(QByteArray, content);
        TestEnv env;
        const QString path = env.privateData() + QStringLiteral("/preferences.json");
        const QString aside = path + QStringLiteral(".damaged");
        writeFile(path, content);

        {
            Preferences p(path);
            QVERIFY(p.wasDamaged());
            QVERIFY(p.keys().isEmpty());
            // Reading alone changes nothing on disk.
            QCOMPARE(readFile(path), content);
            QVERIFY(!QFile::exists(aside));

            QVERIFY(p.setString(QStringLiteral("k"), QStringLiteral("v")));
            QVERIFY(Preferences::flush());
            QCOMPARE(readFile(aside), content);
            // Later writes leave the kept copy alone.
            QVERIFY(p.setString(QStringLiteral("k"), QStringLiteral("w")));
            QVERIFY(Preferences::flush());
            QCOMPARE(readFile(aside), content);
            QJsonParseError error{};
            QVERIFY(QJsonDocument::fromJson(readFile(path), &error).isObject());
            QCOMPARE(error.error, QJsonParseError::NoError);
        }
        Preferences reopened(path);
        QVERIFY(!reopened.wasDamaged());
        QCOMPARE(reopened.getString(QStringLiteral("k")), std::optional<QString>(QStringLiteral("w")));
    }

    void fileIsPrivateAndReplacedWhole_data()
    {
        QTest::addColumn<bool>("preexisting");
        QTest::newRow("new file") << false;
        QTest::newRow("replacing a world-readable file") << true;
    }

    void fileIsPrivateAndReplacedWhole()
    {
        QFETCH(bool, preexisting);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("preferences.json"));
        if (preexisting) {
            writeFile(path, R"({"format":1,"values":{}})");
            // Wider than the 0600 expected below: a store that carried over the mode of the file
            // it replaces would fail.
            QVERIFY(QFile::setPermissions(path, ownerReadWrite | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        }

        Preferences p(path);
        QVERIFY(p.setBool(QStringLiteral("a"), true));
        QVERIFY(p.setInt(QStringLiteral("b"), 7));
        QVERIFY(p.remove(QStringLiteral("a")));
        QVERIFY(Preferences::flush());
        QCOMPARE(QFile::permissions(path) & modeBits, ownerReadWrite);
        // Written by rename from a temporary file: nothing else is left behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("preferences.json")});
    }

    void burstLandsInOrder()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("preferences.json"));
        Preferences p(path);
        const int last = 300;
        {
            HeldCommits held;
            QVERIFY(p.setInt(QStringLiteral("n"), 0));
            // Makes sure the writer already has 0 in hand. Otherwise 0 could be overtaken like the
            // values after it, and the check that the first change seen is 0 would depend on
            // timing.
            held.waitForFirst();
            // The writer is stuck on the disk: changes go on, and reads see them at once.
            for (int n = 1; n <= last; ++n) {
                QVERIFY(p.setInt(QStringLiteral("n"), n));
                QCOMPARE(p.getInt(QStringLiteral("n")), std::optional<qint64>(n));
            }
            QVERIFY(!QFile::exists(path));
            // Must come before the flush, which waits for the writer and would not end while it is
            // held.
            held.release();
            QVERIFY(Preferences::flush());

            QList<qint64> seen;
            for (const HeldCommits::Change &change : held.seen())
                seen << storedN(change);
            QCOMPARE(seen.first(), 0);
            QCOMPARE(seen.last(), last);
            // Gaps are fine, steps back are not: 0, 300 passes, while 0, 2, 1 fails at the last
            // pair.
            for (int i = 1; i < seen.size(); ++i)
                QVERIFY2(seen[i] > seen[i - 1], "an older value was put in place after a newer one");
            // Values overtaken while the writer was stuck were dropped, not all written out.
            QVERIFY(seen.size() < last);
        }
        QCOMPARE(Preferences(path).getInt(QStringLiteral("n")), std::optional<qint64>(last));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("preferences.json")});
    }

    void exitLandsPendingWrites()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("preferences.json"));
        QProcess child;
        // Runs this same executable; main() sees the argument and calls writeAndExit() with a
        // count of 40, the value looked for at the end.
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--write-and-exit"), path});
        QVERIFY(child.waitForFinished(-1));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(Preferences(path).getInt(QStringLiteral("n")), std::optional<qint64>(40));
    }

    void failedWriteIsReported_data()
    {
        // A trailing slash marks a directory to make; without it a plain file is written.
        QTest::addColumn<QString>("blocker"); // what stands in the way
        QTest::newRow("a directory at the file's place") << "preferences.json/";
        QTest::newRow("a file at the folder's place") << "folder";
    }

    void failedWriteIsReported()
    {
        QFETCH(QString, blocker);
        QTemporaryDir dir;
        if (blocker.endsWith(QLatin1Char('/')))
            QVERIFY(QDir(dir.path()).mkdir(blocker));
        else
            writeFile(dir.filePath(blocker), "x");
        const QString path = dir.filePath(blocker.endsWith(QLatin1Char('/')) ? QStringLiteral("preferences.json")
                                                                             : QStringLiteral("folder/preferences.json"));
        Preferences p(path);
        // Here the setters themselves answer false, unlike a failure on the writer, which the next
        // test sees only at flush().
        QVERIFY(!p.setBool(QStringLiteral("a"), true));
        QVERIFY(!p.setString(QStringLiteral("b"), QStringLiteral("x")));
        QVERIFY(!p.remove(QStringLiteral("a")));
        // This run still sees the change; nothing is left behind.
        QCOMPARE(p.getString(QStringLiteral("b")), std::optional<QString>(QStringLiteral("x")));
        // Failures already reported by the setters are not reported a second time.
        QVERIFY(Preferences::flush());
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 1);
    }

    void failureOnTheWriterIsReportedByFlush()
    {
        QTemporaryDir dir;
        Preferences p(dir.filePath(QStringLiteral("preferences.json")));
        // Runs between staging and putting in place; with the staged file gone, the commit has
        // nothing to move and fails, though setInt() answers true.
        FileCommitQueue::instance().setBeforeCommit([](const QString &staged, const QString &) { QFile::remove(staged); });
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Could not put .* in place$")));
        QVERIFY(p.setInt(QStringLiteral("n"), 1));
        // The result is kept and checked only after the hook is cleared: a failed QVERIFY returns
        // at once, and the queue is shared, so the hook would stay in place for whatever runs
        // after it.
        const bool flushed = Preferences::flush();
        FileCommitQueue::instance().setBeforeCommit({});
        QVERIFY(!flushed);
        // Reported once; the next change writes the whole store again.
        QVERIFY(p.setInt(QStringLiteral("n"), 2));
        QVERIFY(Preferences::flush());
        QCOMPARE(Preferences(p.path()).getInt(QStringLiteral("n")), std::optional<qint64>(2));
    }
};

int main(int argc, char *argv[])
{
    // Must come before the QtTest run, which would take the child's arguments for its own. A plain
    // QTEST_ main macro leaves no room for this step.
    if (argc == 3 && qstrcmp(argv[1], "--write-and-exit") == 0)
        return writeAndExit(QString::fromLocal8Bit(argv[2]), 40);
    QCoreApplication app(argc, argv);
    TestPreferences test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_preferences.moc"
