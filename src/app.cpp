#include "app.h"

#include "core/apiclient.h"

#include <QQuickView>

namespace {
QPointer<ZelvaneApp> &current()
{
    static QPointer<ZelvaneApp> root;
    return root;
}
} // namespace

ZelvaneApp::ZelvaneApp(QObject *parent)
    : QObject(parent)
{
    current() = this;
}

ZelvaneApp::~ZelvaneApp()
{
    // The state objects go in the reverse order of their making.
    for (auto it = m_order.rbegin(); it != m_order.rend(); ++it)
        delete *it;
}

ZelvaneApp *ZelvaneApp::instance()
{
    return current();
}

ZelvaneApp *ZelvaneApp::create(QQmlEngine *, QJSEngine *)
{
    ZelvaneApp *root = instance();
    if (root)
        QJSEngine::setObjectOwnership(root, QJSEngine::CppOwnership);
    return root;
}

void ZelvaneApp::provide(QObject *object)
{
    const QMetaObject *type = object->metaObject();
    if (m_provided.contains(type))
        return; // made once, never replaced
    m_provided.insert(type, object);
    m_order << object;
}

QObject *ZelvaneApp::providedObject(const QMetaObject *type)
{
    ZelvaneApp *root = instance();
    return root ? root->m_provided.value(type) : nullptr;
}

void ZelvaneApp::start(QQuickView *view)
{
    if (m_started)
        return;
    m_started = true;
    // The state objects join here, each once and in the app's start-up order, as their features land.
    if (view)
        view->setSource(QUrl(QStringLiteral("qrc:/qt/qml/Zelvane/Main.qml")));
}

void ZelvaneApp::markSplashDone()
{
    if (m_splashDone)
        return;
    m_splashDone = true;
    Q_EMIT splashDoneChanged();
}
