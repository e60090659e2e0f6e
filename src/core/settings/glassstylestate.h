/*
 * Offers QML one number: a write to `intensity` starts the `setIntensity` coroutine, and `changed`
 * makes bindings read it again.
 */
#pragma once

#include "core/async/zvstart.h"
#include "core/registry/providers.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>

// How frosted the glass surfaces look, 0 to 1.
class GlassStyleState : public QObject, public ProvidedSingleton<GlassStyleState>
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(double intensity READ intensity WRITE setIntensityNow NOTIFY changed)

public:
    // Holds until `load` or a setter has run.
    static constexpr double initialIntensity = 0.35;

    explicit GlassStyleState(QObject *parent);

    double intensity() const { return m_intensity; }

    QCoro::Task<> load();
    QCoro::Task<> setIntensity(double value);
    // A property's write function cannot be awaited, so the coroutine is started here and left to
    // run.
    void setIntensityNow(double value)
    {
        zvStart(setIntensity(value), lcStorage(), "keeping the glass intensity");
    }

Q_SIGNALS:
    void changed();

private:
    double m_intensity = initialIntensity;
};
