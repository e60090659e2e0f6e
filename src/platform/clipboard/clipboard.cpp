/*
 * Puts text on the system clipboard through one registered object that C++ and QML share.
 */
#include "clipboard.h"

#include "core/registry/platformregistry.h"

#include <QClipboard>
#include <QGuiApplication>

Clipboard *Clipboard::current()
{
    if (auto *layer = PlatformRegistry::instance().find<Clipboard>())
        return layer;
    auto own = std::make_unique<Clipboard>(nullptr);
    Clipboard *clipboard = own.get();
    PlatformRegistry::instance().registerLayer(std::move(own));
    return clipboard;
}

Clipboard *Clipboard::create(QQmlEngine *, QJSEngine *)
{
    Clipboard *clipboard = current();
    // The registry holds the object; without this the QML engine would take ownership and delete
    // it with itself.
    QQmlEngine::setObjectOwnership(clipboard, QQmlEngine::CppOwnership);
    return clipboard;
}

void Clipboard::setText(const QString &text)
{
    if (QClipboard *system = QGuiApplication::clipboard())
        system->setText(text);
}
