/*
 * Checks the bundled fonts, the colours of both palettes, the blend between them, and the rule for
 * backdrop blur, against values written out by hand. The colour tests drive a ThemeState and read
 * the result from an AppTheme built on it, so they cover the link between the two as well as the
 * values. The font tests lay real text out and ask which family drew it; they need the fonts that
 * are loaded once, before the other tests. The transition length is static in AppTheme and so
 * shared by the tests, which is why the test that sets it puts 0 back straight after each use.
 */
#include "core/settings/themestate.h"
#include "support/testenv.h"
#include "design/theme/appfonts.h"
#include "design/theme/apptheme.h"
#include "design/theme/desktopanimations.h"
#include "design/theme/zvfx.h"

#include <QAbstractAnimation>
#include <QDirIterator>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QQuickItem>
#include <QRawFont>
#include <QResource>
#include <QSignalSpy>
#include <QTest>
#include <QTextLayout>
#include <QVariantAnimation>

namespace {
// The value is 0xAARRGGBB. fromRgba() keeps the alpha byte, while the QColor constructor that
// takes a QRgb ignores it and gives an opaque colour.
QColor argb(QRgb value)
{
    return QColor::fromRgba(value);
}

// The given alpha replaces the one in the value, so the FF at the front of the literals has no
// effect here. Expected colours have to be made this way and not from an alpha byte: QColor keeps
// 16 bits a channel and compares them exactly. An alpha of 0.06 is stored as 3932, while the
// nearest byte, 15, would be stored as 3855.
QColor withAlpha(QRgb value, float alpha)
{
    QColor c = argb(value);
    c.setAlphaF(alpha);
    return c;
}

// One stretch of glyphs drawn from a single font. Text that needs several fonts gives several of
// these.
struct Run
{
    QString family;
    QString text;
    bool missingGlyphs = false;
};

// How Qt actually lays `text` out in `font`: which family draws each run, and whether any glyph is
// missing (index 0, the font's "no glyph" box).
QList<Run> shape(const QString &text, const QFont &font)
{
    QTextLayout layout(text, font);
    // glyphRuns() takes its glyphs from the lines of the layout, so a line has to be made between
    // beginLayout() and endLayout(). Without one the list would be empty, and no missing glyph
    // could be noticed.
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QList<Run> runs;
    for (const QGlyphRun &glyphs : layout.glyphRuns()) {
        Run run;
        run.family = glyphs.rawFont().familyName();
        const QList<quint32> indexes = glyphs.glyphIndexes();
        run.missingGlyphs = indexes.contains(0u);
        runs << run;
    }
    return runs;
}

// Boils the runs down to one string that a test can compare: each family once, sorted, joined with
// "+". Persian, Cyrillic and emoji in one text give "Inter+Noto Color Emoji+Vazirmatn". A missing
// glyph ends the search at once and returns a message in place of the names, so the failed
// comparison shows which font lacked it. Text without runs gives an empty string.
QString familyOf(const QString &text, const QFont &font)
{
    const QList<Run> runs = shape(text, font);
    QStringList families;
    for (const Run &run : runs) {
        if (run.missingGlyphs)
            return QStringLiteral("<missing glyphs in %1>").arg(run.family);
        if (!families.contains(run.family))
            families << run.family;
    }
    // Qt gives the runs in no particular order.
    families.sort();
    return families.join(QLatin1Char('+'));
}
} // namespace

// Qt Test runs the private slots in the order they are declared, with initTestCase() first. A slot
// whose name ends in _data is not a test: it fills a table, and the slot of the same name without
// the ending runs once for each row.
class TestAppTheme : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // When this fails, Qt Test runs none of the tests below, so they cannot pass or fail on
    // whatever fonts the machine happens to have.
    void initTestCase()
    {
        // This has to be the first load() in the process. A later call returns an empty list, and
        // the name checks would then fail although the fonts are there.
        const QStringList families = zelvane::AppFonts::load();
        for (const char *name : {"Vazirmatn", "Inter", "Noto Color Emoji", "Font Awesome 6 Free", "Font Awesome 6 Brands"})
            QVERIFY2(families.contains(QLatin1String(name)), qPrintable(families.join(QLatin1String(", "))));
        QVERIFY(zelvane::AppFonts::load().isEmpty()); // once per process
    }

    // The font database gets every bundled font in the resource's own memory, not a copy of it.
    void bundledFontsAreReadInPlace()
    {
        // Without the subdirectories flag the iterator lists only the files directly in this
        // directory.
        QDirIterator files(QString::fromLatin1(zelvane::AppFonts::resourceDir), QDir::Files);
        int seen = 0;
        while (files.hasNext()) {
            const QString path = files.next();
            const QResource resource(path);
            const QByteArray data = zelvane::AppFonts::fileData(path);
            QCOMPARE(data.size(), qsizetype(resource.size()));
            // Comparing addresses is the point here: a copy would have the same bytes and the same
            // size, but not the same pointer.
            QVERIFY2(data.constData() == reinterpret_cast<const char *>(resource.data()), qPrintable(path));
            ++seen;
        }
        // The loop would also pass on an empty directory, so the count is checked too. Adding or
        // removing a file in the font directory means changing this number.
        QCOMPARE(seen, 13);
        // A path that does not exist gives an empty array.
        QVERIFY(zelvane::AppFonts::fileData(QStringLiteral(":/zelvane/fonts/missing.ttf")).isEmpty());
    }

    // Asks for each weight and reads back the weight of the face that Qt chose. Mismatches are
    // collected before the check, so one run names them together; "800→700" would mean that 800
    // was asked for and the 700 face came back.
    void persianFaceHasEveryWeightTheScreensAsk()
    {
        // Heavier weights than the bundled ones would be drawn as a synthetic bold of the nearest face.
        QStringList missing;
        for (int weight : {400, 500, 600, 700, 800, 900}) {
            QFont font(QStringLiteral("Vazirmatn"));
            font.setWeight(QFont::Weight(weight));
            const QRawFont raw = QRawFont::fromFont(font);
            if (raw.weight() != weight)
                missing << QString::number(weight) + QLatin1String("→") + QString::number(raw.weight());
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1String(", "))));
    }

    // The role column is the exact property name, because palette() looks it up by that string in
    // both ThemePalette and AppTheme. The name of the row is only a label for the test output. A
    // role added here needs its dark value first and its light value second.
    void palette_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QColor>("dark");
        QTest::addColumn<QColor>("light");
        QTest::newRow("background") << "background" << argb(0xFF0E0E10) << argb(0xFFF4F6FB);
        QTest::newRow("surface") << "surface" << argb(0xFF18181B) << argb(0xFFFFFFFF);
        QTest::newRow("text") << "text" << argb(0xFFEFEFF1) << argb(0xFF12141A);
        QTest::newRow("muted") << "muted" << argb(0xFFADADB8) << argb(0xFF5C6370);
        QTest::newRow("divider") << "divider" << argb(0xFF2A2A2E) << argb(0xFFD8DEE9);
        QTest::newRow("input fill") << "inputFill" << argb(0xFF1F1F23) << argb(0xFFEEF1F8);
        QTest::newRow("accent") << "accent" << argb(0xFF5280FF) << argb(0xFF1E56F5);
        // The accent of each mode made translucent, with a different alpha for each: 0.45 on dark
        // and 0.35 on light.
        QTest::newRow("outlined button border") << "outlinedButtonBorder" << withAlpha(0xFF5280FF, 0.45f)
                                                << withAlpha(0xFF1E56F5, 0.35f);
        // This row and the next use the text colour of each mode, at 0.06 for the fill and 0.18
        // for the border.
        QTest::newRow("field fill") << "fieldFill" << withAlpha(0xFFEFEFF1, 0.06f) << withAlpha(0xFF12141A, 0.06f);
        QTest::newRow("field border") << "fieldBorder" << withAlpha(0xFFEFEFF1, 0.18f) << withAlpha(0xFF12141A, 0.18f);
        QTest::newRow("dialog surface") << "dialogSurface" << argb(0xFF1C1C22) << argb(0xFFFFFFFF);
        QTest::newRow("sheet surface") << "sheetSurface" << argb(0xFF17171C) << argb(0xFFFFFFFF);
        QTest::newRow("sheet field fill") << "sheetFieldFill" << withAlpha(0xFFFFFFFF, 0.07f) << withAlpha(0xFF000000, 0.05f);
        // The snack bar is the reverse of its palette: a light bar with dark text in dark mode,
        // and a dark bar with light text in light mode.
        QTest::newRow("snack bar") << "snackBar" << argb(0xFFE4E2E9) << argb(0xFF2F3036);
        QTest::newRow("snack bar text") << "snackBarText" << argb(0xFF1B1B21) << argb(0xFFF2F1F6);
        QTest::newRow("bubble fill") << "bubbleFill" << argb(0xFF24242B) << argb(0xFFE7E9EF);
        QTest::newRow("banner top") << "bannerTop" << argb(0xFF2A2A33) << argb(0xFFDCE3EE);
        QTest::newRow("banner bottom") << "bannerBottom" << argb(0xFF15151A) << argb(0xFFC5CFDD);
        QTest::newRow("menu highlight") << "menuHighlight" << argb(0xFF2A2A33) << argb(0xFFE8E8EE);
        // Stays a dark grey in the light palette too.
        QTest::newRow("picture holder") << "pictureHolder" << argb(0xFF1F1F23) << argb(0xFF2A2A30);
        QTest::newRow("opaque card") << "opaqueCard" << argb(0xFF1F1F23) << argb(0xFFFFFFFF);
        QTest::newRow("sign in top") << "signInTop" << argb(0xFF07070C) << argb(0xFFE8EEFF);
        QTest::newRow("sign in middle") << "signInMiddle" << argb(0xFF0E1530) << argb(0xFFF7F8FC);
        QTest::newRow("sign in bottom") << "signInBottom" << argb(0xFF121826) << argb(0xFFFFFFFF);
        QTest::newRow("focused label") << "focusedLabel" << argb(0xFF7FA0FF) << argb(0xFF1E56F5);
        QTest::newRow("empty swatch") << "emptySwatch" << argb(0xFF2A2F3A) << argb(0xFFFFFFFF);
        // From here to the strong outline, dark mode uses translucent white and light mode
        // translucent black, so the colour lightens or darkens whatever lies behind it. The alphas
        // of the two modes are set separately and often differ.
        QTest::newRow("faint fill") << "faintFill" << withAlpha(0xFFFFFFFF, 0.06f) << withAlpha(0xFF000000, 0.04f);
        QTest::newRow("faint border") << "faintBorder" << withAlpha(0xFFFFFFFF, 0.14f) << withAlpha(0xFF000000, 0.12f);
        QTest::newRow("chip fill") << "chipFill" << withAlpha(0xFFFFFFFF, 0.08f) << withAlpha(0xFF000000, 0.06f);
        QTest::newRow("chip border") << "chipBorder" << withAlpha(0xFFFFFFFF, 0.12f) << withAlpha(0xFF000000, 0.1f);
        QTest::newRow("tray fill") << "trayFill" << withAlpha(0xFFFFFFFF, 0.05f) << withAlpha(0xFF000000, 0.04f);
        QTest::newRow("address fill") << "addressFill" << withAlpha(0xFFFFFFFF, 0.08f) << withAlpha(0xFF000000, 0.05f);
        QTest::newRow("watch box fill") << "watchBoxFill" << withAlpha(0xFFFFFFFF, 0.06f) << withAlpha(0xFF000000, 0.06f);
        QTest::newRow("camera holder") << "cameraHolder" << withAlpha(0xFFFFFFFF, 0.08f) << withAlpha(0xFF000000, 0.12f);
        QTest::newRow("strong outline") << "strongOutline" << withAlpha(0xFFFFFFFF, 0.3f) << withAlpha(0xFF000000, 0.25f);
        // Black in both modes, but much weaker on light: 0.35 against 0.04.
        QTest::newRow("preview well") << "previewWell" << withAlpha(0xFF000000, 0.35f) << withAlpha(0xFF000000, 0.04f);
        QTest::newRow("preview text") << "previewText" << withAlpha(0xFFFFFFFF, 0.92f) << withAlpha(0xFF000000, 0.87f);
        QTest::newRow("stat pill") << "statPill" << withAlpha(0xFF000000, 0.35f) << withAlpha(0xFF000000, 0.06f);
        // Opaque in the dark palette and translucent in the light one, so the two columns are
        // built by different helpers.
        QTest::newRow("quote fill") << "quoteFill" << argb(0xFF1F1F23) << withAlpha(0xFF000000, 0.06f);
    }

    // Each role of both palettes, and the theme object following ThemeState from one to the other.
    void palette()
    {
        QFETCH(QString, role);
        QFETCH(QColor, dark);
        QFETCH(QColor, light);

        TestEnv env;
        // The theme is given a pointer to this state. Locals are destroyed in reverse order, so
        // declaring the state first makes it outlive the theme.
        ThemeState state(nullptr);
        AppTheme theme(&state, nullptr);
        const QByteArray name = role.toLatin1();
        // Reads a colour of the palette by property name. An unknown name has index -1, which
        // leads to an invalid property and so to an invalid QColor; a misspelt role therefore
        // fails the comparison and is not skipped.
        auto roleOf = [&](const ThemePalette &p) {
            return ThemePalette::staticMetaObject.property(ThemePalette::staticMetaObject.indexOfProperty(name)).readOnGadget(&p).value<QColor>();
        };
        QCOMPARE(roleOf(AppTheme::darkPalette()), dark);
        QCOMPARE(roleOf(AppTheme::lightPalette()), light);

        QVERIFY(theme.isDark()); // the start mode
        QCOMPARE(theme.property(name).value<QColor>(), dark);
        QSignalSpy changed(&theme, &AppTheme::changed);
        state.setMode(ThemeState::Mode::Light);
        // One change of mode is announced once, not once per colour. No transition is set here, so
        // the light colours can be read on the next lines without waiting.
        QCOMPARE(changed.count(), 1);
        QVERIFY(!theme.isDark());
        QCOMPARE(theme.property(name).value<QColor>(), light);
        QCOMPARE(theme.palette(), AppTheme::lightPalette());
        state.setMode(ThemeState::Mode::Dark);
        QCOMPARE(theme.property(name).value<QColor>(), dark);
    }

    // With a transition set, a change of mode blends every colour over it, from wherever the
    // colours are when it starts, and ends on the mode's own palette.
    void blendsAChangeOfMode()
    {
        TestEnv env;
        ThemeState state(nullptr);
        // The theme is built while a transition is set, and its palette is compared straight
        // after. The start colours have to be there at once, without a blend leading into them.
        AppTheme::setTransitionMs(200);
        AppTheme theme(&state, nullptr);
        AppTheme::setTransitionMs(0);
        const ThemePalette dark = AppTheme::darkPalette();
        const ThemePalette light = AppTheme::lightPalette();
        QCOMPARE(theme.palette(), dark);

        // The length counts at the moment the mode changes, so it is set just before. Putting 0
        // back afterwards does not shorten the blend already running, which the duration check
        // below confirms.
        AppTheme::setTransitionMs(200);
        state.setMode(ThemeState::Mode::Light);
        AppTheme::setTransitionMs(0);
        QVariantAnimation *blend = theme.transition();
        QCOMPARE(blend->state(), QAbstractAnimation::Running);
        QCOMPARE(blend->duration(), 200);
        QVERIFY(!theme.isDark()); // the mode flips at once, the colours follow
        // Pausing takes the blend off the real clock. The test then sets the time itself, 100 of
        // 200 ms, and does not depend on how fast the machine is.
        blend->pause();
        blend->setCurrentTime(100);
        const QColor halfway = theme.background();
        // The expected colour is worked out from currentValue(), the progress after easing, and
        // not from a fixed 0.5, so this holds for other easing curves too. The next check makes
        // sure that the colour really lies off both ends.
        QCOMPARE(halfway, ThemePalette::blend(dark, light, blend->currentValue().toReal()).background);
        QVERIFY(halfway != dark.background && halfway != light.background);
        // ThemeState announcing again mid-way does not jump to the end.
        state.setMode(ThemeState::Mode::Light);
        // The transition length is 0 at this point. If the repeated mode had been taken for a
        // change, the colours would already be those of the light palette.
        QCOMPARE(theme.background(), halfway);

        // Back to dark from half way: from the colours shown, not from light.
        AppTheme::setTransitionMs(200);
        state.setMode(ThemeState::Mode::Dark);
        AppTheme::setTransitionMs(0);
        QVERIFY(theme.isDark());
        // The same animation object serves for the way back, so the pointer taken earlier is still
        // the right one. Time 0 must show the colours the second blend set out from, and time 200
        // its end.
        blend->pause();
        blend->setCurrentTime(0);
        QCOMPARE(theme.background(), halfway);
        blend->setCurrentTime(200);
        QCOMPARE(theme.palette(), dark);

        // Without a transition the colours change at once.
        state.setMode(ThemeState::Mode::Light);
        QCOMPARE(blend->state(), QAbstractAnimation::Stopped);
        QCOMPARE(theme.palette(), light);
    }

    // The expected colours are the backgrounds of the two palettes. Progress outside 0 to 1 is
    // held at the nearer end: -1 gives the dark background and 2 the light one.
    void blend_data()
    {
        QTest::addColumn<qreal>("progress");
        QTest::addColumn<QColor>("background");
        QTest::newRow("start") << 0.0 << argb(0xFF0E0E10);
        QTest::newRow("end") << 1.0 << argb(0xFFF4F6FB);
        QTest::newRow("below 0 holds the start") << -1.0 << argb(0xFF0E0E10);
        QTest::newRow("above 1 holds the end") << 2.0 << argb(0xFFF4F6FB);
    }
    void blend()
    {
        QFETCH(qreal, progress);
        QFETCH(QColor, background);
        const ThemePalette mixed = ThemePalette::blend(AppTheme::darkPalette(), AppTheme::lightPalette(), progress);
        // rgba() gives 8 bits a channel, so tiny rounding differences in QColor's 16-bit channels
        // do not matter.
        QCOMPARE(mixed.background.rgba(), background.rgba());
        // The flag belongs to the palette blended towards, whatever the progress. At 0 the
        // background is still the dark one, yet the flag already says light.
        QVERIFY(!mixed.dark);
    }

    void commonColoursAndRoles()
    {
        TestEnv env;
        ThemeState state(nullptr);
        AppTheme theme(&state, nullptr);
        // The theme is in dark mode here, where the accent is 5280FF. These common colours stay at
        // 1E56F5, which is the accent of the light palette only.
        QCOMPARE(theme.primary(), argb(0xFF1E56F5));
        QCOMPARE(theme.property("filledButton").value<QColor>(), argb(0xFF1E56F5));
        QCOMPARE(theme.property("filledButtonText").value<QColor>(), QColor(Qt::white));
        QCOMPARE(theme.property("focusedOutline").value<QColor>(), argb(0xFF1E56F5));
        QCOMPARE(theme.tabIndicator(), withAlpha(0xFF1E56F5, 0.2f));
        // Text roles: titles and bodies in the text colour, small body muted, in both modes.
        for (auto mode : {ThemeState::Mode::Dark, ThemeState::Mode::Light}) {
            state.setMode(mode);
            QCOMPARE(theme.property("headlineColor").value<QColor>(), theme.text());
            QCOMPARE(theme.property("bodyColor").value<QColor>(), theme.text());
            QCOMPARE(theme.property("smallBodyColor").value<QColor>(), theme.muted());
            QCOMPARE(theme.property("onSurface").value<QColor>(), theme.text());
        }
        QCOMPARE(AppTheme::headlineFont().weight(), QFont::Bold);
        QCOMPARE(AppTheme::titleFont().weight(), QFont::DemiBold);
        QCOMPARE(AppTheme::appBarTitleFont().pixelSize(), 20);
        // Qt keeps letter spacing in 1/64 px.
        QVERIFY(std::abs(AppTheme::appBarTitleFont().letterSpacing() + 0.3) <= 1.0 / 64);
        // The expected spacing is -0.2, so adding 0.2 leaves just the rounding error. In steps of
        // 1/64, -0.2 is -12.8 steps; -13 steps gives about -0.203, well inside the tolerance of
        // one step.
        QVERIFY(std::abs(AppTheme::buttonLabelFont().letterSpacing() + 0.2) <= 1.0 / 64);
        QCOMPARE(AppTheme::buttonLabelFont().pixelSize(), 17);
        QCOMPARE(AppTheme::buttonLabelFont().weight(), QFont::Weight(600));
        const QFont base = AppTheme::textFont(13, 500);
        // The order matters: Qt goes through the families from the front when a character has no
        // glyph, so Vazirmatn has to come before its fallbacks.
        QCOMPARE(base.families(), QStringList{QStringLiteral("Vazirmatn")} + zelvane::AppFonts::fallbacks());
        QCOMPARE(base.letterSpacing(), 0.0);
        QCOMPARE(base.wordSpacing(), 0.0);
        QCOMPARE(base.pixelSize(), 13);
        QCOMPARE(base.weight(), QFont::Medium);
    }

    // Persian, Latin, other scripts and emoji in one line all find glyphs, each in the family the
    // fallback order gives it: through the app font (text that names nothing) and through a font
    // that names only "Vazirmatn" (QML's font.family).
    void fallback_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("family");
        // The text also holds Persian digits and zero-width non-joiners. Neither may count as a
        // missing glyph or bring in a second family.
        QTest::newRow("Persian") << QStringLiteral("سلام دنبال‌شده‌ها ۱۲۳") << QStringLiteral("Vazirmatn");
        // Vazirmatn has Latin letters of its own and comes first, so Inter is not used here.
        QTest::newRow("Latin") << QStringLiteral("Hello Zelvane") << QStringLiteral("Vazirmatn");
        QTest::newRow("Cyrillic, not in Vazirmatn") << QStringLiteral("Жизнь") << QStringLiteral("Inter");
        QTest::newRow("emoji") << QStringLiteral("😀🎉") << QStringLiteral("Noto Color Emoji");
        // The names stand in the sorted order that familyOf() returns, not in the order in which
        // the scripts appear in the text.
        QTest::newRow("all in one") << QStringLiteral("سلام Hello Жизнь 😀")
                                    << QStringLiteral("Inter+Noto Color Emoji+Vazirmatn");
    }

    void fallback()
    {
        QFETCH(QString, text);
        QFETCH(QString, family);

        // This is a copy, so setting its size leaves the application's font as it was.
        QFont appFont = QGuiApplication::font();
        appFont.setPixelSize(16);
        QCOMPARE(appFont.families().value(0), QStringLiteral("Vazirmatn"));
        QCOMPARE(familyOf(text, appFont), family);

        // This font carries no list of fallbacks. The Cyrillic and emoji rows still have to find
        // Inter and Noto Color Emoji, starting from the family name alone.
        QFont named(QStringLiteral("Vazirmatn"));
        named.setPixelSize(16);
        QCOMPARE(familyOf(text, named), family);
    }

    void iconFonts()
    {
        QFont solid(AppTheme::iconFamily());
        // The regular and solid faces of Font Awesome 6 Free share one family name, so the weight
        // is needed to pick the solid one.
        solid.setWeight(QFont::Weight(AppTheme::iconWeight()));
        QVERIFY(QRawFont::fromFont(solid).supportsCharacter(0xF04B)); // play
        QCOMPARE(QRawFont::fromFont(solid).familyName(), QStringLiteral("Font Awesome 6 Free"));
        QFont brands(AppTheme::brandIconFamily());
        QVERIFY(QRawFont::fromFont(brands).supportsCharacter(0xF16D)); // instagram
    }

    // Ratio 2 is the lowest here that blurs and 1.5 the highest that does not. Disabled animations
    // and Android each turn blur off even at ratio 3.
    void blurSwitch_data()
    {
        QTest::addColumn<bool>("android");
        QTest::addColumn<bool>("animationsDisabled");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<bool>("blur");
        QTest::newRow("ratio 2") << false << false << 2.0 << true;
        QTest::newRow("ratio 3") << false << false << 3.0 << true;
        QTest::newRow("ratio 1.5: no blur") << false << false << 1.5 << false;
        QTest::newRow("ratio 1") << false << false << 1.0 << false;
        QTest::newRow("animations off, whatever the ratio") << false << true << 3.0 << false;
        QTest::newRow("never on Android") << true << false << 3.0 << false;
    }

    void blurSwitch()
    {
        QFETCH(bool, android);
        QFETCH(bool, animationsDisabled);
        QFETCH(double, ratio);
        QFETCH(bool, blur);
        QCOMPARE(ZvFx::useBackdropBlur(android, animationsDisabled, ratio), blur);
    }

    // The attached switch answers for the item's own screen and this desktop; the offscreen screen
    // has pixel ratio 1, so no blur here.
    void blurSwitchForAnItem()
    {
        // The item is never put into a window and still has to get an answer.
        QQuickItem item;
        auto *fx = new ZvFxAttached(&item);
        QCOMPARE(fx->devicePixelRatio(), 1.0);
        // Compared with the shared instance and not with a fixed value, because the setting
        // depends on the desktop the test runs on. The blur check below holds either way, since a
        // ratio of 1 is enough to rule blur out.
        QCOMPARE(fx->animationsDisabled(), DesktopAnimations::instance().disabled());
        QVERIFY(!fx->useBackdropBlur());
        QCOMPARE(ZvFx::useBackdropBlur(&item), fx->useBackdropBlur());
        QVERIFY(!ZvFx::targetIsAndroid());
    }
};

// Fonts and quick items need a GUI application, which this macro creates. The .moc include is
// needed because a class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(TestAppTheme)
#include "tst_apptheme.moc"
