#pragma once

#include <QCoroTask>
#include <QObject>

// Picture-in-picture, as the live screen asks for it. The root provides the app's (Providers); this
// one is the desktop's: the window has no system picture-in-picture mode, so entering always
// declines and the live screen says so. Tests provide one of their own.
class PipService : public QObject
{
    Q_OBJECT
public:
    // No default constructor, as every provided object.
    explicit PipService(QObject *parent)
        : QObject(parent)
    {
    }

    // Whether the screen went picture-in-picture.
    virtual QCoro::Task<bool> enter();
    // Whether a live screen that could go picture-in-picture is open; nothing to do here.
    virtual void setActive(bool active);
};
