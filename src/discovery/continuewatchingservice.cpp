#include "continuewatchingservice.h"

#include "core/diag/zvlog.h"
#include "core/storage/preferences.h"

#include <QJsonArray>
#include <QJsonDocument>

ContinueWatchingService::ContinueWatchingService(QObject *parent)
    : QObject(parent)
{
}

void ContinueWatchingService::load()
{
    QList<StreamPreview> items;
    const QString text = Preferences::instance().getString(QLatin1String(storeKey)).value_or(QString());
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (document.isArray()) {
        try {
            for (const QJsonValue &entry : document.array()) {
                if (!entry.isObject())
                    continue;
                StreamPreview preview = StreamPreview::fromCacheJson(entry.toObject());
                if (!preview.username().isEmpty())
                    items.append(std::move(preview));
            }
        } catch (const std::exception &) {
            // One entry of the wrong shape means the list can't be trusted.
            ZvLog::swallowed(lcDiscovery(), "the continue-watching list is damaged");
            items.clear();
        }
    }
    m_items = std::move(items);
    Q_EMIT changed();
}

void ContinueWatchingService::remember(const StreamPreview &preview)
{
    const QString key = StreamPreview::channelKey(preview.username());
    if (key.isEmpty())
        return;
    // A playlist address goes stale within minutes; the live screen asks for a fresh one.
    StreamPreview::Fields fields = preview.fields();
    fields.hlsUrl.reset();

    QList<StreamPreview> items{StreamPreview(std::move(fields))};
    for (const StreamPreview &entry : std::as_const(m_items)) {
        if (items.size() >= limit)
            break;
        if (StreamPreview::channelKey(entry.username()) != key)
            items.append(entry);
    }
    m_items = std::move(items);
    Q_EMIT changed();
    store();
}

void ContinueWatchingService::remove(const QString &username)
{
    const QString key = StreamPreview::channelKey(username);
    if (key.isEmpty())
        return;
    m_items.removeIf([&](const StreamPreview &entry) { return StreamPreview::channelKey(entry.username()) == key; });
    Q_EMIT changed();
    store();
}

void ContinueWatchingService::clear()
{
    m_items.clear();
    Q_EMIT changed();
    Preferences::instance().remove(QLatin1String(storeKey));
}

QVariantList ContinueWatchingService::itemsList() const
{
    QVariantList list;
    list.reserve(m_items.size());
    for (const StreamPreview &entry : m_items)
        list.append(QVariant::fromValue(entry));
    return list;
}

void ContinueWatchingService::store() const
{
    QJsonArray list;
    for (const StreamPreview &entry : m_items)
        list.append(entry.toCacheJson());
    Preferences::instance().setString(QLatin1String(storeKey),
                                      QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact)));
}
