#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace zelvane {

// The fonts bundled in the App library's resources, and the app-wide fallback order.
class AppFonts
{
public:
    // Where the build puts the font files in the resources.
    static constexpr const char *resourceDir = ":/zelvane/fonts";

    // The text family and, in order, what fills in for glyphs it lacks (Latin from Inter, emoji
    // from whichever colour emoji font the desktop has, ours first).
    static QString family() { return QStringLiteral("Vazirmatn"); }
    static QStringList fallbacks();
    // Font Awesome 6 Free: the solid set (weight 900) and the brand marks.
    static QString iconFamily() { return QStringLiteral("Font Awesome 6 Free"); }
    static QString brandIconFamily() { return QStringLiteral("Font Awesome 6 Brands"); }

    // Registers every bundled font once per process and makes the app's default font the text
    // family with its fallbacks. Answers the families that were registered (empty on a second call).
    static QStringList load();
    static bool loaded();

    // The bytes of a bundled font file as the font database gets them: the resource's own memory
    // where it is stored uncompressed (nothing copied; the pages load as glyphs are drawn), a copy
    // otherwise. Empty for a file that is not there.
    static QByteArray fileData(const QString &path);
};

} // namespace zelvane
