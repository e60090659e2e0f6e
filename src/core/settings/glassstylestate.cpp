/*
 * Moves the intensity between memory and the preferences, limiting it in both directions, so an
 * out-of-range stored number never reaches the readers.
 */
#include "glassstylestate.h"

#include "core/app/appcontext.h"
#include "core/settings/preferencekeys.h"

#include <algorithm>
#include <cmath>

namespace {
double clamp01(double v)
{
    // NaN is tested first because std::clamp would hand it back unchanged; 1.7 becomes 1.0.
    return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0);
}
} // namespace

GlassStyleState::GlassStyleState(QObject *parent)
    : QObject(parent)
{
}

QCoro::Task<> GlassStyleState::load()
{
    m_intensity = clamp01(zvApp().preferences().get(PreferenceKeys::glassIntensity));
    Q_EMIT changed();
    co_return;
}

QCoro::Task<> GlassStyleState::setIntensity(double value)
{
    m_intensity = clamp01(value);
    Q_EMIT changed();
    zvApp().preferences().set(PreferenceKeys::glassIntensity, m_intensity);
    co_return;
}
