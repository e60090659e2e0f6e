/*
 * Runs the cast sheet's entries through CastService and reports back by signal. Each showing or
 * hiding moves m_showing on, and every coroutine notes that number before it waits, so an answer
 * meant for an earlier showing is dropped. An entry that went through ends with `finished`, which
 * closes the sheet.
 */
#include "castsheetmodel.h"

#include "castservice.h"
#include "core/async/lateguard.h"
#include "core/net/webaddress.h"
#include "core/text/s.h"

bool CastSheetModel::canCopy() const
{
    return WebAddress::isWebAddress(m_streamUrl.trimmed());
}

void CastSheetModel::setShown(bool shown)
{
    if (m_shown == shown)
        return;
    m_shown = shown;
    // Checking m_shown alone would let an answer from before a quick close and reopen through; the
    // new number rules it out.
    ++m_showing;
    // The entry starts hidden on each showing until the host has answered again.
    m_airPlaySupported = false;
    Q_EMIT changed();
    if (shown)
        zvStart(askAirPlay(), lcLive(), "asking for AirPlay");
}

QCoro::Task<> CastSheetModel::askAirPlay()
{
    const LateGuard guard(this, m_showing);
    const bool supported = co_await CastService::supportsAirPlayPicker();
    if (!guard || !m_shown)
        co_return;
    m_airPlaySupported = supported;
    Q_EMIT changed();
}

QCoro::Task<> CastSheetModel::airPlay()
{
    const LateGuard guard(this, m_showing);
    const bool shownPicker = co_await CastService::showAirPlayPicker();
    if (!guard || !m_shown)
        co_return;
    if (!shownPicker)
        Q_EMIT notice(S::castUnavailable());
    // The sheet closes whether or not the picker came up; a failure only adds the notice, sent
    // first.
    Q_EMIT finished();
}

QCoro::Task<> CastSheetModel::share()
{
    const LateGuard guard(this, m_showing);
    co_await CastService::shareLive(m_channelName, m_username);
    if (guard && m_shown)
        Q_EMIT finished();
}

QCoro::Task<> CastSheetModel::openInBrowser()
{
    const LateGuard guard(this, m_showing);
    co_await CastService::openInBrowser(m_username);
    // A browser that could not open says nothing: the sheet just closes.
    if (guard && m_shown)
        Q_EMIT finished();
}

void CastSheetModel::chooseCopy()
{
    if (!m_shown || !CastService::copyStreamUrl(m_streamUrl))
        return;
    Q_EMIT notice(S::copied());
    Q_EMIT finished();
}
