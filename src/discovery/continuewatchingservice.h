#pragma once

#include "core/registry/providers.h"
#include "core/values/streampreview.h"

#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

class AuthState;

// The channels the viewer opened lately, newest first, kept across runs in the preferences store,
// one list for each account (and one for no one signed in): a switch of account shows that
// account's own list. The live screen remembers each channel it opens; the home page offers them again.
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
    static constexpr int limit = 18;

    explicit ContinueWatchingService(QObject *parent);

    const QList<StreamPreview> &items() const { return m_items; }
    int count() const { return int(m_items.size()); }

    // The store key of an account's list; the signed-out viewer's (0) is the list's key itself.
    static QString storeKeyFor(qint64 accountId);

    // Reads the stored list of the current account; anything damaged reads as an empty list.
    // Announces in every case.
    void load();
    // Follows the signed-in account from now on: its list is read whenever the account changes.
    void watchSession(AuthState *auth);
    // The list of another account (0: no one signed in) replaces the one shown.
    void setAccount(qint64 accountId);
    qint64 account() const { return m_account; }
    // Puts the channel first (replacing one of the same name, trimmed and in any case), without its
    // playlist address; keeps the newest 18. A blank user name changes nothing.
    Q_INVOKABLE void remember(const StreamPreview &preview);
    // The details of a channel already in the list fill in what its entry lacks (the avatar, the display
    // name, the pictures, the user id) where it stands; a channel not in the list changes nothing.
    void fillIn(const StreamPreview &details);
    Q_INVOKABLE void remove(const QString &username);
    Q_INVOKABLE void clear();

Q_SIGNALS:
    void changed();

private:
    QVariantList itemsList() const;
    void store() const;

    QList<StreamPreview> m_items;
    qint64 m_account = 0;
};
