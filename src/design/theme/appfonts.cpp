#include "appfonts.h"

#include <QDirIterator>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>

namespace zelvane {

namespace {
bool s_loaded = false;
}

QStringList AppFonts::fallbacks()
{
    return {QStringLiteral("Inter"),           QStringLiteral("Noto Color Emoji"),
            QStringLiteral("NotoColorEmoji"),  QStringLiteral("Apple Color Emoji"),
            QStringLiteral("Segoe UI Emoji"),  QStringLiteral("Android Emoji")};
}

bool AppFonts::loaded()
{
    return s_loaded;
}

QStringList AppFonts::load()
{
    if (s_loaded)
        return {};
    s_loaded = true;

    QStringList families;
    QDirIterator files(QString::fromLatin1(resourceDir), QDir::Files);
    while (files.hasNext()) {
        const int id = QFontDatabase::addApplicationFont(files.next());
        if (id < 0) {
            qWarning("zelvane: could not load the bundled font %s", qPrintable(files.filePath()));
            continue;
        }
        for (const QString &name : QFontDatabase::applicationFontFamilies(id)) {
            if (!families.contains(name))
                families << name;
        }
    }

    // Text that names only "Vazirmatn" (QML's font.family) still falls back in our order; the app's
    // default font carries the whole list for text that names nothing.
    QFont::insertSubstitutions(family(), fallbacks());
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        QFont font = QGuiApplication::font();
        font.setFamilies(QStringList{family()} + fallbacks());
        QGuiApplication::setFont(font);
    }
    return families;
}

} // namespace zelvane
