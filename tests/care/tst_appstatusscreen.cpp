// The App insights page's state: the panel's rows follow the figures, and a failed reload keeps the
// figures already shown under its message.
#include "care/ui/appstatusscreenmodel.h"
#include "core/net/apiexception.h"
#include "support/testenv.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QVariantList>
#include <variant>

namespace {
QJsonObject stats(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// Keeps the order of the rows, so comparing the result checks their order as well as which rows
// are there.
QStringList labelsOf(const QVariantList &rows)
{
    QStringList labels;
    for (const QVariant &row : rows)
        labels << row.toMap().value("label").toString();
    return labels;
}
} // namespace

class TestAppStatusScreen : public QObject
{
    Q_OBJECT

    // What the next load answers: figures, or the message of an ApiException.
    std::variant<QJsonObject, QString> m_next;

    // The closure reads m_next at each call, not when it is made. A test can therefore build one
    // model, put a new answer in m_next and call load() again. Text in m_next makes the task
    // throw, an object makes it return parsed figures.
    AppStatusScreenModel::Fetch fetch()
    {
        return [this]() -> QCoro::Task<AppPresenceStats> {
            if (const QString *failure = std::get_if<QString>(&m_next))
                throw ApiException(*failure);
            co_return AppPresenceStats::fromJson(std::get<QJsonObject>(m_next));
        };
    }

private Q_SLOTS:
    void listsTheRowsThereAreFiguresFor_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("extra");
        QTest::newRow("no other, no release") << QByteArray(R"({"other":0})") << QStringList{};
        QTest::newRow("other") << QByteArray(R"({"other":3})") << QStringList{"catOther"};
        QTest::newRow("latest release") << QByteArray(R"({"latest_release":{"version":" 0.7.13 "}})")
                                        << QStringList{"latestVersion"};
        // A version of blanks only counts as no release, so it adds no row.
        QTest::newRow("blank release version") << QByteArray(R"({"latest_release":{"version":"  "}})")
                                               << QStringList{};
        QTest::newRow("release not an object") << QByteArray(R"({"latest_release":"0.7.13"})") << QStringList{};
        QTest::newRow("both") << QByteArray(R"({"other":1,"latest_release":{"version":"1.0"}})")
                              << QStringList{"catOther", "latestVersion"};
    }
    void listsTheRowsThereAreFiguresFor()
    {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, extra);
        m_next = stats(json);
        AppStatusScreenModel model(fetch(), nullptr);
        // The constructor has started the first load itself. The fetch never suspends, so the load
        // is already over here without runSync.
        QVERIFY(!model.loading());
        QVERIFY(model.hasStats());
        // These six rows show even when the JSON has none of their figures, as in the row with
        // only "other".
        const QStringList always{"statusInstalls7d", "statusAndroid", "statusAndroidTv",
                                 "statusIos", "statusMacos", "statusWindows"};
        QCOMPARE(labelsOf(model.moreRows()), always + extra);
        QCOMPARE(labelsOf(model.tiles()),
                 (QStringList{"statusOnlineNow", "statusOnlineLoggedIn", "statusTotalInstalls", "statusInstallsToday"}));
    }

    void showsFiguresInTheirPlaces()
    {
        // The fraction is cut, not rounded: 254.9 shows as 254. Index 0 is the seven-day row and
        // index 5 the Windows row, the last of the fixed six, so the release row comes after them.
        m_next = stats(R"({"online_now":41,"online_logged_in":22,"total_installs":4821,"installs_today":36,
                          "installs_7d":254.9,"windows":96,"latest_release":{"version":" 0.7.13 "}})");
        AppStatusScreenModel model(fetch(), nullptr);
        QStringList values;
        for (const QVariant &tile : model.tiles())
            values << tile.toMap().value("value").toString();
        QCOMPARE(values, (QStringList{"41", "22", "4821", "36"}));
        QCOMPARE(model.moreRows().at(0).toMap().value("value").toString(), QStringLiteral("254"));
        QCOMPARE(model.moreRows().at(5).toMap().value("value").toString(), QStringLiteral("96"));
        QCOMPARE(model.moreRows().last().toMap().value("value").toString(), QStringLiteral("0.7.13"));
    }

    void aFailedReloadKeepsTheFigures()
    {
        m_next = stats(R"({"online_now":5})");
        AppStatusScreenModel model(fetch(), nullptr);
        QVERIFY(model.error().isEmpty());
        m_next = QStringLiteral("Could not load stats");
        // The exception ends inside load(), which turns it into the model's error text. If it came
        // through, runSync would raise it and fail the test.
        runSync(model.load());
        QVERIFY(!model.loading());
        QCOMPARE(model.error(), QStringLiteral("Could not load stats"));
        QVERIFY(model.hasStats());
        QCOMPARE(model.stats()->onlineNow, 5);
        // The next good load clears the message.
        m_next = stats(R"({"online_now":6})");
        runSync(model.load());
        QVERIFY(model.error().isEmpty());
        QCOMPARE(model.stats()->onlineNow, 6);
    }

    void aFirstFailureShowsNoFigures()
    {
        m_next = QStringLiteral("Forbidden");
        AppStatusScreenModel model(fetch(), nullptr);
        QVERIFY(!model.loading());
        QCOMPARE(model.error(), QStringLiteral("Forbidden"));
        // With no earlier load to fall back on, both lists stay empty instead of showing rows of
        // zeros.
        QVERIFY(!model.hasStats());
        QVERIFY(model.tiles().isEmpty());
        QVERIFY(model.moreRows().isEmpty());
    }
};

// A core application is enough here, because the model is tested without any window or QML engine.
QTEST_GUILESS_MAIN(TestAppStatusScreen)
#include "tst_appstatusscreen.moc"
