#pragma once

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>

// The own profile page reads the session itself; this holds what it can't say in QML: the counts'
// labels (the word of the counted text, without its number) and the sign-out.
class OwnProfileScreenModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    using QObject::QObject;

    // "followers" for `S.followers(n)`, "views" for `S.views(n)`: the leading digits and the
    // white space after them dropped.
    Q_INVOKABLE static QString followersLabel(qint64 n);
    Q_INVOKABLE static QString viewsLabel(qint64 n);
    static QString withoutLeadingNumber(const QString &text);

    // Ends the session at once, without asking; it ends even when the service can't be reached.
    Q_INVOKABLE void signOut() { signOutAndWait(); }
    QCoro::Task<> signOutAndWait();
};
