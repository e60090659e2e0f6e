/*
 * Works out the main window's opening rectangle and keeps it between runs. place picks the screen
 * area that shows most of the saved rectangle, or the first area when none does, and fit brings
 * the result inside it. load and save share a list of four numbers, in the order x, y, width,
 * height, with the maximized flag under a key of its own.
 */
#include "windowplacement.h"

#include "core/settings/preferencekeys.h"

#include <QStringList>

namespace {
qint64 overlap(const QRect &a, const QRect &b)
{
    const QRect both = a.intersected(b);
    // Widened before multiplying, so a large area does not overflow an int.
    return both.isEmpty() ? 0 : qint64(both.width()) * both.height();
}
} // namespace

namespace WindowPlacement {

QRect fit(const QRect &rect, const QRect &area)
{
    // Shrinking comes first: once the size fits, pulling in one edge cannot push the opposite one
    // out. In an area 1920 wide from 0, a 1280 wide rectangle at x 1800 moves to x 640.
    QRect out(rect.topLeft(), rect.size().boundedTo(area.size()));
    if (out.right() > area.right())
        out.moveRight(area.right());
    if (out.bottom() > area.bottom())
        out.moveBottom(area.bottom());
    if (out.left() < area.left())
        out.moveLeft(area.left());
    if (out.top() < area.top())
        out.moveTop(area.top());
    return out;
}

QRect place(const std::optional<QRect> &saved, const QList<QRect> &areas, QSize preferred)
{
    if (areas.isEmpty())
        return QRect(QPoint(0, 0), saved && saved->isValid() ? saved->size() : preferred);
    if (saved && saved->isValid()) {
        // The screen that shows most of it; none when it lies off every screen (one unplugged since).
        const QRect *best = nullptr;
        qint64 most = 0;
        for (const QRect &area : areas) {
            // Strictly more, so on a tie the earlier area wins, and one showing nothing is never
            // picked.
            if (const qint64 shown = overlap(*saved, area); shown > most) {
                most = shown;
                best = &area;
            }
        }
        if (best)
            return fit(*saved, *best);
    }
    const QRect &primary = areas.first();
    QRect centred(QPoint(0, 0), preferred.boundedTo(primary.size()));
    // For example, 1280x800 in a 1920x1080 area at the origin lands at 320, 140.
    centred.moveCenter(primary.center());
    return fit(centred, primary);
}

std::optional<Saved> load()
{
    const QStringList parts = Preferences::instance().get(PreferenceKeys::windowGeometry);
    if (parts.size() != 4)
        return std::nullopt;
    int numbers[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        numbers[i] = parts.at(i).toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    const QRect rect(numbers[0], numbers[1], numbers[2], numbers[3]);
    if (!rect.isValid())
        return std::nullopt;
    return Saved{rect, Preferences::instance().get(PreferenceKeys::windowMaximized)};
}

void save(const Saved &saved)
{
    // An invalid rectangle leaves the last stored place and flag untouched.
    if (!saved.rect.isValid())
        return;
    const QRect &r = saved.rect;
    Preferences &prefs = Preferences::instance();
    prefs.set(PreferenceKeys::windowGeometry, {QString::number(r.x()), QString::number(r.y()), QString::number(r.width()), QString::number(r.height())});
    prefs.set(PreferenceKeys::windowMaximized, saved.maximized);
}

} // namespace WindowPlacement
