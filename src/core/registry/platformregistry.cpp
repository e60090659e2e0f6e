/*
 * Keeps the layers in one vector searched by key from the front, so the order of registration also
 * sets that of `keys` and, reversed, of `clear`.
 */
#include "platformregistry.h"

PlatformRegistry &PlatformRegistry::instance()
{
    static PlatformRegistry registry;
    return registry;
}

void PlatformRegistry::registerLayer(const QString &key, std::unique_ptr<QObject> layer)
{
    for (Entry &entry : m_entries) {
        if (entry.key == key) {
            // The newcomer takes over the old place in the order, and the old layer is destroyed
            // here, so pointers to it become invalid.
            entry.layer = std::move(layer);
            return;
        }
    }
    m_entries.push_back({key, std::move(layer)});
}

QObject *PlatformRegistry::layer(const QString &key) const
{
    for (const Entry &entry : m_entries) {
        if (entry.key == key)
            return entry.layer.get();
    }
    return nullptr;
}

QStringList PlatformRegistry::keys() const
{
    QStringList keys;
    for (const Entry &entry : m_entries)
        keys << entry.key;
    return keys;
}

void PlatformRegistry::clear()
{
    // The last registered first: a layer may use one registered before it.
    while (!m_entries.empty())
        m_entries.pop_back();
}
