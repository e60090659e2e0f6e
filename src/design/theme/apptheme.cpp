#include "apptheme.h"

#include "core/registry/providers.h"
#include "appfonts.h"
#include "core/settings/themestate.h"

namespace {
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
} // namespace

ThemePalette ThemePalette::forMode(bool dark)
{
    ThemePalette p;
    p.dark = dark;
    if (dark) {
        p.background = QColor::fromRgba(0xFF0E0E10);
        p.surface = QColor::fromRgba(0xFF18181B);
        p.text = QColor::fromRgba(0xFFEFEFF1);
        p.muted = QColor::fromRgba(0xFFADADB8);
        p.divider = QColor::fromRgba(0xFF2A2A2E);
        p.inputFill = QColor::fromRgba(0xFF1F1F23);
        p.accent = QColor::fromRgba(0xFF5280FF);
        p.outlinedButtonBorder = withOpacity(0xFF5280FF, 0.45);
    } else {
        p.background = QColor::fromRgba(0xFFF4F6FB);
        p.surface = QColor::fromRgba(0xFFFFFFFF);
        p.text = QColor::fromRgba(0xFF12141A);
        p.muted = QColor::fromRgba(0xFF5C6370);
        p.divider = QColor::fromRgba(0xFFD8DEE9);
        p.inputFill = QColor::fromRgba(0xFFEEF1F8);
        p.accent = QColor::fromRgba(0xFF1E56F5);
        p.outlinedButtonBorder = withOpacity(0xFF1E56F5, 0.35);
    }
    return p;
}

AppTheme::AppTheme(ThemeState *themeState, QObject *parent)
    : QObject(parent)
    , m_state(themeState)
{
    if (m_state)
        connect(m_state, &ThemeState::changed, this, &AppTheme::follow);
    follow();
}

AppTheme *AppTheme::create(QQmlEngine *engine, QJSEngine *)
{
    // Stateless over ThemeState: each engine gets its own, owned by the engine.
    return new AppTheme(Providers::get<ThemeState>(), engine);
}

void AppTheme::follow()
{
    const bool dark = m_state ? m_state->isDark() : true;
    // ThemeState announces even when nothing changed; so does the theme, so that a "system" mode
    // whose desktop palette flipped is never missed.
    m_palette = ThemePalette::forMode(dark);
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
    font.setFamilies(QStringList{fontFamily()} + fontFallbacks());
    if (pixelSize > 0)
        font.setPixelSize(qRound(pixelSize));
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
    const ThemeMetrics m;
    QFont font = textFont(m.appBarTitleSize, m.appBarTitleWeight);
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
