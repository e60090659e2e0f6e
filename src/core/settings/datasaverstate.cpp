/*
 * Loads two switches from the preferences, then polls the host's network channel on a timer to
 * learn whether the connection is cellular. The setters change the member, signal, and then store,
 * so readers see the new value at once. After an await, members are touched only once the guard
 * has been checked.
 */
#include "datasaverstate.h"

#include "core/app/appcontext.h"
#include "core/async/lateguard.h"
#include "core/channels/methodchannel.h"
#include "core/diag/zvlog.h"
#include "core/settings/preferencekeys.h"

#include <QTimer>

DataSaverState::DataSaverState(QObject *parent)
    : QObject(parent)
{
}

DataSaverState::~DataSaverState() = default;

QCoro::Task<> DataSaverState::load()
{
    const LateGuard guard(this);
    m_enabled = zvApp().preferences().get(PreferenceKeys::dataSaver);
    m_autoOnCellular = zvApp().preferences().get(PreferenceKeys::dataSaverAutoCellular);
    // This first probe stays silent: the signal at the end of `load` covers the switches and the
    // connection together.
    co_await refreshConnectivity(false);
    if (!guard)
        co_return;
    // A repeated `load` must not leave two timers probing; on the first one the pointer is null
    // and the delete does nothing.
    delete m_probeTimer;
    m_probeTimer = new QTimer(this);
    m_probeTimer->setInterval(probeIntervalMs);
    connect(m_probeTimer, &QTimer::timeout, this, [this] {
        zvStart(refreshConnectivity(true), lcCare(), "probing the connection");
    });
    m_probeTimer->start();
    Q_EMIT changed();
}

QCoro::Task<> DataSaverState::setEnabled(bool on)
{
    if (on == m_enabled)
        co_return;
    m_enabled = on;
    Q_EMIT changed();
    zvApp().preferences().set(PreferenceKeys::dataSaver, on);
}

QCoro::Task<> DataSaverState::setAutoOnCellular(bool on)
{
    if (on == m_autoOnCellular)
        co_return;
    m_autoOnCellular = on;
    Q_EMIT changed();
    zvApp().preferences().set(PreferenceKeys::dataSaverAutoCellular, on);
}

QCoro::Task<> DataSaverState::refreshConnectivity(bool notifyIfChanged)
{
    const LateGuard guard(this);
    bool cellular = false;
    try {
        MethodChannel channel(QStringLiteral("zelvane/network"));
        QString method = QStringLiteral("isCellular");
        const QVariant reply = co_await channel.invokeMethod(std::move(method));
        // Only the boolean true counts: "true" or 1 are not an answer this channel gives.
        cellular = reply.typeId() == QMetaType::Bool && reply.toBool();
    } catch (...) {
        ZvLog::swallowed(lcCare(), "the connection's kind is unknown");
        cellular = false;
    }
    // A failed probe counts as not cellular, so an error after a cellular reading turns `cellular`
    // off and is signalled like a real change.
    if (!guard || cellular == m_cellular)
        co_return;
    m_cellular = cellular;
    if (notifyIfChanged)
        Q_EMIT changed();
}

void DataSaverState::dispose()
{
    // The QPointer clears itself, so a second call is harmless.
    delete m_probeTimer;
}
