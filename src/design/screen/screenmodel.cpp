/*
 * Runs each load as a coroutine that sets the flags, awaits the subclass's read and announces the
 * outcome through changed; a counter tells the newest load from older ones.
 */
#include "screenmodel.h"

#include "core/async/zvstart.h"

ScreenModel::ScreenModel(const QLoggingCategory &category, LogNames names, QObject *parent, bool loadingAtFirst)
    : QObject(parent)
    , m_category(category)
    , m_names(names)
    , m_loading(loadingAtFirst)
{
}

void ScreenModel::startLoad()
{
    zvStart(load(), m_category, m_names.loading);
}

void ScreenModel::startRefresh()
{
    zvStart(load(true), m_category, m_names.refreshing);
}

QCoro::Task<> ScreenModel::load(bool quiet)
{
    ++m_loads;
    const LateGuard guard(this, m_loads);
    if (!prepare()) {
        m_loading = false;
        m_refreshing = false;
        m_error = {};
        Q_EMIT changed();
        co_return;
    }
    // Worked out before m_error is cleared below, since a standing failure makes even a quiet load
    // show as loading.
    const bool quietly = quiet && showsContent() && !hasError();
    m_loading = !quietly;
    m_refreshing = quietly;
    m_error = {};
    Q_EMIT changed();
    try {
        co_await read(guard);
        // A superseded load leaves the flags alone: they belong to the newer one.
        if (!guard)
            co_return;
    } catch (...) {
        if (!guard)
            co_return;
        m_error = ZvError::fromCurrentException();
        readFailed();
    }
    m_loading = false;
    m_refreshing = false;
    Q_EMIT changed();
}
