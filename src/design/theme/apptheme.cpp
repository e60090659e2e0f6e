/*
 * Builds the colour palettes of the dark and light modes, keeps the one on show in step with
 * ThemeState, and makes the fonts. A change reported by ThemeState reaches follow(), which picks
 * the target palette and either shows it at once or starts an animation. Each tick blends m_from
 * into m_target and passes the result to apply(), which stores it and signals QML. The blend
 * length is one value shared by the whole process, while the palettes and the animation belong to
 * each AppTheme. The fonts don't depend on the mode, so they stay outside this path.
 */
#include "apptheme.h"

#include <algorithm>

#include "core/registry/providers.h"
#include "appfonts.h"
#include "core/settings/themestate.h"
#include "desktopanimations.h"

namespace {
// Replaces the alpha of `rgb` instead of scaling it: 0xFF1E56F5 at 0.35 keeps its red, green and
// blue and becomes 35 % opaque.
QColor withOpacity(QRgb rgb, qreal opacity)
{
    QColor colour = QColor::fromRgba(rgb);
    colour.setAlphaF(float(opacity));
    return colour;
}

// The text roles set no size of their own; these are the Material 3 defaults of the roles we map them
// to (headline small, title medium, body medium, body small).
constexpr qreal headlineSize = 24;
constexpr qreal titleSize = 16;
constexpr qreal bodySize = 14;
constexpr qreal smallBodySize = 12;

// Milliseconds, shared by all AppTheme instances. follow() reads it when a blend starts, so a
// later change leaves a running blend alone.
int transitionDuration = 0;

QColor mix(const QColor &from, const QColor &to, qreal t)
{
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
                            float(from.greenF() + (to.greenF() - from.greenF()) * t),
                            float(from.blueF() + (to.blueF() - from.blueF()) * t),
                            float(from.alphaF() + (to.alphaF() - from.alphaF()) * t));
}
QColor argb(QRgb rgb)
{
    return QColor::fromRgba(rgb);
}

// Every colour role of a palette, for the blend.
constexpr QColor ThemePalette::*colourRoles[] = {
    &ThemePalette::background,
    &ThemePalette::surface,
    &ThemePalette::text,
    &ThemePalette::muted,
    &ThemePalette::divider,
    &ThemePalette::inputFill,
    &ThemePalette::accent,
    &ThemePalette::outlinedButtonBorder,
    &ThemePalette::fieldFill,
    &ThemePalette::fieldBorder,
    &ThemePalette::dialogSurface,
    &ThemePalette::sheetSurface,
    &ThemePalette::sheetFieldFill,
    &ThemePalette::snackBar,
    &ThemePalette::snackBarText,
    &ThemePalette::bubbleFill,
    &ThemePalette::bannerTop,
    &ThemePalette::bannerBottom,
    &ThemePalette::menuHighlight,
    &ThemePalette::pictureHolder,
    &ThemePalette::opaqueCard,
    &ThemePalette::signInTop,
    &ThemePalette::signInMiddle,
    &ThemePalette::signInBottom,
    &ThemePalette::focusedLabel,
    &ThemePalette::emptySwatch,
    &ThemePalette::faintFill,
    &ThemePalette::faintBorder,
    &ThemePalette::chipFill,
    &ThemePalette::chipBorder,
    &ThemePalette::trayFill,
    &ThemePalette::addressFill,
    &ThemePalette::watchBoxFill,
    &ThemePalette::cameraHolder,
    &ThemePalette::strongOutline,
    &ThemePalette::previewWell,
    &ThemePalette::previewText,
    &ThemePalette::statPill,
    &ThemePalette::quoteFill,
};
} // namespace

// Builds the palette from constants alone, so two calls for the same mode compare equal. follow()
// relies on this to tell a real flip from a repeated announcement.
ThemePalette ThemePalette::forMode(bool dark)
{
    ThemePalette p;
    p.dark = dark;
    // Each role: its value in either mode, the dark one first.
    const auto byMode = [dark](const QColor &ifDark, const QColor &ifLight) { return dark ? ifDark : ifLight; };
    p.background = byMode(argb(0xFF0E0E10), argb(0xFFF4F6FB));
    p.surface = byMode(argb(0xFF18181B), argb(0xFFFFFFFF));
    p.text = byMode(argb(0xFFEFEFF1), argb(0xFF12141A));
    p.muted = byMode(argb(0xFFADADB8), argb(0xFF5C6370));
    p.divider = byMode(argb(0xFF2A2A2E), argb(0xFFD8DEE9));
    p.inputFill = byMode(argb(0xFF1F1F23), argb(0xFFEEF1F8));
    p.accent = byMode(argb(0xFF5280FF), argb(0xFF1E56F5));
    p.outlinedButtonBorder = byMode(withOpacity(0xFF5280FF, 0.45), withOpacity(0xFF1E56F5, 0.35));
    p.dialogSurface = byMode(argb(0xFF1C1C22), argb(0xFFFFFFFF));
    p.sheetSurface = byMode(argb(0xFF17171C), argb(0xFFFFFFFF));
    p.sheetFieldFill = byMode(withOpacity(0xFFFFFFFF, 0.07), withOpacity(0xFF000000, 0.05));
    p.snackBar = byMode(argb(0xFFE4E2E9), argb(0xFF2F3036));
    p.snackBarText = byMode(argb(0xFF1B1B21), argb(0xFFF2F1F6));
    p.bubbleFill = byMode(argb(0xFF24242B), argb(0xFFE7E9EF));
    p.bannerTop = byMode(argb(0xFF2A2A33), argb(0xFFDCE3EE));
    p.bannerBottom = byMode(argb(0xFF15151A), argb(0xFFC5CFDD));
    p.menuHighlight = byMode(argb(0xFF2A2A33), argb(0xFFE8E8EE));
    p.pictureHolder = byMode(argb(0xFF1F1F23), argb(0xFF2A2A30));
    p.opaqueCard = byMode(argb(0xFF1F1F23), argb(0xFFFFFFFF));
    p.signInTop = byMode(argb(0xFF07070C), argb(0xFFE8EEFF));
    p.signInMiddle = byMode(argb(0xFF0E1530), argb(0xFFF7F8FC));
    p.signInBottom = byMode(argb(0xFF121826), argb(0xFFFFFFFF));
    p.focusedLabel = byMode(argb(0xFF7FA0FF), argb(0xFF1E56F5));
    p.emptySwatch = byMode(argb(0xFF2A2F3A), argb(0xFFFFFFFF));
    p.faintFill = byMode(withOpacity(0xFFFFFFFF, 0.06), withOpacity(0xFF000000, 0.04));
    p.faintBorder = byMode(withOpacity(0xFFFFFFFF, 0.14), withOpacity(0xFF000000, 0.12));
    p.chipFill = byMode(withOpacity(0xFFFFFFFF, 0.08), withOpacity(0xFF000000, 0.06));
    p.chipBorder = byMode(withOpacity(0xFFFFFFFF, 0.12), withOpacity(0xFF000000, 0.1));
    p.trayFill = byMode(withOpacity(0xFFFFFFFF, 0.05), withOpacity(0xFF000000, 0.04));
    p.addressFill = byMode(withOpacity(0xFFFFFFFF, 0.08), withOpacity(0xFF000000, 0.05));
    p.watchBoxFill = byMode(withOpacity(0xFFFFFFFF, 0.06), withOpacity(0xFF000000, 0.06));
    p.cameraHolder = byMode(withOpacity(0xFFFFFFFF, 0.08), withOpacity(0xFF000000, 0.12));
    p.strongOutline = byMode(withOpacity(0xFFFFFFFF, 0.3), withOpacity(0xFF000000, 0.25));
    // Black in both modes, unlike the washes above that turn white on dark: the well has to darken
    // what lies under it.
    p.previewWell = byMode(withOpacity(0xFF000000, 0.35), withOpacity(0xFF000000, 0.04));
    p.previewText = byMode(withOpacity(0xFFFFFFFF, 0.92), withOpacity(0xFF000000, 0.87));
    p.statPill = byMode(withOpacity(0xFF000000, 0.35), withOpacity(0xFF000000, 0.06));
    // Opaque on dark but a wash on light, so a blend between the modes also moves its alpha, from
    // 1 to 0.06 or back.
    p.quoteFill = byMode(argb(0xFF1F1F23), withOpacity(0xFF000000, 0.06));
    // The last two roles derive from p.text, so they must come after it is set.
    p.fieldFill = withOpacity(p.text.rgba(), 0.06);
    p.fieldBorder = withOpacity(p.text.rgba(), 0.18);
    return p;
}

ThemePalette ThemePalette::blend(const ThemePalette &from, const ThemePalette &to, qreal progress)
{
    // An easing curve that overshoots would otherwise push colour channels out of range.
    const qreal t = std::clamp(progress, 0.0, 1.0);
    if (t == 1.0)
        return to;
    // Starting from `to` brings its `dark` flag along. A colour role missing from colourRoles
    // would also keep the target's value and jump there on the first frame instead of fading.
    ThemePalette p = to;
    for (QColor ThemePalette::*role : colourRoles)
        p.*role = mix(from.*role, to.*role, t);
    return p;
}

AppTheme::AppTheme(ThemeState *themeState, QObject *parent)
    : QObject(parent)
    , m_state(themeState)
{
    m_transition.setStartValue(0.0);
    m_transition.setEndValue(1.0);
    m_transition.setEasingCurve(QEasingCurve::InOutQuad);
    connect(&m_transition, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { apply(ThemePalette::blend(m_from, m_target, value.toReal())); });
    // The blend ends on the mode's own colours to the bit.
    connect(&m_transition, &QAbstractAnimation::finished, this, [this] { apply(m_target); });
    if (m_state)
        connect(m_state, &ThemeState::changed, this, &AppTheme::follow);
    // The first palette comes at once.
    const bool dark = m_state ? m_state->isDark() : true;
    // Set directly, without apply(): nothing can be connected to changed() during construction.
    // All three palettes start equal, so the first follow() for the same mode is no flip.
    m_palette = m_target = m_from = ThemePalette::forMode(dark);
}

int AppTheme::transitionMs()
{
    return transitionDuration;
}

void AppTheme::setTransitionMs(int ms)
{
    transitionDuration = std::max(0, ms);
}

AppTheme *AppTheme::create(QQmlEngine *engine, QJSEngine *)
{
    // Stateless over ThemeState: each engine gets its own, owned by the engine.
    return new AppTheme(Providers::get<ThemeState>(), engine);
}

void AppTheme::follow()
{
    const bool dark = m_state ? m_state->isDark() : true;
    const ThemePalette target = ThemePalette::forMode(dark);
    // Compared with the target, not with m_palette, which during a blend matches neither mode.
    const bool flips = target != m_target;
    m_target = target;
    // The desktop setting is asked last, so with a duration of 0 this line never creates the
    // reader or touches the session bus.
    if (flips && transitionDuration > 0 && !DesktopAnimations::instance().disabled()) {
        // From what shows now, a blend half done included.
        m_transition.stop();
        // Must be set before start(), as the ticks read m_from. Flipping back halfway thus runs
        // from the mixed colours to the old mode over a full duration, with no jump.
        m_from = m_palette;
        m_transition.setDuration(transitionDuration);
        m_transition.start();
        // The mode is the new one at once; its colours follow.
        apply(ThemePalette::blend(m_from, m_target, 0));
        return;
    }
    // An immediate change must end a running blend, or its next tick would paint over the new
    // palette.
    if (flips)
        m_transition.stop();
    else if (m_transition.state() != QAbstractAnimation::Stopped)
        return; // the blend goes on to the same palette
    // ThemeState announces even when nothing changed; so does the theme, so that a "system" mode
    // whose desktop palette flipped is never missed.
    apply(m_target);
}

void AppTheme::apply(const ThemePalette &palette)
{
    // Stored before the signal, since QML bindings read the getters as soon as changed() arrives.
    // One signal serves all roles, so each tick of a blend refreshes every bound colour.
    m_palette = palette;
    Q_EMIT changed();
}

QColor AppTheme::tabIndicator()
{
    return withOpacity(brandRgb, 0.2);
}

QString AppTheme::fontFamily()
{
    return zelvane::AppFonts::family();
}

QStringList AppTheme::fontFallbacks()
{
    return zelvane::AppFonts::fallbacks();
}

QString AppTheme::iconFamily()
{
    return zelvane::AppFonts::iconFamily();
}

QString AppTheme::brandIconFamily()
{
    return zelvane::AppFonts::brandIconFamily();
}

QFont AppTheme::textFont(qreal pixelSize, int weight)
{
    QFont font;
    // Families are tried in order, so the fallbacks serve only characters the app's own family
    // lacks.
    font.setFamilies(QStringList{fontFamily()} + fontFallbacks());
    // Zero or less leaves the default font's size. Pixel sizes are whole numbers in QFont, so 14.4
    // becomes 14.
    if (pixelSize > 0)
        font.setPixelSize(qRound(pixelSize));
    // Qt 6 weights use the same scale as CSS, so the cast needs no table: 600 is DemiBold.
    if (weight > 0)
        font.setWeight(QFont::Weight(weight));
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    font.setWordSpacing(0);
    return font;
}

QFont AppTheme::headlineFont()
{
    return textFont(headlineSize, QFont::Bold);
}

QFont AppTheme::titleFont()
{
    return textFont(titleSize, QFont::DemiBold);
}

QFont AppTheme::bodyFont()
{
    return textFont(bodySize);
}

QFont AppTheme::smallBodyFont()
{
    return textFont(smallBodySize);
}

QFont AppTheme::appBarTitleFont()
{
    // A default-built ThemeMetrics holds the same numbers QML reads through `metrics`, so the font
    // and the controls can't drift apart. Here that is 20 pixels, weight 700.
    const ThemeMetrics m;
    QFont font = textFont(m.appBarTitleSize, m.appBarTitleWeight);
    // Has to follow textFont(), which sets the letter spacing to 0.
    font.setLetterSpacing(QFont::AbsoluteSpacing, m.appBarTitleLetterSpacing);
    return font;
}

QFont AppTheme::buttonLabelFont()
{
    const ThemeMetrics m;
    QFont font = textFont(m.buttonLabelSize, m.buttonLabelWeight);
    font.setLetterSpacing(QFont::AbsoluteSpacing, m.buttonLabelLetterSpacing);
    return font;
}
