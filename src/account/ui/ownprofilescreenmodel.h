#pragma once

#include "core/async/zvstart.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <optional>

// The own profile page reads the session itself; this holds what it can't say in QML: the counts
// (the sign-in record carries none, so they are read from the user's public profile), their labels
// (the word of the counted text, without its number) and the sign-out.
class OwnProfileScreenModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The signed-in user's counts: the public profile's once it has been read, until then the session's.
    Q_PROPERTY(qint64 followerCount READ followerCount NOTIFY countsChanged)
    Q_PROPERTY(qint64 totalViews READ totalViews NOTIFY countsChanged)

public:
    explicit OwnProfileScreenModel(QObject *parent = nullptr);

    qint64 followerCount() const;
    qint64 totalViews() const;

    // Reads the counts again (the page does on opening, on a new user and when it is shown again).
    Q_INVOKABLE void refreshCounts()
    {
        zvStart(readCounts(), lcAccount(), "reading the own profile's counts");
    }
    QCoro::Task<> readCounts();

    // "followers" for `S.followers(n)`, "views" for `S.views(n)`: the leading digits and the
    // white space after them dropped.
    Q_INVOKABLE static QString followersLabel(qint64 n);
    Q_INVOKABLE static QString viewsLabel(qint64 n);
    static QString withoutLeadingNumber(const QString &text);

    // Ends the session at once, without asking; it ends even when the service can't be reached.
    Q_INVOKABLE void signOut() { zvStart(signOutAndWait(), lcAccount(), "signing out from the profile"); }
    QCoro::Task<> signOutAndWait();

Q_SIGNALS:
    void countsChanged();

private:
    struct Counts
    {
        QString username;
        qint64 followers = 0;
        qint64 views = 0;
    };
    // Those of the signed-in user only: after a switch of account the old ones are not shown.
    const Counts *countsOfViewer() const;

    std::optional<Counts> m_counts;
};
