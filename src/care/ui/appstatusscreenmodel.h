#pragma once

#include "care/apppresenceservice.h"
#include "core/async/zvstart.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QVariantList>
#include <functional>
#include <optional>

// "App insights": the service's usage figures for the site administrator. A reload keeps the figures
// already shown; a failed one shows its text above them.
class AppStatusScreenModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool hasStats READ hasStats NOTIFY changed)
    // The four tiles, in order: {label (a name of S), value, glyph, tint}.
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY changed)
    // The panel's rows: {label (a name of S), value (text)}.
    Q_PROPERTY(QVariantList moreRows READ moreRows NOTIFY changed)

public:
    using Fetch = std::function<QCoro::Task<AppPresenceStats>()>;

    // Reads through its own AppPresenceService on the app's client unless given `fetch`.
    explicit AppStatusScreenModel(QObject *parent = nullptr);
    AppStatusScreenModel(Fetch fetch, QObject *parent);

    bool loading() const { return m_loading; }
    QString error() const { return m_error; }
    bool hasStats() const { return m_stats.has_value(); }
    const std::optional<AppPresenceStats> &stats() const { return m_stats; }
    QVariantList tiles() const;
    QVariantList moreRows() const;

    Q_INVOKABLE void refresh() { zvStart(load(), lcCare(), "loading the app status"); }
    QCoro::Task<> load();

Q_SIGNALS:
    void changed();

private:
    Fetch m_fetch;
    bool m_loading = true;
    QString m_error;
    std::optional<AppPresenceStats> m_stats;
    quint64 m_generation = 0;
};
