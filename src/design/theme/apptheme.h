#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QStringList>
#include <QVariantAnimation>

class ThemeState;

// One mode's colour roles. The rest of a theme (sizes, weights, brand colours) is the same in both modes.
struct ThemePalette
{
    Q_GADGET
    QML_VALUE_TYPE(themePalette)
    Q_PROPERTY(bool dark MEMBER dark CONSTANT)
    Q_PROPERTY(QColor background MEMBER background CONSTANT)
    Q_PROPERTY(QColor surface MEMBER surface CONSTANT)
    Q_PROPERTY(QColor text MEMBER text CONSTANT)
    Q_PROPERTY(QColor muted MEMBER muted CONSTANT)
    Q_PROPERTY(QColor divider MEMBER divider CONSTANT)
    Q_PROPERTY(QColor inputFill MEMBER inputFill CONSTANT)
    Q_PROPERTY(QColor accent MEMBER accent CONSTANT)
    Q_PROPERTY(QColor outlinedButtonBorder MEMBER outlinedButtonBorder CONSTANT)

public:
    bool dark = true;
    QColor background;
    QColor surface;
    QColor text;
    QColor muted;
    QColor divider;
    QColor inputFill;
    QColor accent;
    QColor outlinedButtonBorder;

    static ThemePalette forMode(bool dark);
    // Each colour `progress` (0 to 1) of the way from `from` to `to`; the mode is `to`'s.
    static ThemePalette blend(const ThemePalette &from, const ThemePalette &to, qreal progress);
    bool operator==(const ThemePalette &) const = default;
};

// Sizes of the themed controls, the same in both modes.
struct ThemeMetrics
{
    Q_GADGET
    QML_VALUE_TYPE(themeMetrics)
    // app bar
    Q_PROPERTY(qreal appBarTitleSize MEMBER appBarTitleSize CONSTANT)
    Q_PROPERTY(int appBarTitleWeight MEMBER appBarTitleWeight CONSTANT)
    Q_PROPERTY(qreal appBarTitleLetterSpacing MEMBER appBarTitleLetterSpacing CONSTANT)
    // cards and inputs
    Q_PROPERTY(qreal cardRadius MEMBER cardRadius CONSTANT)
    Q_PROPERTY(qreal cardBorderWidth MEMBER cardBorderWidth CONSTANT)
    Q_PROPERTY(qreal inputRadius MEMBER inputRadius CONSTANT)
    Q_PROPERTY(qreal inputBorderWidth MEMBER inputBorderWidth CONSTANT)
    Q_PROPERTY(qreal inputFocusedBorderWidth MEMBER inputFocusedBorderWidth CONSTANT)
    // filled and outlined buttons (text buttons share their label style)
    Q_PROPERTY(qreal buttonMinWidth MEMBER buttonMinWidth CONSTANT)
    Q_PROPERTY(qreal buttonMinHeight MEMBER buttonMinHeight CONSTANT)
    Q_PROPERTY(qreal buttonHorizontalPadding MEMBER buttonHorizontalPadding CONSTANT)
    Q_PROPERTY(qreal buttonVerticalPadding MEMBER buttonVerticalPadding CONSTANT)
    Q_PROPERTY(qreal buttonLabelSize MEMBER buttonLabelSize CONSTANT)
    Q_PROPERTY(int buttonLabelWeight MEMBER buttonLabelWeight CONSTANT)
    Q_PROPERTY(qreal buttonLabelLetterSpacing MEMBER buttonLabelLetterSpacing CONSTANT)
    Q_PROPERTY(qreal outlinedButtonBorderWidth MEMBER outlinedButtonBorderWidth CONSTANT)
    Q_PROPERTY(qreal textButtonMinWidth MEMBER textButtonMinWidth CONSTANT)
    Q_PROPERTY(qreal textButtonMinHeight MEMBER textButtonMinHeight CONSTANT)
    Q_PROPERTY(qreal textButtonHorizontalPadding MEMBER textButtonHorizontalPadding CONSTANT)
    Q_PROPERTY(qreal textButtonVerticalPadding MEMBER textButtonVerticalPadding CONSTANT)
    Q_PROPERTY(qreal iconButtonMinSize MEMBER iconButtonMinSize CONSTANT)
    // bottom tab bar
    Q_PROPERTY(qreal tabBarHeight MEMBER tabBarHeight CONSTANT)
    Q_PROPERTY(qreal tabLabelSize MEMBER tabLabelSize CONSTANT)
    Q_PROPERTY(qreal tabLabelLineHeight MEMBER tabLabelLineHeight CONSTANT)
    Q_PROPERTY(int tabLabelSelectedWeight MEMBER tabLabelSelectedWeight CONSTANT)
    Q_PROPERTY(int tabLabelWeight MEMBER tabLabelWeight CONSTANT)
    Q_PROPERTY(qreal tabIconSize MEMBER tabIconSize CONSTANT)

public:
    qreal appBarTitleSize = 20;
    int appBarTitleWeight = 700;
    qreal appBarTitleLetterSpacing = -0.3;
    qreal cardRadius = 12;
    qreal cardBorderWidth = 1;
    qreal inputRadius = 10;
    qreal inputBorderWidth = 1;
    qreal inputFocusedBorderWidth = 1.5;
    qreal buttonMinWidth = 64;
    qreal buttonMinHeight = 50;
    qreal buttonHorizontalPadding = 20;
    qreal buttonVerticalPadding = 14;
    qreal buttonLabelSize = 17;
    int buttonLabelWeight = 600;
    qreal buttonLabelLetterSpacing = -0.2;
    qreal outlinedButtonBorderWidth = 1;
    qreal textButtonMinWidth = 48;
    qreal textButtonMinHeight = 44;
    qreal textButtonHorizontalPadding = 12;
    qreal textButtonVerticalPadding = 8;
    qreal iconButtonMinSize = 44;
    qreal tabBarHeight = 64;
    qreal tabLabelSize = 11;
    qreal tabLabelLineHeight = 1.1;
    int tabLabelSelectedWeight = 700;
    int tabLabelWeight = 500;
    qreal tabIconSize = 22;
};

// The app's theme for QML: the colour roles of the mode in force (following ThemeState), the brand
// colours, the fonts and the control sizes. `dark` and `light` give either mode's roles whatever is
// chosen, e.g. for a preview.
class AppTheme : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(ThemePalette dark READ dark CONSTANT)
    Q_PROPERTY(ThemePalette light READ light CONSTANT)
    Q_PROPERTY(ThemePalette palette READ palette NOTIFY changed)
    Q_PROPERTY(bool isDark READ isDark NOTIFY changed)

    Q_PROPERTY(QColor background READ background NOTIFY changed)
    Q_PROPERTY(QColor surface READ surface NOTIFY changed)
    Q_PROPERTY(QColor text READ text NOTIFY changed)
    Q_PROPERTY(QColor muted READ muted NOTIFY changed)
    Q_PROPERTY(QColor divider READ divider NOTIFY changed)
    Q_PROPERTY(QColor inputFill READ inputFill NOTIFY changed)
    Q_PROPERTY(QColor accent READ accent NOTIFY changed)
    Q_PROPERTY(QColor outlinedButtonBorder READ outlinedButtonBorder NOTIFY changed)

    // Colour scheme roles pinned over the generated scheme.
    Q_PROPERTY(QColor primary READ primary CONSTANT)
    Q_PROPERTY(QColor onPrimary READ onPrimary CONSTANT)
    Q_PROPERTY(QColor onSurface READ text NOTIFY changed)
    // Colours common to both modes.
    Q_PROPERTY(QColor brand READ primary CONSTANT)
    Q_PROPERTY(QColor filledButton READ primary CONSTANT)
    Q_PROPERTY(QColor filledButtonText READ onPrimary CONSTANT)
    Q_PROPERTY(QColor focusedOutline READ primary CONSTANT)
    Q_PROPERTY(QColor tabIndicator READ tabIndicator CONSTANT)

    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)
    Q_PROPERTY(QStringList fontFallbacks READ fontFallbacks CONSTANT)
    Q_PROPERTY(QString iconFamily READ iconFamily CONSTANT)
    Q_PROPERTY(int iconWeight READ iconWeight CONSTANT)
    Q_PROPERTY(QString brandIconFamily READ brandIconFamily CONSTANT)

    Q_PROPERTY(ThemeMetrics metrics READ metrics CONSTANT)

    // Text roles: a font each and its colour.
    Q_PROPERTY(QFont headlineFont READ headlineFont CONSTANT)
    Q_PROPERTY(QFont titleFont READ titleFont CONSTANT)
    Q_PROPERTY(QFont bodyFont READ bodyFont CONSTANT)
    Q_PROPERTY(QFont smallBodyFont READ smallBodyFont CONSTANT)
    Q_PROPERTY(QFont appBarTitleFont READ appBarTitleFont CONSTANT)
    Q_PROPERTY(QFont buttonLabelFont READ buttonLabelFont CONSTANT)
    Q_PROPERTY(QColor headlineColor READ text NOTIFY changed)
    Q_PROPERTY(QColor titleColor READ text NOTIFY changed)
    Q_PROPERTY(QColor bodyColor READ text NOTIFY changed)
    Q_PROPERTY(QColor smallBodyColor READ muted NOTIFY changed)

public:
    // Follows `themeState`; without one the app's start mode (dark) holds.
    // Not default-constructible: QML must make it through create(), which hands it the root's ThemeState.
    AppTheme(ThemeState *themeState, QObject *parent);
    static AppTheme *create(QQmlEngine *engine, QJSEngine *);

    static ThemePalette darkPalette() { return ThemePalette::forMode(true); }
    static ThemePalette lightPalette() { return ThemePalette::forMode(false); }
    static constexpr QRgb brandRgb = 0xFF1E56F5;

    ThemePalette dark() const { return darkPalette(); }
    ThemePalette light() const { return lightPalette(); }
    ThemePalette palette() const { return m_palette; }
    bool isDark() const { return m_palette.dark; }

    QColor background() const { return m_palette.background; }
    QColor surface() const { return m_palette.surface; }
    QColor text() const { return m_palette.text; }
    QColor muted() const { return m_palette.muted; }
    QColor divider() const { return m_palette.divider; }
    QColor inputFill() const { return m_palette.inputFill; }
    QColor accent() const { return m_palette.accent; }
    QColor outlinedButtonBorder() const { return m_palette.outlinedButtonBorder; }

    static QColor primary() { return QColor::fromRgba(brandRgb); }
    static QColor onPrimary() { return QColor(Qt::white); }
    static QColor tabIndicator();

    static QString fontFamily();
    static QStringList fontFallbacks();
    static QString iconFamily();
    static int iconWeight() { return 900; }
    static QString brandIconFamily();

    static ThemeMetrics metrics() { return {}; }

    // The base text style: the app's family, letter and word spacing 0; a size (pixels) and a weight
    // (CSS-like, 100..900) when given.
    Q_INVOKABLE static QFont textFont(qreal pixelSize = -1, int weight = -1);
    static QFont headlineFont();
    static QFont titleFont();
    static QFont bodyFont();
    static QFont smallBodyFont();
    static QFont appBarTitleFont();
    static QFont buttonLabelFont();

    // How long a change of mode takes to blend the colours over; 0 (what the theme starts with)
    // changes them at once. The program sets it for its window; the desktop's "no animations" wins.
    static int transitionMs();
    static void setTransitionMs(int ms);
    // The blend in progress, if any (for a test to drive by hand).
    QVariantAnimation *transition() { return &m_transition; }

Q_SIGNALS:
    void changed();

private:
    void follow();
    void apply(const ThemePalette &palette);

    QPointer<ThemeState> m_state;
    ThemePalette m_palette = ThemePalette::forMode(true);
    // Where the blend goes; the palette shown once it ends.
    ThemePalette m_target = m_palette;
    ThemePalette m_from = m_palette;
    QVariantAnimation m_transition;
};
