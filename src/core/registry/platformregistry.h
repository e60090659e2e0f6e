#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <vector>

// The layers through which the App library reaches the desktop (preferences, image loading, web
// view, ...). The host registers them at start, in its order, as an embedding registers its
// plugins; the App looks each up by its type, under the key the layer's class names once
// (`registryKey`). Tests register fakes the same way.
class PlatformRegistry
{
public:
    static PlatformRegistry &instance();

    // Takes ownership. A second layer under the same key replaces the first.
    void registerLayer(const QString &key, std::unique_ptr<QObject> layer);
    QObject *layer(const QString &key) const;
    template<typename T>
    T *find(const QString &key) const
    {
        return qobject_cast<T *>(layer(key));
    }
    // The same under T's own key: registerLayer<KeepAwake>(std::make_unique<ScreenSaverKeepAwake>()).
    template<typename T>
    void registerLayer(std::unique_ptr<T> layer)
    {
        registerLayer(keyOf(T::registryKey), std::move(layer));
    }
    template<typename T>
    T *find() const
    {
        return find<T>(keyOf(T::registryKey));
    }

    // The keys in the order they were registered.
    QStringList keys() const;
    // Drops every layer, the last registered first.
    void clear();

private:
    static QString keyOf(const char *key) { return QString::fromLatin1(key); }

    struct Entry
    {
        QString key;
        std::unique_ptr<QObject> layer;
    };
    std::vector<Entry> m_entries;
};
