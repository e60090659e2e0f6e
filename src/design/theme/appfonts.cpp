#include "appfonts.h"

#include "core/diag/zvlog.h"

#include <QDirIterator>
#include <QFile>
#include <QResource>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>

namespace zelvane {

namespace {
bool s_loaded = false;
}

QStringList AppFonts::fallbacks()
{
    return {QStringLiteral("Inter"), QStringLiteral("Noto Color Emoji"),
            QStringLiteral("NotoColorEmoji"), QStringLiteral("Apple Color Emoji"),
            QStringLiteral("Segoe UI Emoji"), QStringLiteral("Android Emoji")};
}

bool AppFonts::loaded()
{
    return s_loaded;
}

QByteArray AppFonts::fileData(const QString &path)
{
    // Reading the file would copy it whole: the fonts together are some 20 MB, the emoji one alone
    // 11 MB. The resources live as long as the library that holds them, which is never unloaded.
    const QResource resource(path);
    if (resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression && resource.data())
        return QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()), qsizetype(resource.size()));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QStringList AppFonts::load()
{
    if (s_loaded)
        return {};
    s_loaded = true;

    QStringList families;
    QDirIterator files(QString::fromLatin1(resourceDir), QDir::Files);
    while (files.hasNext()) {
        const QByteArray data = fileData(files.next());
        const int id = data.isEmpty() ? -1 : QFontDatabase::addApplicationFontFromData(data);
        if (id < 0) {
            qCWarning(lcDesign, "could not load the bundled font %s", qPrintable(files.filePath()));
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
