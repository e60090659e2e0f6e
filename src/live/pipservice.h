#pragma once

#include <QCoroTask>

// Picture-in-picture. The desktop window has no system picture-in-picture mode, so entering always
// declines and the live screen says so.
class PipService
{
public:
    static PipService &instance();

    QCoro::Task<bool> enter();
    // Whether a live screen that could go picture-in-picture is open; nothing to do here.
    void setActive(bool active);
};
