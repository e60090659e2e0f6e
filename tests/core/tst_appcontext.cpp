// The app's context: code that reaches the client, the preferences or the text table finds the ones a
// test lends it, and the process's own when none are lent.
#include "care/ui/settingsscreenmodel.h"
#include "core/app/appcontext.h"
#include "core/net/apiclient.h"
#include "core/settings/datasaverstate.h"
#include "core/settings/glassstylestate.h"
#include "core/settings/localestate.h"
#include "core/settings/preferencekeys.h"
#include "core/settings/themestate.h"
#include "core/storage/preferences.h"
#include "core/text/s.h"
#include "shell/ui/zelvaneapp.h"
#include "support/provided.h"
#include "support/servicefixture.h"
#include "support/testappcontext.h"
#include "support/testenv.h"

#include <QTest>
#include <functional>
#include <memory>

using SettingsStep = std::function<void(SettingsScreenModel &)>;
// QTest carries column values through QMetaType, so the function type must be declared there
// before addColumn and QFETCH can take a step from a data row to its test.
Q_DECLARE_METATYPE(SettingsStep)

namespace {
// What `store` holds under `key`, whatever its type; invalid when nothing.
QVariant stored(const Preferences &store, const QString &key)
{
    // The getters are tried as bool, then double, then string, and the first one that answers
    // fixes the type of the result: a stored true comes back as QVariant(true), which a row's own
    // QVariant can be compared with directly.
    if (const std::optional<bool> value = store.getBool(key))
        return *value;
    if (const std::optional<double> value = store.getDouble(key))
        return *value;
    if (const std::optional<QString> value = store.getString(key))
        return *value;
    return {};
}
} // namespace

class TestZvApp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Nests contexts by C++ scope and compares addresses after each one starts and ends, so both
    // the taking over and the handing back are checked: process, outer, inner, outer, root, outer,
    // process.
    void installsForItsLifetime()
    {
        TestEnv env;
        AppContext &process = zvApp();
        QCOMPARE(&process.client(), &ApiClient::instance());
        QCOMPARE(&process.preferences(), &Preferences::instance());
        QCOMPARE(&process.texts(), S::instance());
        {
            TestAppContext outer;
            QCOMPARE(&zvApp(), &outer);
            // Nothing lent: the process's own answer.
            QCOMPARE(&zvApp().client(), &ApiClient::instance());
            QCOMPARE(&zvApp().preferences(), &Preferences::instance());
            QCOMPARE(&zvApp().texts(), S::instance());
            {
                TestAppContext inner;
                QCOMPARE(&zvApp(), &inner);
            }
            QCOMPARE(&zvApp(), &outer);
            {
                // The root installs the app's own while it lives.
                ZelvaneApp root(nullptr);
                QVERIFY(&zvApp() != &outer);
                QCOMPARE(&zvApp().preferences(), &Preferences::instance());
            }
            QCOMPARE(&zvApp(), &outer);
        }
        QCOMPARE(&zvApp(), &process);
    }

    void outlivedByALaterOne()
    {
        // As when a test makes its next root before the last one goes.
        AppContext &process = zvApp();
        auto first = std::make_unique<TestAppContext>();
        auto second = std::make_unique<TestAppContext>();
        // The older context goes first, out of stack order. If each one simply put back what it
        // had found, this reset would install the process's context over second, and the next
        // reset would bring back first, which is already destroyed.
        first.reset();
        QCOMPARE(&zvApp(), second.get());
        second.reset();
        QCOMPARE(&zvApp(), &process);
    }

    // Each row pairs one setter with the single key it must write and the value in its stored
    // form, which can differ from the argument: setDarkMode(false) has to land as the string
    // light, setPersian(true) as fa.
    void settingsLandInTheLentStore_data()
    {
        QTest::addColumn<SettingsStep>("step");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("dark mode off") << SettingsStep([](SettingsScreenModel &m) { m.setDarkMode(false); })
                                       << QString::fromLatin1(PreferenceKeys::themeMode.name) << QVariant("light");
        QTest::newRow("Persian") << SettingsStep([](SettingsScreenModel &m) { m.setPersian(true); })
                                 << QString::fromLatin1(PreferenceKeys::locale.name) << QVariant("fa");
        QTest::newRow("data saver") << SettingsStep([](SettingsScreenModel &m) { m.setDataSaver(true); })
                                    << QString::fromLatin1(PreferenceKeys::dataSaver.name) << QVariant(true);
        QTest::newRow("data saver on cellular")
            << SettingsStep([](SettingsScreenModel &m) { m.setAutoOnCellular(false); })
            << QString::fromLatin1(PreferenceKeys::dataSaverAutoCellular.name) << QVariant(false);
        QTest::newRow("glass") << SettingsStep([](SettingsScreenModel &m) { m.setGlassIntensity(0.75); })
                               << QString::fromLatin1(PreferenceKeys::glassIntensity.name) << QVariant(0.75);
    }
    void settingsLandInTheLentStore()
    {
        QFETCH(SettingsStep, step);
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        TestEnv env;
        Preferences own(env.root() + QStringLiteral("/own-preferences.json"));
        TestAppContext context;
        // Lent before the states and the page are built, so that nothing they read while being
        // constructed comes from the process's store. own is declared before context and so
        // outlives the context that was given its address.
        context.setPreferences(&own);
        Provided<ThemeState> theme(nullptr);
        Provided<LocaleState> locale(nullptr);
        Provided<DataSaverState> saver(nullptr);
        Provided<GlassStyleState> glass(nullptr);
        SettingsScreenModel page;
        step(page);
        QCOMPARE(own.keys(), QStringList{key});
        QCOMPARE(stored(own, key), value);
        QCOMPARE(Preferences::instance().keys(), QStringList{});
        // On disk too, where the lent store keeps its file.
        QVERIFY(Preferences::flush());
        // A second store on the same path shares no memory with own, so the value must come from
        // the file; hence the flush first.
        QCOMPARE(stored(Preferences(own.path()), key), value);
    }

    void stateReadsTheLentStore()
    {
        TestEnv env;
        Preferences own(env.root() + QStringLiteral("/own-preferences.json"));
        // Both stores hold the key with different values, so 0.9 can only have come from the lent
        // one, and 0.1 would show a read of the process's.
        QVERIFY(own.set(PreferenceKeys::glassIntensity, 0.9));
        QVERIFY(Preferences::instance().set(PreferenceKeys::glassIntensity, 0.1));
        TestAppContext context;
        context.setPreferences(&own);
        GlassStyleState glass(nullptr);
        runSync(glass.load());
        QCOMPARE(glass.intensity(), 0.9);
    }

    void screenSendsThroughTheLentClient()
    {
        ServiceFixture fixture;
        fixture.mobile(QStringLiteral("enable_follow_live_alerts"), ScriptedReply::json({{"success", true}}));
        TestAppContext context;
        context.setClient(&fixture.client());
        // The dependencies are asked for after the client is lent, and the scripted service counts
        // the call.
        runSync(SettingsScreenModel::defaultDependencies().enableFollowAlerts());
        QCOMPARE(fixture.mobileCalls(QStringLiteral("enable_follow_live_alerts")).size(), 1);
        // The process's client never started: nothing went through it.
        QVERIFY(!ApiClient::instance().initialized());
    }
};

QTEST_MAIN(TestZvApp)
#include "tst_appcontext.moc"
