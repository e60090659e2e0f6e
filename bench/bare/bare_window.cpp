// An empty Qt Quick window of the app's size with the web engine initialised, as the app starts it.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickView>
#include <QtWebEngineQuick>
#include <cstdio>
#include <unistd.h>

int main(int argc, char *argv[])
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox");
    QtWebEngineQuick::initialize();
    QGuiApplication app(argc, argv);
    QQuickView view;
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setSource(QUrl(QStringLiteral("data:text/plain,import QtQuick\nRectangle { color: \"#0E0E10\" }")));
    view.resize(1280, 800);
    QObject::connect(&view, &QQuickWindow::frameSwapped, &app, [&sinceStart] {
        static bool once = false;
        if (!once) {
            once = true;
            std::fprintf(stderr, "bare: shell frame after %lld ms\n", static_cast<long long>(sinceStart.elapsed()));
        }
    });
    view.show();
    return app.exec();
}
