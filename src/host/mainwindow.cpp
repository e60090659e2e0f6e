#include "mainwindow.h"

#include "design/theme/apptheme.h"
#include "shell/ui/appmain.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QScreen>
#include <QTimer>

MainWindow::MainWindow(QWindow *parent)
    : QQuickView(parent)
{
    setTitle(QStringLiteral("Zelvane"));
    setMinimumSize(QSize(960, 600));
    setResizeMode(QQuickView::SizeRootObjectToView);
    setColor(QColor(0x05, 0x05, 0x08)); // the splash's darkest colour, before anything is drawn
    resize(initialWidth, initialHeight);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        setPosition(available.center() - QPoint(initialWidth / 2, initialHeight / 2));
    }
    connect(this, &QQuickWindow::frameSwapped, this, [this] {
        // The splash's backdrop shown while the app starts is not yet the app's root view.
        if (m_shellFrameSeen || !rootObject() || rootObject()->objectName() != QLatin1String("appView"))
            return;
        if (!m_firstFrameSeen) {
            m_firstFrameSeen = true;
            Q_EMIT firstAppFrame();
        }
        // Looked for only until it shows: a few dozen splash frames.
        const auto *shell = rootObject()->findChild<QQuickItem *>(QStringLiteral("mainShell"));
        if (shell && shell->isVisible()) {
            m_shellFrameSeen = true;
            Q_EMIT firstShellFrame();
            // The splash is gone: the graphics pipelines made for it (and for the start's first frames)
            // are dropped, and the next frame makes again only those the shell draws. With a software
            // GL each pipeline holds its compiled code in the process.
            QTimer::singleShot(0, this, &QQuickWindow::releaseResources);
        }
    });
}

void MainWindow::startApp()
{
    // A change of light and dark blends over 200 ms in the app's window.
    AppTheme::setTransitionMs(200);
    const QRect frame = geometry();
    zelvane::appMain(this);
    // Loading the content must not size the window after it.
    if (geometry() != frame)
        setGeometry(frame);
}
