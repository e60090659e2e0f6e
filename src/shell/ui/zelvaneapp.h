#pragma once

#include "core/app/processappcontext.h"
#include "core/banner/zvinappbannercontroller.h"
#include "core/registry/providers.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <memory>

class AppLife;
class AppLifecycle;
class AppPresenceService;
class QQuickView;

// The app root: creates the app-wide state objects once, in a fixed order, provides them to every
// screen for the whole run (Providers), and chooses the first screen. It provides itself too.
class ZelvaneApp : public QObject, public ProvidedSingleton<ZelvaneApp>
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool splashDone READ splashDone NOTIFY splashDoneChanged)
    Q_PROPERTY(QString version READ version CONSTANT)
    // The in-app banner over the whole app; made with the root, disposed when it goes.
    Q_PROPERTY(ZvInAppBannerController *banner READ banner CONSTANT)

public:
    explicit ZelvaneApp(QObject *parent);
    ~ZelvaneApp() override;

    static ZelvaneApp *instance();
    // The boot, lifecycle, heartbeat, links and update check (null before start).
    AppLife *life() const { return m_life; }

    // The start step: makes the state objects, then loads the root view into `view`.
    void start(QQuickView *view);

    bool splashDone() const { return m_splashDone; }
    ZvInAppBannerController *banner() const { return m_banner; }
    static QString version();
    Q_INVOKABLE void markSplashDone();

    // Makes `object` the provided instance of its type (Providers::get finds it); the root owns it for
    // the whole run. An object whose type is provided already is refused and stays the caller's.
    template<typename T>
    void provide(T *object)
    {
        adopt(object, Providers::provide(object));
    }

Q_SIGNALS:
    void splashDoneChanged();

private:
    void adopt(QObject *object, bool provided);

    // The context the app's code reaches its client, preferences and texts through, installed
    // while the root lives.
    ProcessAppContext m_context;
    QList<QObject *> m_order;
    ZvInAppBannerController *m_banner = nullptr;
    bool m_splashDone = false;
    bool m_started = false;
    bool m_mounted = false;
    std::unique_ptr<AppPresenceService> m_presence;
    AppLife *m_life = nullptr;
    AppLifecycle *m_lifecycle = nullptr;
};
