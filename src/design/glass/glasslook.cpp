/*
 * Maps the glass intensity, theme and a few modifiers to value structs holding the blur, fill,
 * border, gradient and shadow to draw. The functions share no state, and the intensity is held to
 * 0..1 before any formula uses it.
 */
#include "glasslook.h"

#include <algorithm>

using Tint::black;
using Tint::white;

GlassLook GlassLooks::forPanel(qreal intensity, bool dark, qreal opacity)
{
    const qreal i = std::clamp(intensity, 0.0, 1.0);
    const qreal o = std::clamp(opacity, 0.2, 1.0);
    GlassLook look;
    // The cap of 18 is reached at intensity 2/3 (10 + 12 · 2/3); above that the fill still grows
    // but the blur doesn't.
    look.blurSigma = std::clamp(10 + 12 * i, 0.0, 18.0);
    if (dark) {
        look.fillOpacity = (0.06 + 0.12 * i) * o;
        look.border = white(0.14 + 0.12 * i);
        look.gradient = {white(0.12), white(0.03)};
    } else {
        look.fillOpacity = (0.35 + 0.35 * i) * o;
        look.border = white(0.45);
        look.gradient = {white(0.55), white(0.22)};
    }
    return look;
}

GlassLook GlassLooks::forBox(qreal intensity, bool dark, qreal extraBlur)
{
    const qreal i = std::clamp(intensity, 0.0, 1.0);
    GlassLook look;
    // Without extra blur the cap of 20 is reached at an intensity of about 0.71; a negative
    // extraBlur can't take the sigma below 0.
    look.blurSigma = std::clamp(10 + 14 * i + extraBlur, 0.0, 20.0);
    look.hasShadow = true;
    look.shadowOffsetY = 8;
    look.shadowBlurRadius = 18 + 12 * i;
    if (dark) {
        look.fillOpacity = 0.04 + 0.18 * i;
        look.border = white(0.12 + 0.18 * i);
        look.gradient = {white(0.10 + 0.10 * i), white(0.03), black(0.18 + 0.12 * i)};
        look.shadow = black(0.25 + 0.20 * i);
    } else {
        look.fillOpacity = 0.35 + 0.45 * i;
        look.border = white(0.45 + 0.25 * i);
        look.gradient = {white(0.78 + 0.12 * i), white(0.48), white(0.28)};
        look.shadow = black(0.06 + 0.08 * i);
    }
    return look;
}

GlassIconLook GlassLooks::forIconButton(bool dark)
{
    GlassIconLook look;
    look.diameter = 42;
    look.fill = dark ? white(0.12) : black(0.28);
    look.border = white(dark ? 0.18 : 0.35);
    look.icon = white(1);
    // 18.9 for the diameter of 42.
    look.iconSize = 0.45 * look.diameter;
    look.pressHighlight = white(0.16);
    return look;
}
