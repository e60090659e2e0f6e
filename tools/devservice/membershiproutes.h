#pragma once

#include <QDate>
#include <QHash>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonObject>

// The site membership at /api/site-membership.php: the monthly plans on sale, each account's plan
// and its days left, and a plan's purchase through the Zelo wallet's payment gateway (Pay makes the
// plan the account's for 30 days more). The status is also what the chat reads for GIF access.
//
// `plans` answers signed out too; `status` and `buy` need a signed-in account (else 401), `buy` the
// session's anti-forgery token (else 403). The plans come as an object keyed by slug, or as a list
// with ZELVANE_DEV_PLANS_FORM=list. `sara_dev` starts on Plus; every other account on none.
// State lives in memory and starts anew with every run.
class MembershipRoutes
{
public:
    static MembershipRoutes &shared();

    void install(QHttpServer &server);

    // The plans, highest level first, as the service keeps them.
    static const QJsonArray &plans();

private:
    struct Membership
    {
        QString plan; // a slug; empty for none
        QDate until; // the last day it holds
    };

    MembershipRoutes();

    QHttpServerResponse handle(const QHttpServerRequest &req);
    QJsonObject status(const QString &username);
    QHttpServerResponse buy(const QString &username, const QJsonObject &body, const QHttpServerRequest &req);
    // The account's membership, seeded on first use; a lapsed one reads as none.
    Membership &membership(const QString &username);

    bool m_listForm = false;
    QHash<QString, Membership> m_members; // by user name in lower case
};
