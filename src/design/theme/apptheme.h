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
    Q_PROPERTY(QColor fieldFill MEMBER fieldFill CONSTANT)
    Q_PROPERTY(QColor fieldBorder MEMBER fieldBorder CONSTANT)
    Q_PROPERTY(QColor dialogSurface MEMBER dialogSurface CONSTANT)
    Q_PROPERTY(QColor sheetSurface MEMBER sheetSurface CONSTANT)
    Q_PROPERTY(QColor sheetFieldFill MEMBER sheetFieldFill CONSTANT)
    Q_PROPERTY(QColor snackBar MEMBER snackBar CONSTANT)
    Q_PROPERTY(QColor snackBarText MEMBER snackBarText CONSTANT)
    Q_PROPERTY(QColor bubbleFill MEMBER bubbleFill CONSTANT)
    Q_PROPERTY(QColor bannerTop MEMBER bannerTop CONSTANT)
    Q_PROPERTY(QColor bannerBottom MEMBER bannerBottom CONSTANT)
    Q_PROPERTY(QColor menuHighlight MEMBER menuHighlight CONSTANT)
    Q_PROPERTY(QColor pictureHolder MEMBER pictureHolder CONSTANT)
    Q_PROPERTY(QColor opaqueCard MEMBER opaqueCard CONSTANT)
    Q_PROPERTY(QColor signInTop MEMBER signInTop CONSTANT)
    Q_PROPERTY(QColor signInMiddle MEMBER signInMiddle CONSTANT)
    Q_PROPERTY(QColor signInBottom MEMBER signInBottom CONSTANT)
    Q_PROPERTY(QColor focusedLabel MEMBER focusedLabel CONSTANT)
    Q_PROPERTY(QColor emptySwatch MEMBER emptySwatch CONSTANT)
    Q_PROPERTY(QColor faintFill MEMBER faintFill CONSTANT)
    Q_PROPERTY(QColor faintBorder MEMBER faintBorder CONSTANT)
    Q_PROPERTY(QColor chipFill MEMBER chipFill CONSTANT)
    Q_PROPERTY(QColor chipBorder MEMBER chipBorder CONSTANT)
    Q_PROPERTY(QColor trayFill MEMBER trayFill CONSTANT)
    Q_PROPERTY(QColor addressFill MEMBER addressFill CONSTANT)
    Q_PROPERTY(QColor watchBoxFill MEMBER watchBoxFill CONSTANT)
    Q_PROPERTY(QColor cameraHolder MEMBER cameraHolder CONSTANT)
    Q_PROPERTY(QColor strongOutline MEMBER strongOutline CONSTANT)
    Q_PROPERTY(QColor previewWell MEMBER previewWell CONSTANT)
    Q_PROPERTY(QColor previewText MEMBER previewText CONSTANT)
    Q_PROPERTY(QColor statPill MEMBER statPill CONSTANT)
    Q_PROPERTY(QColor quoteFill MEMBER quoteFill CONSTANT)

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
    // A text field's fill and border on glass or a page: faint washes of the text colour.
    QColor fieldFill;
    QColor fieldBorder;
    // The opaque card of a small dialog (the pickers, a confirmation).
    QColor dialogSurface;
    // A sheet rising from the bottom (the creator's forms, the clip composer), and the fill of its fields.
    QColor sheetSurface;
    QColor sheetFieldFill;
    // The snack bar at the top of a page (the surface inverted) and its text.
    QColor snackBar;
    QColor snackBarText;
    // A support conversation's bubble from the other side.
    QColor bubbleFill;
    // The gradient of a profile without a cover picture, top to bottom.
    QColor bannerTop;
    QColor bannerBottom;
    // The row under the pointer in a combo box's list.
    QColor menuHighlight;
    // Where a category's picture will be, until it has come.
    QColor pictureHolder;
    // A card nothing of the page shows through (the cheer sheet).
    QColor opaqueCard;
    // The sign-in page's background, top to bottom.
    QColor signInTop;
    QColor signInMiddle;
    QColor signInBottom;
    // A field's floating label while it has the keys.
    QColor focusedLabel;
    // The chat colour swatch that stands for none.
    QColor emptySwatch;
    // A faint wash of white on the dark theme and of black on the light one: a search or sign-in
    // field, a hovered step; and its border.
    QColor faintFill;
    QColor faintBorder;
    // A recent search's chip: its fill and border.
    QColor chipFill;
    QColor chipBorder;
    // The tray an emoji pack's grid lies on.
    QColor trayFill;
    // The box of an address to copy.
    QColor addressFill;
    // The wheel's watch-time box: light enough in the dark theme for its bar's black track to show.
    QColor watchBoxFill;
    // The preview's place without a camera (black at 12 % reads as nothing on the dark theme).
    QColor cameraHolder;
    // The outline of a secondary round button on the sign-in page.
    QColor strongOutline;
    // The chat settings' preview: its well and its sample text without a colour of the user's.
    QColor previewWell;
    QColor previewText;
    // A channel profile's stat pill over its cover.
    QColor statPill;
    // The line a chat message answers, quoted above it.
    QColor quoteFill;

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

// The app's theme for QML: the colour roles of the mode in force (following ThemeState), the colours
// both modes share, the fonts and the control sizes. `dark` and `light` give either mode's roles whatever is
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
    Q_PROPERTY(QColor fieldFill READ fieldFill NOTIFY changed)
    Q_PROPERTY(QColor fieldBorder READ fieldBorder NOTIFY changed)
    Q_PROPERTY(QColor dialogSurface READ dialogSurface NOTIFY changed)
    Q_PROPERTY(QColor sheetSurface READ sheetSurface NOTIFY changed)
    Q_PROPERTY(QColor sheetFieldFill READ sheetFieldFill NOTIFY changed)
    Q_PROPERTY(QColor snackBar READ snackBar NOTIFY changed)
    Q_PROPERTY(QColor snackBarText READ snackBarText NOTIFY changed)
    Q_PROPERTY(QColor bubbleFill READ bubbleFill NOTIFY changed)
    Q_PROPERTY(QColor bannerTop READ bannerTop NOTIFY changed)
    Q_PROPERTY(QColor bannerBottom READ bannerBottom NOTIFY changed)
    Q_PROPERTY(QColor menuHighlight READ menuHighlight NOTIFY changed)
    Q_PROPERTY(QColor pictureHolder READ pictureHolder NOTIFY changed)
    Q_PROPERTY(QColor opaqueCard READ opaqueCard NOTIFY changed)
    Q_PROPERTY(QColor signInTop READ signInTop NOTIFY changed)
    Q_PROPERTY(QColor signInMiddle READ signInMiddle NOTIFY changed)
    Q_PROPERTY(QColor signInBottom READ signInBottom NOTIFY changed)
    Q_PROPERTY(QColor focusedLabel READ focusedLabel NOTIFY changed)
    Q_PROPERTY(QColor emptySwatch READ emptySwatch NOTIFY changed)
    Q_PROPERTY(QColor faintFill READ faintFill NOTIFY changed)
    Q_PROPERTY(QColor faintBorder READ faintBorder NOTIFY changed)
    Q_PROPERTY(QColor chipFill READ chipFill NOTIFY changed)
    Q_PROPERTY(QColor chipBorder READ chipBorder NOTIFY changed)
    Q_PROPERTY(QColor trayFill READ trayFill NOTIFY changed)
    Q_PROPERTY(QColor addressFill READ addressFill NOTIFY changed)
    Q_PROPERTY(QColor watchBoxFill READ watchBoxFill NOTIFY changed)
    Q_PROPERTY(QColor cameraHolder READ cameraHolder NOTIFY changed)
    Q_PROPERTY(QColor strongOutline READ strongOutline NOTIFY changed)
    Q_PROPERTY(QColor previewWell READ previewWell NOTIFY changed)
    Q_PROPERTY(QColor previewText READ previewText NOTIFY changed)
    Q_PROPERTY(QColor statPill READ statPill NOTIFY changed)
    Q_PROPERTY(QColor quoteFill READ quoteFill NOTIFY changed)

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
    // The red of what is live (badges, rings, the live button).
    Q_PROPERTY(QColor live READ live CONSTANT)
    // Errors and what can't be undone; the softer red reads on the dark sign-in pages and marks admins.
    Q_PROPERTY(QColor danger READ danger CONSTANT)
    Q_PROPERTY(QColor dangerSoft READ dangerSoft CONSTANT)
    // Zelo (the site's coin) and what it buys, the streamer's badge; the wheel's and the chat badges' gold.
    Q_PROPERTY(QColor amber READ amber CONSTANT)
    Q_PROPERTY(QColor gold READ gold CONSTANT)
    // What went well: up to date; a bonus, a perk included.
    Q_PROPERTY(QColor success READ success CONSTANT)
    Q_PROPERTY(QColor positive READ positive CONSTANT)
    // The grey of washes, tracks and borders that read on both modes, taken at an opacity.
    Q_PROPERTY(QColor neutral READ neutral CONSTANT)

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
    QColor fieldFill() const { return m_palette.fieldFill; }
    QColor fieldBorder() const { return m_palette.fieldBorder; }
    QColor dialogSurface() const { return m_palette.dialogSurface; }
    QColor sheetSurface() const { return m_palette.sheetSurface; }
    QColor sheetFieldFill() const { return m_palette.sheetFieldFill; }
    QColor snackBar() const { return m_palette.snackBar; }
    QColor snackBarText() const { return m_palette.snackBarText; }
    QColor bubbleFill() const { return m_palette.bubbleFill; }
    QColor bannerTop() const { return m_palette.bannerTop; }
    QColor bannerBottom() const { return m_palette.bannerBottom; }
    QColor menuHighlight() const { return m_palette.menuHighlight; }
    QColor pictureHolder() const { return m_palette.pictureHolder; }
    QColor opaqueCard() const { return m_palette.opaqueCard; }
    QColor signInTop() const { return m_palette.signInTop; }
    QColor signInMiddle() const { return m_palette.signInMiddle; }
    QColor signInBottom() const { return m_palette.signInBottom; }
    QColor focusedLabel() const { return m_palette.focusedLabel; }
    QColor emptySwatch() const { return m_palette.emptySwatch; }
    QColor faintFill() const { return m_palette.faintFill; }
    QColor faintBorder() const { return m_palette.faintBorder; }
    QColor chipFill() const { return m_palette.chipFill; }
    QColor chipBorder() const { return m_palette.chipBorder; }
    QColor trayFill() const { return m_palette.trayFill; }
    QColor addressFill() const { return m_palette.addressFill; }
    QColor watchBoxFill() const { return m_palette.watchBoxFill; }
    QColor cameraHolder() const { return m_palette.cameraHolder; }
    QColor strongOutline() const { return m_palette.strongOutline; }
    QColor previewWell() const { return m_palette.previewWell; }
    QColor previewText() const { return m_palette.previewText; }
    QColor statPill() const { return m_palette.statPill; }
    QColor quoteFill() const { return m_palette.quoteFill; }

    static QColor primary() { return QColor::fromRgba(brandRgb); }
    static QColor onPrimary() { return QColor(Qt::white); }
    static QColor tabIndicator();
    static QColor live() { return QColor::fromRgba(0xFFE91916); }
    static QColor danger() { return QColor::fromRgba(0xFFEF4444); }
    static QColor dangerSoft() { return QColor::fromRgba(0xFFFF6B6B); }
    static QColor amber() { return QColor::fromRgba(0xFFFFB020); }
    static QColor gold() { return QColor::fromRgba(0xFFFBBF24); }
    static QColor success() { return QColor::fromRgba(0xFF22C55E); }
    static QColor positive() { return QColor::fromRgba(0xFF34D399); }
    static QColor neutral() { return QColor::fromRgbF(0.5f, 0.5f, 0.55f); }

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
