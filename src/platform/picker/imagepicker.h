#pragma once

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QUrl>
#include <optional>

// Lets the user choose one picture from their files. None when they cancel.
class ImagePicker : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the screen that picks")
    // Where a file dialog opens: the user's pictures folder, else their home.
    Q_PROPERTY(QUrl startFolder READ startFolder CONSTANT)

public:
    using QObject::QObject;
    virtual QCoro::Task<std::optional<QString>> pickImage() = 0;
    static QUrl startFolder();
};

// The picker whose dialog is a QML file dialog: it asks with `pickRequested`, and the dialog answers
// with answer(path) or cancel(). A second request while one is open takes over the open dialog. Only
// the first answer to a request counts: a dialog that says more (accepted, then closed) is not heard.
class DialogImagePicker : public ImagePicker
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the screen that picks")

public:
    using ImagePicker::ImagePicker;
    QCoro::Task<std::optional<QString>> pickImage() override;
    // A local file address or path.
    Q_INVOKABLE void answer(const QString &fileUrlOrPath);
    Q_INVOKABLE void cancel();

Q_SIGNALS:
    void pickRequested();
    void answered(const QString &path);

private:
    void give(const QString &path);
    bool m_waiting = false;
};
