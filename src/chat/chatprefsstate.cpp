/*
 * Keeps the viewer's chat drawing choices in memory and mirrors them to the preferences. Loading
 * replaces all four values, then signals once. A setter updates its field, signals, and only then
 * writes, so a failed write leaves the new value showing. Colours are held and compared as 32-bit
 * ARGB numbers, with an empty optional for no choice.
 */
#include "chatprefsstate.h"

#include "core/app/appcontext.h"

#include <algorithm>
#include <cmath>

namespace {
double clampSize(double size)
{
    // NaN compares false with both bounds, so std::clamp would hand it back unchanged.
    if (std::isnan(size))
        return ChatPrefsState::defaultFontSize;
    return std::clamp(size, ChatPrefsState::minFontSize, ChatPrefsState::maxFontSize);
}
} // namespace

ChatPrefsState::ChatPrefsState(QObject *parent, Preferences *store)
    : QObject(parent)
    , m_store(store)
{
}

Preferences &ChatPrefsState::store() const
{
    // Looked up at each use, so constructing the object does not touch the app.
    return m_store ? *m_store : zvApp().preferences();
}

std::optional<QColor> ChatPrefsState::fontColor() const
{
    if (!m_fontColor)
        return std::nullopt;
    return QColor::fromRgba(QRgb(*m_fontColor));
}

void ChatPrefsState::load()
{
    Preferences &s = store();
    // A size stored as a whole number is still a size.
    if (const std::optional<qint64> whole = s.getInt(PreferenceKeys::chatFontSize.key()))
        m_fontSize = clampSize(double(*whole));
    else
        m_fontSize = clampSize(s.get(PreferenceKeys::chatFontSize));
    const std::optional<qint64> colour = s.get(PreferenceKeys::chatFontColor);
    // Only the low 32 bits count; a missing key clears an earlier choice.
    m_fontColor = colour ? std::optional<quint32>(quint32(*colour & 0xFFFFFFFFll)) : std::nullopt;
    m_showTimestamps = s.get(PreferenceKeys::chatShowTime);
    m_showModButtons = s.get(PreferenceKeys::chatShowModButtons);
    Q_EMIT changed();
}

bool ChatPrefsState::setFontSize(double size)
{
    // Clamped before it is kept: 25 is held and written as 20.
    m_fontSize = clampSize(size);
    Q_EMIT changed();
    return store().set(PreferenceKeys::chatFontSize, m_fontSize);
}

bool ChatPrefsState::setFontColor(const QColor &color)
{
    if (!color.isValid()) {
        m_fontColor.reset();
        Q_EMIT changed();
        return store().remove(PreferenceKeys::chatFontColor);
    }
    m_fontColor = argbOf(color);
    Q_EMIT changed();
    // Widened from unsigned, so opaque colours (0xFF000000 and up) stay positive.
    return store().set(PreferenceKeys::chatFontColor, qint64(*m_fontColor));
}

bool ChatPrefsState::setShowTimestamps(bool on)
{
    m_showTimestamps = on;
    Q_EMIT changed();
    return store().set(PreferenceKeys::chatShowTime, on);
}

bool ChatPrefsState::setShowModButtons(bool on)
{
    m_showModButtons = on;
    Q_EMIT changed();
    return store().set(PreferenceKeys::chatShowModButtons, on);
}

quint32 ChatPrefsState::argbOf(const QColor &color)
{
    // Extended-range colours can leave 0..1, hence the clamp; 0.5 gives 127.5, rounded to 128
    // (0x80).
    const auto channel = [](float v) { return quint32(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return channel(color.alphaF()) << 24 | channel(color.redF()) << 16 | channel(color.greenF()) << 8
        | channel(color.blueF());
}

bool ChatPrefsState::isSelected(const QColor &color) const
{
    // Tested first, as argbOf would turn an invalid colour into opaque black.
    if (!color.isValid())
        return !m_fontColor.has_value();
    return m_fontColor == argbOf(color);
}

int ChatPrefsState::selectedSwatch() const
{
    // With 0xFF34D399 chosen, the loop stops at 4.
    const QVariantList all = swatches();
    for (int i = 0; i < all.size(); ++i) {
        if (isSelected(all.at(i).value<QColor>()))
            return i;
    }
    return -1;
}

QVariantList ChatPrefsState::swatches()
{
    QVariantList out{QVariant::fromValue(QColor())};
    for (const QRgb argb : {0xFFFFFFFFu, 0xFFE5E7EBu, 0xFFFBBF24u, 0xFF34D399u, 0xFF60A5FAu, 0xFFF472B6u, 0xFFFB7185u})
        out.append(QVariant::fromValue(QColor::fromRgba(argb)));
    return out;
}
