#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QQmlEngine>

// White and black at an opacity, the colours the looks are mixed of.
namespace Tint {
inline QColor white(qreal opacity)
{
    return QColor::fromRgbF(1, 1, 1, float(opacity));
}

inline QColor black(qreal opacity)
{
    return QColor::fromRgbF(0, 0, 0, float(opacity));
}
} // namespace Tint

// How one glass surface looks at a given intensity and theme: what GlassPanel and ZvGlassBox draw.
struct GlassLook
{
    Q_GADGET
    QML_VALUE_TYPE(glassLook)
    Q_PROPERTY(qreal blurSigma MEMBER blurSigma CONSTANT)
    Q_PROPERTY(qreal fillOpacity MEMBER fillOpacity CONSTANT)
    Q_PROPERTY(QColor border MEMBER border CONSTANT)
    Q_PROPERTY(QList<QColor> gradient MEMBER gradient CONSTANT)
    Q_PROPERTY(bool hasShadow MEMBER hasShadow CONSTANT)
    Q_PROPERTY(QColor shadow MEMBER shadow CONSTANT)
    Q_PROPERTY(qreal shadowBlurRadius MEMBER shadowBlurRadius CONSTANT)
    Q_PROPERTY(qreal shadowOffsetY MEMBER shadowOffsetY CONSTANT)
    Q_PROPERTY(qreal shadowSigma READ shadowSigma CONSTANT)

public:
    qreal blurSigma = 0; // Gaussian sigma of the backdrop blur, logical pixels, both axes
    qreal fillOpacity = 0; // A: multiplies the gradient's own opacities
    QColor border; // 1 px, inside the rounded edge
    QList<QColor> gradient; // top-left to bottom-right, stops spread evenly
    bool hasShadow = false;
    QColor shadow;
    qreal shadowBlurRadius = 0;
    qreal shadowOffsetY = 0;

    // A blur radius drawn as a Gaussian: the usual radius-to-sigma rule of shadows (1/√3 · r + 0.5).
    qreal shadowSigma() const { return hasShadow ? shadowBlurRadius * 0.57735 + 0.5 : 0; }

    bool operator==(const GlassLook &) const = default;
};

// The round glass button over video.
struct GlassIconLook
{
    Q_GADGET
    QML_VALUE_TYPE(glassIconLook)
    Q_PROPERTY(qreal diameter MEMBER diameter CONSTANT)
    Q_PROPERTY(QColor fill MEMBER fill CONSTANT)
    Q_PROPERTY(QColor border MEMBER border CONSTANT)
    Q_PROPERTY(QColor icon MEMBER icon CONSTANT)
    Q_PROPERTY(qreal iconSize MEMBER iconSize CONSTANT)
    Q_PROPERTY(QColor pressHighlight MEMBER pressHighlight CONSTANT)

public:
    qreal diameter = 42;
    QColor fill;
    QColor border;
    QColor icon;
    qreal iconSize = 0;
    QColor pressHighlight;
};

// The formulas of the glass surfaces; `intensity` is the user's glass intensity, 0..1.
class GlassLooks : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static constexpr qreal defaultPanelOpacity = 0.55;

    using QObject::QObject;

    // `opacity` is the panel's fill strength, held to 0.2..1.
    static GlassLook forPanel(qreal intensity, bool dark, qreal opacity = defaultPanelOpacity);
    // `extraBlur` adds to the blur before its upper bound.
    static GlassLook forBox(qreal intensity, bool dark, qreal extraBlur = 0);
    static GlassIconLook forIconButton(bool dark);

    Q_INVOKABLE GlassLook panel(qreal intensity, bool dark, qreal opacity = defaultPanelOpacity) const
    {
        return forPanel(intensity, dark, opacity);
    }
    Q_INVOKABLE GlassLook box(qreal intensity, bool dark, qreal extraBlur = 0) const
    {
        return forBox(intensity, dark, extraBlur);
    }
    Q_INVOKABLE GlassIconLook iconButton(bool dark) const { return forIconButton(dark); }
};
