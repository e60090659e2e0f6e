#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>

// Sharing a text with a subject. The desktop has no system share sheet, so the app's own share
// dialog takes the request: this layer only carries it there. Tests register a fake under its key.
class ShareSheet : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static constexpr const char *registryKey = "share";
    static inline const QString key = QString::fromLatin1(registryKey);

    // No default constructor: QML takes the registered layer through create(), never one of its own.
    explicit ShareSheet(QObject *parent)
        : QObject(parent)
    {
    }
    // The registered layer, or the app's own one made on first use.
    static ShareSheet *current();
    static ShareSheet *create(QQmlEngine *, QJSEngine *);

    virtual void share(const QString &text, const QString &subject);

Q_SIGNALS:
    // For the share dialog: show `text` with its actions.
    void shareRequested(const QString &text, const QString &subject);
};
