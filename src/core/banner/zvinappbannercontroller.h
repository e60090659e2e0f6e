#pragma once

#include "zvbannerdata.h"
#include "core/async/zvtimer.h"

#include <QJSValue>
#include <QObject>
#include <QQmlEngine>
#include <chrono>
#include <memory>
#include <optional>

// The banner that drops over the whole app: at most one at a time, gone by itself 12 s after the
// last show. The app root makes one for the whole run; ZvInAppBannerHost draws it.
class ZvInAppBannerController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(ZvBannerData banner READ bannerOrEmpty NOTIFY changed)

public:
    static constexpr std::chrono::milliseconds hideAfter{12'000};

    explicit ZvInAppBannerController(QObject *parent = nullptr);
    explicit ZvInAppBannerController(ZvTimerFactory timers, QObject *parent = nullptr);
    ~ZvInAppBannerController() override;

    // Replaces whatever is shown and starts the 12 s anew.
    void show(const ZvBannerData &banner);
    void show(const QString &title, const QString &message = {}, const QString &actionLabel = {},
              std::function<void()> onTap = {});
    // From QML, with named arguments: show({ title, message, actionLabel, onTap }).
    Q_INVOKABLE void show(const QJSValue &arguments);

    Q_INVOKABLE void hide();
    // The texts a shown banner reads anew (its action label) have changed, e.g. the language: it is
    // announced again, so the card shows them. The timer runs on.
    void textsChanged();
    // The card's action button: the banner goes first, then its action runs.
    Q_INVOKABLE void tapAction();
    // Cancels a pending hide; the controller does nothing afterwards. Its owner frees it.
    Q_INVOKABLE void dispose();

    bool shown() const { return m_banner.has_value(); }
    const std::optional<ZvBannerData> &banner() const { return m_banner; }
    ZvBannerData bannerOrEmpty() const { return m_banner.value_or(ZvBannerData()); }
    bool hideTimerRunning() const { return bool(m_hideTimer); }
    bool isDisposed() const { return m_disposed; }

Q_SIGNALS:
    void changed();

private:
    ZvTimerFactory m_timers;
    std::optional<ZvBannerData> m_banner;
    std::unique_ptr<ZvOneShotTimer> m_hideTimer;
    bool m_disposed = false;
};
