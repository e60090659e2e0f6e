#pragma once

#include "core/registry/providers.h"

#include <QObject>
#include <QQmlEngine>

// The selected tab of the main shell (a Routes::ShellTab), app-wide: the navigator's tab route, the
// tab bar and links switch it and the shell follows; a screen reads it to know its tab is shown.
class ShellTabController : public QObject, public ProvidedSingleton<ShellTabController>
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int index READ index NOTIFY changed)

public:
    static constexpr int tabCount = 5;

    explicit ShellTabController(QObject *parent);

    int index() const { return m_index; }
    // Stores any value (the shell clamps when it reads); announces only a change.
    Q_INVOKABLE void go(int index);

Q_SIGNALS:
    void changed();

private:
    int m_index = 0;
};
