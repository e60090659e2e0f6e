#pragma once

#include <QElapsedTimer>
#include <QQuickView>

// The main window: its whole content is the UI engine's view, in which the App library runs.
class MainWindow : public QQuickView
{
    Q_OBJECT
public:
    static constexpr int initialWidth = 1280;
    static constexpr int initialHeight = 800;

    explicit MainWindow(QWindow *parent = nullptr);

    // Starts the App library in this view. The window keeps its own frame whatever the content's size.
    void startApp();

Q_SIGNALS:
    // The first frame that shows the App's root view (not the empty window before it).
    void firstAppFrame();
    // The first frame that shows the main shell, once the splash has given way to it.
    void firstShellFrame();

private:
    bool m_firstFrameSeen = false;
    bool m_shellFrameSeen = false;
};
