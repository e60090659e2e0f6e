#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

// The five fields of the own profile editor, and the rules a save must pass before it is sent.
struct ProfileFields
{
    QString displayName;
    QString email;
    QString phone;
    QString bio;
    QString donateLink;

    enum class Field {
        DisplayName,
        Email,
        Phone,
        Bio,
        DonateLink
    };
    enum class Fault {
        TooLong,
        BadEmail,
        BadPhone,
        BadLink
    };
    struct Problem
    {
        Field field;
        Fault fault;
        bool operator==(const Problem &) const = default;
    };

    static constexpr int displayNameMax = 50;
    static constexpr int emailMax = 254;
    static constexpr int bioMax = 500;
    static constexpr int donateLinkMax = 300;

    // Each field trimmed; the phone with Persian and Arabic-Indic digits as Latin ones; a donate link
    // without a scheme with "https://" in front, and its scheme in small letters.
    ProfileFields normalised() const;
    // What keeps the normalised fields from being saved, in field order; empty when they may go.
    // Every field may be left empty; a donate link is refused when it is no link the profile page
    // opens (WebAddress::typedLink), so one saved without a scheme does not block later saves.
    QList<Problem> problems() const;
    // The service's keys, all five always present.
    QJsonObject toJson() const;

    bool operator==(const ProfileFields &) const = default;

    // Persian (U+06F0..) and Arabic-Indic (U+0660..) digits as 0..9; everything else unchanged.
    static QString latinDigits(const QString &text);
};
