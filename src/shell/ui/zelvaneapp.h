#pragma once

#include "core/banner/zvinappbannercontroller.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>

class QQuickView;

// The app root: creates the app-wide state objects once, in a fixed order, provides them to every
// screen for the whole run, and chooses the first screen.
class ZelvaneApp : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool splashDone READ splashDone NOTIFY splashDoneChanged)
    Q_PROPERTY(QString version READ version CONSTANT)
    // The in-app banner over the whole app; made with the root, disposed when it goes.
    Q_PROPERTY(ZvInAppBannerController *banner READ banner CONSTANT)

public:
    explicit ZelvaneApp(QObject *parent = nullptr);
    ~ZelvaneApp() override;

    static ZelvaneApp *instance();
    static ZelvaneApp *create(QQmlEngine *, QJSEngine *);

    // The start step: makes the state objects, then loads the root view into `view`.
    void start(QQuickView *view);

    bool splashDone() const { return m_splashDone; }
    ZvInAppBannerController *banner() const { return m_banner; }
    static QString version();
    Q_INVOKABLE void markSplashDone();

    // Provision by type: the state object of type T that the root made, or null. QML reaches the same
    // objects through each type's singleton create(), which calls this.
    template<typename T>
    static T *provided()
    {
        return qobject_cast<T *>(providedObject(&T::staticMetaObject));
    }
    template<typename T>
    static T *provideToQml(QQmlEngine *engine)
    {
        T *object = provided<T>();
        if (object && engine)
            QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
        return object;
    }
    // Makes `object` the provided instance of its type; the root owns it for the whole run.
    void provide(QObject *object);

Q_SIGNALS:
    void splashDoneChanged();

private:
    static QObject *providedObject(const QMetaObject *type);

    QHash<const QMetaObject *, QObject *> m_provided;
    QList<QObject *> m_order;
    ZvInAppBannerController *m_banner = nullptr;
    bool m_splashDone = false;
    bool m_started = false;
};

// QML's ZelvaneApp is the root's instance. Qt 6.4 default-constructs a singleton whose class has a default
// constructor, ignoring its create(); registering through this wrapper makes QML call create().
struct ZelvaneAppForeign
{
    Q_GADGET
    QML_FOREIGN(ZelvaneApp)
    QML_NAMED_ELEMENT(ZelvaneApp)
    QML_SINGLETON

public:
    static ZelvaneApp *create(QQmlEngine *engine, QJSEngine *js) { return ZelvaneApp::create(engine, js); }
};
