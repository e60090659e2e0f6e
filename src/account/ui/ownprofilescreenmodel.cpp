#include "ownprofilescreenmodel.h"

#include "core/registry/providers.h"
#include "design/s.h"
#include "session/authstate.h"

#include <QRegularExpression>

QString OwnProfileScreenModel::withoutLeadingNumber(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^\\d+\\s*"), QRegularExpression::UseUnicodePropertiesOption);
    QString out = text;
    out.remove(number);
    return out;
}

QString OwnProfileScreenModel::followersLabel(qint64 n)
{
    return withoutLeadingNumber(S::followers(n));
}

QString OwnProfileScreenModel::viewsLabel(qint64 n)
{
    return withoutLeadingNumber(S::views(n));
}

QCoro::Task<> OwnProfileScreenModel::signOutAndWait()
{
    if (AuthState *auth = Providers::get<AuthState>())
        co_await auth->logout();
}
