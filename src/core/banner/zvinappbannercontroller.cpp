/*
 * Keeps at most one banner and the one-shot timer that takes it away. The show overloads funnel
 * into the one taking a ZvBannerData, which stores the banner, emits changed and arms the timer;
 * the timer, a tap on the action and an outside call all end in hide(). After dispose() neither
 * show nor tapAction has an effect.
 */
#include "zvinappbannercontroller.h"

ZvInAppBannerController::ZvInAppBannerController(QObject *parent)
    : ZvInAppBannerController(zvQtTimerFactory(), parent)
{
}

ZvInAppBannerController::ZvInAppBannerController(ZvTimerFactory timers, QObject *parent)
    : QObject(parent)
    , m_timers(std::move(timers))
{
}

ZvInAppBannerController::~ZvInAppBannerController() = default;

void ZvInAppBannerController::show(const ZvBannerData &banner)
{
    if (m_disposed)
        return;
    // The old timer goes before the new banner, so no banner leaves earlier than 12 s after its show.
    m_hideTimer.reset();
    m_banner = banner;
    Q_EMIT changed();
    m_hideTimer = m_timers(hideAfter, [this] { hide(); });
}

void ZvInAppBannerController::show(const QString &title, const QString &message, const QString &actionLabel,
                                   std::function<void()> onTap)
{
    show(ZvBannerData(title, message, actionLabel, std::move(onTap)));
}

void ZvInAppBannerController::show(const QJSValue &arguments)
{
    const auto textOf = [&](const char *name) {
        const QJSValue value = arguments.property(QLatin1String(name));
        // toString() would turn an undefined or null property into the words "undefined" or
        // "null".
        return value.isUndefined() || value.isNull() ? QString() : value.toString();
    };
    std::function<void()> onTap;
    const QJSValue action = arguments.property(QStringLiteral("onTap"));
    if (action.isCallable())
        onTap = [action]() mutable { action.call(); };
    show(textOf("title"), textOf("message"), textOf("actionLabel"), std::move(onTap));
}

void ZvInAppBannerController::hide()
{
    m_hideTimer.reset();
    if (!m_banner)
        return;
    m_banner.reset();
    Q_EMIT changed();
}

void ZvInAppBannerController::textsChanged()
{
    if (!m_disposed && m_banner)
        Q_EMIT changed();
}

void ZvInAppBannerController::tapAction()
{
    if (m_disposed || !m_banner || !m_banner->showsAction())
        return;
    // Copied, since hide() destroys the banner that owns the function; running it last lets an
    // action show a new banner that stays.
    const std::function<void()> action = m_banner->onTap();
    hide();
    action();
}

void ZvInAppBannerController::dispose()
{
    m_hideTimer.reset();
    m_disposed = true;
}
