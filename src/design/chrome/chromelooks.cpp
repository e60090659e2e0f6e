/*
 * Computes the glass settings for each piece of chrome as a plain function of intensity and theme,
 * with no stored state. Most looks start from a base value and grow linearly with the intensity,
 * which is first held to 0..1. Some put their opacity in fillOpacity, while others set that to 1
 * and carry it in the gradient's colours.
 */
#include "chromelooks.h"

#include <algorithm>

using Tint::black;
using Tint::white;

namespace {
// The alpha inside `c` is ignored and replaced by `a`, so 0xFF1A1A22 with 0.78 is 78% opaque.
QColor rgb(QRgb c, qreal a)
{
    QColor color = QColor::fromRgb(c);
    color.setAlphaF(float(a));
    return color;
}
// Keeps opacities and blur within their designed range when the intensity is out of bounds.
qreal clamp01(qreal v) { return std::clamp<qreal>(v, 0, 1); }
} // namespace

GlassLook ChromeLooks::forAppBar(qreal intensity, bool dark)
{
    const qreal i = clamp01(intensity);
    GlassLook look;
    // At intensity 0.5 the blur is 27; in the dark theme the border is then 0.22 and the fill
    // 0.12.
    look.blurSigma = 16 + 22 * i;
    look.border = white(dark ? 0.16 + 0.12 * i : 0.45);
    look.fillOpacity = dark ? 0.06 + 0.12 * i : 0.42 + 0.35 * i;
    look.gradient = dark ? QList<QColor>{white(0.14), white(0.04), black(0.28)}
                         : QList<QColor>{white(0.78), white(0.48), white(0.32)};
    return look;
}

GlassLook ChromeLooks::forMenu(bool blurring)
{
    GlassLook look;
    look.blurSigma = 28;
    look.border = white(0.22);
    // Without a blur behind it, the faint glass would leave the entries unreadable over a busy
    // page: the panel then takes its gradient at full strength.
    look.fillOpacity = blurring ? 0.08 : 1.0;
    look.gradient = {white(0.14), rgb(0xFF1A1A22, 0.78), rgb(0xFF0E0E14, 0.88)};
    return look;
}

GlassLook ChromeLooks::forTabBar(qreal intensity, bool dark)
{
    const qreal g = clamp01(intensity);
    // Dark at intensity 0.5 gives black at 0.675, light gives white at 0.81.
    const QColor fill = dark ? black(0.55 + 0.25 * g) : white(0.72 + 0.18 * g);
    GlassLook look;
    look.blurSigma = 16 + 14 * g;
    look.border = QColor(Qt::transparent);
    look.fillOpacity = 1;
    // Two equal stops make a flat fill.
    look.gradient = {fill, fill};
    return look;
}

GlassLook ChromeLooks::forMiniPlayer(qreal intensity, bool dark)
{
    const qreal i = clamp01(intensity);
    // White in both themes: at intensity 0.5 the opacity is 0.11 in dark and 0.69 in light.
    const QColor fill = white(dark ? 0.06 * i + 0.08 : 0.28 * i + 0.55);
    GlassLook look;
    look.blurSigma = 16 + 14 * i;
    look.border = white(dark ? 0.16 : 0.55);
    look.fillOpacity = 1;
    look.gradient = {fill, fill};
    return look;
}

GlassLook ChromeLooks::forStreamCard(qreal intensity, bool dark)
{
    const qreal i = clamp01(intensity);
    GlassLook look;
    look.blurSigma = 12 + 16 * i;
    look.border = white(dark ? 0.14 + 0.14 * i : 0.42 + 0.2 * i);
    // The diagonal gradient stands for the fill, at its own opacities.
    look.fillOpacity = 1;
    look.gradient = dark ? QList<QColor>{white(0.08 + 0.08 * i), white(0.02), black(0.12 + 0.08 * i)}
                         : QList<QColor>{white(0.72 + 0.1 * i), white(0.38), white(0.22)};
    look.hasShadow = true;
    // Grows with intensity only in the dark theme, 0.28 at 0.5; in light it stays at 0.06.
    look.shadow = black(dark ? 0.22 + 0.12 * i : 0.06);
    look.shadowOffsetY = 6;
    look.shadowBlurRadius = 16 + 8 * i;
    return look;
}
