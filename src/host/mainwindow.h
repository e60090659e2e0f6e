#pragma once

#include <QElapsedTimer>
#include <QQuickView>
#include <QRect>

// The main window: its whole content is the UI engine's view, in which the App library runs. It opens
// where it was last closed (see WindowPlacement), inside the screen, and remembers its size and place.
class MainWindow : public QQuickView
{
    Q_OBJECT
public:
    static constexpr int initialWidth = 1280;
    static constexpr int initialHeight = 800;

    explicit MainWindow(QWindow *parent = nullptr);

    // Starts the App library in this view. The window keeps its own frame whatever the content's size.
    void startApp();
    // Shows the window as it was last closed: maximized or in its place.
    void showAsLastTime();
    // Keeps the size, the place and whether it is maximized for the next start.
    void rememberPlacement();

Q_SIGNALS:
    // The first frame that shows the App's root view (not the empty window before it).
    void firstAppFrame();
    // The first frame that shows the main shell, once the splash has given way to it.
    void firstShellFrame();

protected:
    bool event(QEvent *event) override;
    void exposeEvent(QExposeEvent *event) override;

private:
    void noteNormalGeometry();
    // The available area of the screen the window is on.
    QRect screenArea() const;

    QRect m_normalGeometry;
    bool m_openMaximized = false;
    bool m_placedOnScreen = false;
    bool m_firstFrameSeen = false;
    bool m_shellFrameSeen = false;
};
