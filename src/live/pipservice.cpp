/*
 * Declines each request at once and ignores the active flag; neither method touches any state.
 */
#include "pipservice.h"

QCoro::Task<bool> PipService::enter()
{
    co_return false;
}

void PipService::setActive(bool)
{
}
