#pragma once

#include "core/registry/providers.h"
#include "streampreview.h"

#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

// The channels the viewer opened lately, newest first, kept across runs in the preferences store.
// The live screen remembers each channel it opens; the home page offers them again.
//
// The store answers at once, so every operation is done when it returns. Writes that fail are
// dropped: the list shown stays as changed and the next successful write catches the store up.
class ContinueWatchingService : public QObject, public ProvidedSingleton<ContinueWatchingService>
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QVariantList items READ itemsList NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)

public:
    static constexpr const char *storeKey = "zv_continue_watching_v1";
    static constexpr int limit = 18;

    explicit ContinueWatchingService(QObject *parent);

    const QList<StreamPreview> &items() const { return m_items; }
    int count() const { return int(m_items.size()); }

    // Reads the stored list; anything damaged reads as an empty list. Announces in every case.
    void load();
    // Puts the channel first (replacing one of the same name, trimmed and in any case), without its
    // playlist address; keeps the newest 18. A blank user name changes nothing.
    Q_INVOKABLE void remember(const StreamPreview &preview);
    Q_INVOKABLE void remove(const QString &username);
    Q_INVOKABLE void clear();

Q_SIGNALS:
    void changed();

private:
    QVariantList itemsList() const;
    void store() const;

    QList<StreamPreview> m_items;
};
