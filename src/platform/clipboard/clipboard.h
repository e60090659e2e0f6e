#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>

// Text to the desktop's clipboard. Tests register a fake under its key and read what was put there.
class Clipboard : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static constexpr const char *registryKey = "clipboard";
    static inline const QString key = QString::fromLatin1(registryKey);

    // No default constructor: QML takes the registered layer through create(), never one of its own.
    explicit Clipboard(QObject *parent)
        : QObject(parent)
    {
    }
    // The registered layer, or the system clipboard's made on first use.
    static Clipboard *current();
    static Clipboard *create(QQmlEngine *, QJSEngine *);

    Q_INVOKABLE virtual void setText(const QString &text);
};
