/*
 * Checks how the theme, locale, glass and data saver settings load from and write to Preferences,
 * when they emit changed, and how the data saver reacts to the network probe. A typical test seeds
 * Preferences, builds a state object, runs load() or a setter through runSync, then compares
 * getters, stored values and signal counts. Preferences and ChannelMessenger are shared
 * singletons, so init() and cleanup() bracket each test with a new TestEnv and an emptied probe
 * handler. Seeding has to come before load(), and a spy has to exist before the call whose signals
 * it counts.
 */
#include "core/channels/methodchannel.h"
#include "core/storage/preferences.h"
#include "core/settings/datasaverstate.h"
#include "core/settings/glassstylestate.h"
#include "core/settings/localestate.h"
#include "core/settings/preferencekeys.h"
#include "core/settings/themestate.h"
#include "support/testenv.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {
// Has to match the channel DataSaverState calls; with a different name the saver would find no
// handler and the cellular rows would fail.
const QString networkChannel = QStringLiteral("zelvane/network");

// The host's network probe answering `reply` (an invalid QVariant: an error reply).
void hostAnswers(const QVariant &reply)
{
    // The reply is captured by value because the handler stays registered after this function has
    // returned. A second call replaces the earlier answer, which the load test uses to change the
    // network halfway.
    ChannelMessenger::instance().setHandler(networkChannel, [reply](const MethodCall &, const MethodResult &result) {
        // Validity decides, not truth: QVariant(false) is valid and goes out as a successful reply
        // of false.
        if (reply.isValid())
            result.success(reply);
        else
            result.error(QStringLiteral("boom"), QStringLiteral("probe failed"));
    });
}
} // namespace

class TestSettingsStates : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> m_env;

private Q_SLOTS:
    // Qt Test calls init() and cleanup() around each data row as well as each plain test, so a
    // value stored by one row is not meant to reach the next.
    void init() { m_env = std::make_unique<TestEnv>(); }
    void cleanup()
    {
        // The messenger outlives the test object's environment. A handler left behind would answer
        // in the "no handler" row, which runs after rows that register one.
        ChannelMessenger::instance().setHandler(networkChannel, {});
        m_env.reset();
    }

    void themeLoads_data()
    {
        QTest::addColumn<QVariant>("stored"); // invalid: nothing stored
        QTest::addColumn<ThemeState::Mode>("mode");
        QTest::newRow("light") << QVariant("light") << ThemeState::Mode::Light;
        QTest::newRow("system") << QVariant("system") << ThemeState::Mode::System;
        QTest::newRow("dark") << QVariant("dark") << ThemeState::Mode::Dark;
        // The stored text is matched with its case, so "System" is unknown and falls back to Dark,
        // as do empty, missing and non-text values.
        QTest::newRow("capital S") << QVariant("System") << ThemeState::Mode::Dark;
        QTest::newRow("empty") << QVariant("") << ThemeState::Mode::Dark;
        QTest::newRow("missing") << QVariant() << ThemeState::Mode::Dark;
        QTest::newRow("not a text") << QVariant(true) << ThemeState::Mode::Dark;
    }

    void themeLoads()
    {
        QFETCH(QVariant, stored);
        QFETCH(ThemeState::Mode, mode);
        // QVariant("light") holds a QString, so the type picks the setter. The empty row is still
        // a QString and gets stored as empty text, which keeps it apart from the missing row,
        // where nothing is written.
        if (stored.typeId() == QMetaType::QString)
            Preferences::instance().setString(QLatin1String(PreferenceKeys::themeMode.name), stored.toString());
        else if (stored.isValid())
            Preferences::instance().setBool(QLatin1String(PreferenceKeys::themeMode.name), stored.toBool());
        ThemeState theme(nullptr);
        QSignalSpy announced(&theme, &ThemeState::changed);
        runSync(theme.load());
        QCOMPARE(theme.mode(), mode);
        // Loading announces exactly once whatever was stored, including when the fallback is used.
        QCOMPARE(announced.count(), 1);
    }

    void themeSetterAlwaysAnnouncesAndWrites()
    {
        ThemeState theme(nullptr);
        QSignalSpy announced(&theme, &ThemeState::changed);
        runSync(theme.setMode(ThemeState::Mode::Light));
        QCOMPARE(Preferences::instance().getString(QLatin1String(PreferenceKeys::themeMode.name)), std::optional<QString>("light"));
        QVERIFY(!theme.isDark());
        // With the entry gone, finding "light" again below proves that the second setter call
        // wrote it, and that it is not left over from the first.
        Preferences::instance().remove(QLatin1String(PreferenceKeys::themeMode.name));
        runSync(theme.setMode(ThemeState::Mode::Light)); // same value: still announced and written
        QCOMPARE(announced.count(), 2);
        QCOMPARE(Preferences::instance().getString(QLatin1String(PreferenceKeys::themeMode.name)), std::optional<QString>("light"));
        runSync(theme.setMode(ThemeState::Mode::System));
        QCOMPARE(Preferences::instance().getString(QLatin1String(PreferenceKeys::themeMode.name)), std::optional<QString>("system"));
    }

    void localeLoads_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("persian");
        QTest::newRow("fa") << "fa" << true;
        // Only the exact text "fa" selects Persian; other case or a region suffix reads as not
        // Persian.
        QTest::newRow("capitals") << "FA" << false;
        QTest::newRow("region suffix") << "fa_IR" << false;
        QTest::newRow("en") << "en" << false;
        QTest::newRow("missing") << QString() << false;
    }

    void localeLoads()
    {
        QFETCH(QString, stored);
        QFETCH(bool, persian);
        // A null QString stands for a missing entry, so the key is left unset rather than stored
        // as empty text.
        if (!stored.isNull())
            Preferences::instance().setString(QLatin1String(PreferenceKeys::locale.name), stored);
        LocaleState locale(nullptr);
        runSync(locale.load());
        QCOMPARE(locale.isPersian(), persian);
        QCOMPARE(locale.textDirection(), persian ? Qt::RightToLeft : Qt::LeftToRight);
    }

    void localeSetterWritesTheCode()
    {
        LocaleState locale(nullptr);
        QSignalSpy announced(&locale, &LocaleState::changed);
        runSync(locale.setPersian(true));
        QCOMPARE(locale.locale(), QStringLiteral("fa"));
        QCOMPARE(Preferences::instance().getString(QLatin1String(PreferenceKeys::locale.name)), std::optional<QString>("fa"));
        runSync(locale.setPersian(false));
        QCOMPARE(Preferences::instance().getString(QLatin1String(PreferenceKeys::locale.name)), std::optional<QString>("en"));
        // One announcement for each of the two switches, fa and then en.
        QCOMPARE(announced.count(), 2);
    }

    void glassIntensity_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<double>("loaded");
        // The fallback for a missing entry is 0.4, which differs from the 0.35 that a new object
        // holds before load(). The two numbers let the test tell a finished load from one that did
        // nothing.
        QTest::newRow("missing gives the default") << QVariant() << 0.4;
        QTest::newRow("above 1") << QVariant(1.7) << 1.0;
        // QCOMPARE compares doubles with a relative tolerance, which shrinks to nothing at zero,
        // so the clamped result has to be exactly 0.0.
        QTest::newRow("below 0") << QVariant(-0.2) << 0.0;
        QTest::newRow("in range") << QVariant(0.8) << 0.8;
    }

    void glassIntensity()
    {
        QFETCH(QVariant, stored);
        QFETCH(double, loaded);
        if (stored.isValid())
            Preferences::instance().setDouble(QLatin1String(PreferenceKeys::glassIntensity.name), stored.toDouble());
        GlassStyleState glass(nullptr);
        QCOMPARE(glass.intensity(), 0.35); // until the saved value is in
        QSignalSpy announced(&glass, &GlassStyleState::changed);
        runSync(glass.load());
        QCOMPARE(glass.intensity(), loaded);
        QCOMPARE(announced.count(), 1);
    }

    void glassSetterClamps()
    {
        GlassStyleState glass(nullptr);
        runSync(glass.setIntensity(2));
        QCOMPARE(glass.intensity(), 1.0);
        // The clamped number is what gets stored: setting 2 leaves 1.0 both in the object and in
        // Preferences.
        QCOMPARE(Preferences::instance().getDouble(QLatin1String(PreferenceKeys::glassIntensity.name)), std::optional<double>(1.0));
    }

    // Unlike the theme setter, these setters do nothing when the value stays the same.
    void dataSaverSettersOnlyActOnChange()
    {
        DataSaverState saver(nullptr);
        QSignalSpy announced(&saver, &DataSaverState::changed);
        runSync(saver.setEnabled(true));
        QCOMPARE(Preferences::instance().getBool(QLatin1String(PreferenceKeys::dataSaver.name)), std::optional<bool>(true));
        // Removing the entry makes an unwanted second write visible, since the key would then
        // exist again.
        Preferences::instance().remove(QLatin1String(PreferenceKeys::dataSaver.name));
        runSync(saver.setEnabled(true)); // unchanged: neither announced nor written
        QCOMPARE(announced.count(), 1);
        QVERIFY(!Preferences::instance().contains(QLatin1String(PreferenceKeys::dataSaver.name)));

        // Counts as a change because the automatic switch starts on, so the signal count goes from
        // 1 to 2.
        runSync(saver.setAutoOnCellular(false));
        QCOMPARE(Preferences::instance().getBool(QLatin1String(PreferenceKeys::dataSaverAutoCellular.name)), std::optional<bool>(false));
        QCOMPARE(announced.count(), 2);
    }

    void probeCountsOnlyBooleanTrue_data()
    {
        QTest::addColumn<QVariant>("reply");
        QTest::addColumn<bool>("handled");
        QTest::addColumn<bool>("cellular");
        QTest::newRow("true") << QVariant(true) << true << true;
        QTest::newRow("false") << QVariant(false) << true << false;
        // Text and numbers that would convert to true are not accepted as cellular; neither is an
        // error reply or an absent handler.
        QTest::newRow("text true") << QVariant("true") << true << false;
        QTest::newRow("number 1") << QVariant(1) << true << false;
        QTest::newRow("error reply") << QVariant() << true << false;
        QTest::newRow("no handler") << QVariant() << false << false;
    }

    void probeCountsOnlyBooleanTrue()
    {
        QFETCH(QVariant, reply);
        QFETCH(bool, handled);
        QFETCH(bool, cellular);
        // When handled is false the reply column is unused and the channel has no handler at all.
        if (handled)
            hostAnswers(reply);
        DataSaverState saver(nullptr);
        // The manual switch is kept off so that it cannot put the saver in force by itself.
        runSync(saver.setEnabled(false));
        runSync(saver.refreshConnectivity());
        QCOMPARE(saver.cellular(), cellular);
        // With the automatic switch on, the saver follows the network alone.
        QCOMPARE(saver.inForce(), cellular);
    }

    void loadProbesOnceThenEvery45Seconds()
    {
        // The stored switch and the host's answer have to be in place first, since load() reads
        // the one and probes the other.
        Preferences::instance().setBool(QLatin1String(PreferenceKeys::dataSaver.name), true);
        hostAnswers(true);
        DataSaverState saver(nullptr);
        QSignalSpy announced(&saver, &DataSaverState::changed);
        runSync(saver.load());
        // The first probe's change is covered by the one announcement at the end of the load.
        QCOMPARE(announced.count(), 1);
        QVERIFY(saver.enabled());
        // Nothing was stored for this switch, so the load leaves it at its default, on.
        QVERIFY(saver.autoOnCellular());
        QVERIFY(saver.cellular());
        // The pointer is tested first because there is no timer until a load has created one, nor
        // after dispose().
        QVERIFY(saver.probeTimer() && saver.probeTimer()->isActive());
        QCOMPARE(saver.probeTimer()->interval(), 45'000);

        // A later probe announces a change at once, and nothing when nothing changed.
        hostAnswers(false);
        // The host now says false, so cellular flips and the count rises to 2; the repeat gets the
        // same answer and leaves it at 2.
        runSync(saver.refreshConnectivity(true));
        QCOMPARE(announced.count(), 2);
        runSync(saver.refreshConnectivity(true));
        QCOMPARE(announced.count(), 2);

        // Loading again replaces the timer rather than adding one.
        runSync(saver.load());
        // Counts timers that are still children of the saver, so the old one must have been
        // deleted, not merely stopped, by this point.
        QCOMPARE(saver.findChildren<QTimer *>().size(), 1);
        saver.dispose();
        QVERIFY(!saver.probeTimer());
    }

    // The rows show the manual switch working without cellular, and cellular counting only while
    // the automatic switch is on.
    void saverRule_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("autoOnCellular");
        QTest::addColumn<bool>("cellular");
        QTest::addColumn<bool>("inForce");
        QTest::newRow("switched on") << true << false << false << true;
        QTest::newRow("auto on wifi") << false << true << false << false;
        QTest::newRow("auto on cellular") << false << true << true << true;
        QTest::newRow("no auto on cellular") << false << false << true << false;
    }

    void saverRule()
    {
        QFETCH(bool, enabled);
        QFETCH(bool, autoOnCellular);
        QFETCH(bool, cellular);
        QFETCH(bool, inForce);
        // A bool always makes a valid QVariant, so the probe succeeds in each row and false means
        // a connection that is not cellular.
        hostAnswers(cellular);
        DataSaverState saver(nullptr);
        runSync(saver.setEnabled(enabled));
        runSync(saver.setAutoOnCellular(autoOnCellular));
        runSync(saver.refreshConnectivity());
        QCOMPARE(saver.inForce(), inForce);
    }
};

// Supplies main() with an application object, which the probe timer needs for its events. The moc
// output is included below because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestSettingsStates)
#include "tst_settingsstates.moc"
