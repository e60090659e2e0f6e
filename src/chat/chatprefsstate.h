#pragma once

#include "core/registry/providers.h"
#include "core/settings/preferencekeys.h"

#include <QColor>
#include <QObject>
#include <QQmlEngine>
#include <QVariantList>
#include <optional>

// How the viewer likes chat drawn, for the whole app: text size, text colour, message times and the
// inline moderation buttons. Kept in the preferences; every change shows at once, then is written.
class ChatPrefsState : public QObject, public ProvidedSingleton<ChatPrefsState>
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(double fontSize READ fontSize NOTIFY changed)
    // The size as the dialog shows it, a whole number.
    Q_PROPERTY(QString fontSizeLabel READ fontSizeLabel NOTIFY changed)
    // An invalid colour while none is chosen (the theme's own text colour then).
    Q_PROPERTY(QColor fontColor READ fontColorOrInvalid NOTIFY changed)
    Q_PROPERTY(bool hasFontColor READ hasFontColor NOTIFY changed)
    Q_PROPERTY(bool showTimestamps READ showTimestamps NOTIFY changed)
    Q_PROPERTY(bool showModButtons READ showModButtons NOTIFY changed)
    // The dialog's swatches in order: the first (invalid) is "no colour".
    Q_PROPERTY(QVariantList swatches READ swatches CONSTANT)
    // The place in `swatches` of the chosen colour (0 while none is chosen), -1 when it is none of them.
    Q_PROPERTY(int selectedSwatch READ selectedSwatch NOTIFY changed)

public:
    static constexpr double defaultFontSize = PreferenceKeys::chatFontSize.fallback;
    static constexpr double minFontSize = 11;
    static constexpr double maxFontSize = 20;

    // On the app's preferences store unless another is given (tests).
    explicit ChatPrefsState(QObject *parent, Preferences *store = nullptr);

    double fontSize() const { return m_fontSize; }
    QString fontSizeLabel() const { return QString::number(qRound(m_fontSize)); }
    std::optional<quint32> fontColorValue() const { return m_fontColor; }
    std::optional<QColor> fontColor() const;
    bool hasFontColor() const { return m_fontColor.has_value(); }
    bool showTimestamps() const { return m_showTimestamps; }
    bool showModButtons() const { return m_showModButtons; }

    // Reads the four keys (the size clamped to 11..20) and tells the views, whatever was found.
    Q_INVOKABLE void load();
    // Each answers whether the change reached the disk; the value changes either way.
    Q_INVOKABLE bool setFontSize(double size);
    // An invalid colour clears the choice.
    Q_INVOKABLE bool setFontColor(const QColor &color);
    Q_INVOKABLE bool setShowTimestamps(bool on);
    Q_INVOKABLE bool setShowModButtons(bool on);

    // The swatch test: whether `color` (invalid: none) is the one chosen.
    Q_INVOKABLE bool isSelected(const QColor &color) const;
    int selectedSwatch() const;
    // A colour as the store keeps it: 0xAARRGGBB, each channel its 0..1 value × 255, rounded.
    static quint32 argbOf(const QColor &color);

    static QVariantList swatches();

Q_SIGNALS:
    void changed();

private:
    QColor fontColorOrInvalid() const { return fontColor().value_or(QColor()); }
    Preferences &store() const;

    Preferences *m_store;
    double m_fontSize = defaultFontSize;
    std::optional<quint32> m_fontColor;
    bool m_showTimestamps = PreferenceKeys::chatShowTime.fallback;
    bool m_showModButtons = PreferenceKeys::chatShowModButtons.fallback;
};
