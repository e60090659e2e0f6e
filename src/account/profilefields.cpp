#include "profilefields.h"

#include "core/net/webaddress.h"

#include <QRegularExpression>

QString ProfileFields::latinDigits(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        if (u >= 0x06F0 && u <= 0x06F9)
            c = QChar(u'0' + (u - 0x06F0));
        else if (u >= 0x0660 && u <= 0x0669)
            c = QChar(u'0' + (u - 0x0660));
    }
    return out;
}

namespace {

// A donate link as it is saved: one without a scheme ("pay.example/sara", as links were once saved)
// with the "https://" it opens with, the scheme in small letters; anything else as typed (the rules
// refuse what is no link).
QString savedLink(const QString &typed)
{
    if (!WebAddress::typedLink(typed))
        return typed;
    const QString link = WebAddress::withScheme(typed);
    const qsizetype colon = link.indexOf(u':');
    return link.left(colon).toLower() + link.mid(colon);
}

} // namespace

ProfileFields ProfileFields::normalised() const
{
    ProfileFields f;
    f.displayName = displayName.trimmed();
    f.email = email.trimmed();
    f.phone = latinDigits(phone).trimmed();
    f.bio = bio.trimmed();
    f.donateLink = savedLink(donateLink.trimmed());
    return f;
}

namespace {

bool emailShape(const QString &email)
{
    // One "@", no white space, a dot inside the domain part.
    static const QRegularExpression shape(QStringLiteral("^[^@\\s]+@[^@\\s.]+(\\.[^@\\s.]+)+$"));
    return shape.match(email).hasMatch();
}

bool phoneShape(const QString &phone)
{
    // An optional "+", then 7 to 15 digits, which spaces, dashes and brackets may group.
    static const QRegularExpression allowed(QStringLiteral("^\\+?[0-9 ()\\-]+$"));
    if (!allowed.match(phone).hasMatch())
        return false;
    qsizetype digits = 0;
    for (const QChar c : phone)
        digits += c.isDigit() ? 1 : 0;
    return digits >= 7 && digits <= 15;
}

} // namespace

QList<ProfileFields::Problem> ProfileFields::problems() const
{
    QList<Problem> list;
    if (displayName.size() > displayNameMax)
        list << Problem{Field::DisplayName, Fault::TooLong};
    if (email.size() > emailMax)
        list << Problem{Field::Email, Fault::TooLong};
    else if (!email.isEmpty() && !emailShape(email))
        list << Problem{Field::Email, Fault::BadEmail};
    if (!phone.isEmpty() && !phoneShape(phone))
        list << Problem{Field::Phone, Fault::BadPhone};
    if (bio.size() > bioMax)
        list << Problem{Field::Bio, Fault::TooLong};
    if (donateLink.size() > donateLinkMax)
        list << Problem{Field::DonateLink, Fault::TooLong};
    // The link rule the profile page opens by: one saved without a scheme opens as https and may stay.
    else if (!donateLink.isEmpty() && !WebAddress::typedLink(donateLink))
        list << Problem{Field::DonateLink, Fault::BadLink};
    return list;
}

QJsonObject ProfileFields::toJson() const
{
    return {{QStringLiteral("display_name"), displayName},
            {QStringLiteral("email"), email},
            {QStringLiteral("phone"), phone},
            {QStringLiteral("bio"), bio},
            {QStringLiteral("donate_link"), donateLink}};
}
