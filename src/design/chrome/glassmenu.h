#pragma once

#include <QObject>
#include <QQmlEngine>

// The side menu's rules: which entry is current and how tall the panel is.
class GlassMenu : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    enum class Section {
        None,
        Login,
        Profile,
        Home,
        Explore,
        Clips,
        Following,
        Search,
        Support,
        About,
        Settings,
        Quit
    };
    Q_ENUM(Section)

    using QObject::QObject;

    // Without a section of its own the menu marks the shell's tab.
    Q_INVOKABLE static Section sectionFor(Section given, int shellTab);
    // The screen's height less 24, held to 320..720.
    Q_INVOKABLE static qreal panelHeight(qreal screenHeight);
    // The shell tab an entry switches to, or -1 for an entry that opens a page.
    Q_INVOKABLE static int tabOf(Section section);
};
