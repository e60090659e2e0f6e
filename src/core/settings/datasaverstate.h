#pragma once

#include "core/async/zvstart.h"
#include "core/registry/providers.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>

#include <QTimer>

// Lower data use: switched on by the user, or by itself on a cellular network when allowed. Readers
// apply the rule themselves: in force when `enabled`, or when `autoOnCellular` and `cellular`.
class DataSaverState : public QObject, public ProvidedSingleton<DataSaverState>
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabledNow NOTIFY changed)
    Q_PROPERTY(bool autoOnCellular READ autoOnCellular WRITE setAutoOnCellularNow NOTIFY changed)
    Q_PROPERTY(bool cellular READ cellular NOTIFY changed)
    Q_PROPERTY(bool inForce READ inForce NOTIFY changed)

public:
    static constexpr int probeIntervalMs = 45'000;

    explicit DataSaverState(QObject *parent);
    ~DataSaverState() override;

    bool enabled() const { return m_enabled; }
    bool autoOnCellular() const { return m_autoOnCellular; }
    bool cellular() const { return m_cellular; }
    bool inForce() const { return m_enabled || (m_autoOnCellular && m_cellular); }

    QCoro::Task<> load();
    QCoro::Task<> setEnabled(bool on);
    QCoro::Task<> setAutoOnCellular(bool on);
    void setEnabledNow(bool on) { zvStart(setEnabled(on), lcStorage(), "keeping the data saver switch"); }
    void setAutoOnCellularNow(bool on)
    {
        zvStart(setAutoOnCellular(on), lcStorage(), "keeping the data saver's cellular switch");
    }

    // One probe of the host's network channel.
    QCoro::Task<> refreshConnectivity(bool notifyIfChanged = false);
    void dispose();

    QTimer *probeTimer() const { return m_probeTimer; }

Q_SIGNALS:
    void changed();

private:
    bool m_enabled = false;
    bool m_autoOnCellular = true;
    bool m_cellular = false;
    QPointer<QTimer> m_probeTimer;
};
