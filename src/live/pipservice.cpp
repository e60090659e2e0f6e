#include "pipservice.h"

PipService &PipService::instance()
{
    static PipService service;
    return service;
}

QCoro::Task<bool> PipService::enter()
{
    co_return false;
}

void PipService::setActive(bool)
{
}
