#include "mainwindow.h"

#include "design/theme/apptheme.h"
#include "host/windowplacement.h"
#include "shell/ui/appmain.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QScreen>
#include <QTimer>

namespace {
// The least room the pages are laid out for, unless the screen has less.
constexpr QSize minimumRoom(960, 600);
} // namespace

MainWindow::MainWindow(QWindow *parent)
    : QQuickView(parent)
{
    setTitle(QStringLiteral("Zelvane"));
    setResizeMode(QQuickView::SizeRootObjectToView);
    setColor(QColor(0x05, 0x05, 0x08)); // the splash's darkest colour, before anything is drawn
    QList<QRect> areas;
    if (const QScreen *primary = QGuiApplication::primaryScreen())
        areas << primary->availableGeometry();
    for (const QScreen *screen : QGuiApplication::screens())
        if (screen != QGuiApplication::primaryScreen())
            areas << screen->availableGeometry();
    const std::optional<WindowPlacement::Saved> saved = WindowPlacement::load();
    const QRect placed = WindowPlacement::place(saved ? std::optional<QRect>(saved->rect) : std::nullopt, areas,
                                                QSize(initialWidth, initialHeight));
    m_openMaximized = saved && saved->maximized;
    setGeometry(placed);
    setMinimumSize(minimumRoom.boundedTo(screenArea().isValid() ? screenArea().size() : minimumRoom));
    m_normalGeometry = placed;
    for (auto changed : {&QWindow::xChanged, &QWindow::yChanged, &QWindow::widthChanged, &QWindow::heightChanged})
        connect(this, changed, this, &MainWindow::noteNormalGeometry);
    // Quitting from the app (not by closing the window) keeps the place as well.
    connect(qGuiApp, &QGuiApplication::aboutToQuit, this, &MainWindow::rememberPlacement);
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

void MainWindow::showAsLastTime()
{
    if (m_openMaximized)
        showMaximized();
    else
        show();
}

void MainWindow::noteNormalGeometry()
{
    // Only a window in its own place: maximized, fullscreen and minimized sizes are the desktop's.
    if (windowStates() == Qt::WindowNoState && isVisible())
        m_normalGeometry = geometry();
}

void MainWindow::rememberPlacement()
{
    if (!isVisible() && !m_placedOnScreen)
        return;
    // Maximized or fullscreen, the place to come back to is the last one of the window's own.
    const QRect normal = windowStates() == Qt::WindowNoState && isVisible() ? geometry() : m_normalGeometry;
    WindowPlacement::save({normal, bool(windowStates() & Qt::WindowMaximized)});
}

QRect MainWindow::screenArea() const
{
    const QScreen *on = screen() ? screen() : QGuiApplication::primaryScreen();
    return on ? on->availableGeometry() : QRect();
}

bool MainWindow::event(QEvent *event)
{
    if (event->type() == QEvent::Close)
        rememberPlacement();
    return QQuickView::event(event);
}

void MainWindow::exposeEvent(QExposeEvent *event)
{
    QQuickView::exposeEvent(event);
    // The frame is known once the window is on the desktop: it too stays inside the screen.
    if (m_placedOnScreen || !isExposed() || windowStates() != Qt::WindowNoState)
        return;
    m_placedOnScreen = true;
    const QRect area = screenArea();
    const QRect frame = frameGeometry();
    if (!area.isValid() || area.contains(frame))
        return;
    const QMargins margins = frameMargins();
    const QRect fitted = WindowPlacement::fit(frame, area);
    setGeometry(fitted.marginsRemoved(margins));
}
