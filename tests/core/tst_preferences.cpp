#include "core/storage/preferences.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>
#include <limits>

namespace {

const QFileDevice::Permissions ownerReadWrite = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
const QFileDevice::Permissions modeBits = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
    | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
    | QFileDevice::WriteOther | QFileDevice::ExeOther;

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
        QTest::newRow("int 64-bit max") << "int" << QVariant(std::numeric_limits<qint64>::max());
        QTest::newRow("double") << "double" << QVariant(1.0 / 3.0);
        QTest::newRow("whole double") << "double" << QVariant(2.0);
        QTest::newRow("string") << "string" << QVariant(QStringLiteral("سلام\u200Cها \"quoted\""));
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
            QCOMPARE(readFile(aside), content);
            // Later writes leave the kept copy alone.
            QVERIFY(p.setString(QStringLiteral("k"), QStringLiteral("w")));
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
            QVERIFY(QFile::setPermissions(path, ownerReadWrite | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        }

        Preferences p(path);
        QVERIFY(p.setBool(QStringLiteral("a"), true));
        QVERIFY(p.setInt(QStringLiteral("b"), 7));
        QVERIFY(p.remove(QStringLiteral("a")));
        QCOMPARE(QFile::permissions(path) & modeBits, ownerReadWrite);
        // Written by rename from a temporary file: nothing else is left behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("preferences.json")});
    }
};

QTEST_GUILESS_MAIN(TestPreferences)
#include "tst_preferences.moc"
