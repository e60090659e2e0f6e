#pragma once

#include <QList>
#include <QRect>
#include <QSize>

#include <optional>

// Where the main window opens: where it was last closed, with its size, when that still lies on a
// screen; otherwise the preferred size centred on the primary screen. Either way the whole window fits
// inside one screen's available area (a screen smaller than the size shrinks it).
namespace WindowPlacement {

// The window's rectangle (frame not included) for `saved` (none on a first start) among the screens'
// available areas, the primary screen's first.
QRect place(const std::optional<QRect> &saved, const QList<QRect> &areas, QSize preferred);
// `rect` moved, and shrunk where it is larger, so that it lies inside `area`.
QRect fit(const QRect &rect, const QRect &area);

// The rectangle and the maximized state kept from the last run (preferences).
struct Saved
{
    QRect rect;
    bool maximized = false;
};
std::optional<Saved> load();
void save(const Saved &saved);

} // namespace WindowPlacement
