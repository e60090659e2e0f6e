/*
 * Checks how profile fields are cleaned, judged and turned into JSON. Each row of the rules table
 * builds a form, passes it through normalised() and compares the list from problems() with the
 * expected one, order included. The later tests follow the same normalised() copy into toJson()
 * and look at the text sent. Nothing is shared between tests, so rows can be added or moved
 * freely.
 */
#include "account/profilefields.h"

#include <QJsonObject>
#include <QTest>

using Field = ProfileFields::Field;
using Fault = ProfileFields::Fault;
using Problem = ProfileFields::Problem;

// QTest carries table cells as QVariant, so both column types of rules_data() are declared as
// meta-types, at global scope as the macro requires.
Q_DECLARE_METATYPE(ProfileFields)
Q_DECLARE_METATYPE(QList<ProfileFields::Problem>)

namespace {

// Fills one field and leaves the others empty. Empty fields raise no problem, as the first row of
// rules_data() shows, so whatever a row reports comes from the field it set.
ProfileFields with(Field field, const QString &value)
{
    ProfileFields f;
    // A new Field value needs a case here: without one its rows would get an empty form back.
    switch (field) {
    case Field::DisplayName: f.displayName = value; break;
    case Field::Email: f.email = value; break;
    case Field::Phone: f.phone = value; break;
    case Field::Bio: f.bio = value; break;
    case Field::DonateLink: f.donateLink = value; break;
    }
    return f;
}

} // namespace

class TestProfileFields : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rules_data()
    {
        QTest::addColumn<ProfileFields>("fields");
        QTest::addColumn<QList<Problem>>("expected");
        using L = QList<Problem>;

        QTest::newRow("every field empty") << ProfileFields() << L{};
        // The limit counts characters, not bytes: these 50 letters take 100 bytes in UTF-8 and
        // still pass.
        QTest::newRow("name at the limit") << with(Field::DisplayName, QString(50, u'ن')) << L{};
        QTest::newRow("name over the limit") << with(Field::DisplayName, QString(51, u'a')) << L{{Field::DisplayName, Fault::TooLong}};
        QTest::newRow("plain e-mail") << with(Field::Email, "sara@dev.zelvane.test") << L{};
        QTest::newRow("e-mail without a domain dot") << with(Field::Email, "sara@localhost") << L{{Field::Email, Fault::BadEmail}};
        QTest::newRow("e-mail with two @") << with(Field::Email, "a@b@c.test") << L{{Field::Email, Fault::BadEmail}};
        QTest::newRow("e-mail with a space") << with(Field::Email, "sa ra@x.test") << L{{Field::Email, Fault::BadEmail}};
        // 250 letters and the 7 characters of "@x.test" make 257. The length is the only problem
        // reported for the address.
        QTest::newRow("e-mail too long") << with(Field::Email, QString(250, u'a') + "@x.test") << L{{Field::Email, Fault::TooLong}};
        QTest::newRow("Iranian mobile") << with(Field::Phone, "09121234567") << L{};
        // Twelve digits with a leading plus; spaces, brackets and a hyphen between groups are
        // accepted.
        QTest::newRow("international with groups") << with(Field::Phone, "+98 (912) 123-4567") << L{};
        QTest::newRow("Persian digits") << with(Field::Phone, "۰۹۱۲۱۲۳۴۵۶۷") << L{};
        QTest::newRow("Arabic-Indic digits") << with(Field::Phone, "٠٩١٢١٢٣٤٥٦٧") << L{};
        // Five digits here and sixteen in the next row: a wrong length in a phone is BadPhone
        // either way, not TooLong.
        QTest::newRow("phone too short") << with(Field::Phone, "12345") << L{{Field::Phone, Fault::BadPhone}};
        QTest::newRow("phone too long") << with(Field::Phone, "1234567890123456") << L{{Field::Phone, Fault::BadPhone}};
        QTest::newRow("phone with letters") << with(Field::Phone, "0912abc4567") << L{{Field::Phone, Fault::BadPhone}};
        // The eleven digits alone would pass, as in the Iranian mobile row; the plus is accepted
        // in front but not between digits.
        QTest::newRow("plus inside a phone") << with(Field::Phone, "0912+1234567") << L{{Field::Phone, Fault::BadPhone}};
        QTest::newRow("bio at the limit") << with(Field::Bio, QString(500, u'x')) << L{};
        QTest::newRow("bio over the limit") << with(Field::Bio, QString(501, u'x')) << L{{Field::Bio, Fault::TooLong}};
        QTest::newRow("https link") << with(Field::DonateLink, "https://pay.example/sara") << L{};
        // The scheme is matched without regard to case.
        QTest::newRow("http link in capitals") << with(Field::DonateLink, "HTTP://pay.example") << L{};
        // A link saved without a scheme opens as https: it does not block a later save.
        QTest::newRow("link without a scheme") << with(Field::DonateLink, "pay.example/sara") << L{};
        // A text with a foreign scheme must not be taken for a bare host and given https, as the
        // row above is.
        QTest::newRow("script link") << with(Field::DonateLink, "javascript:alert(1)") << L{{Field::DonateLink, Fault::BadLink}};
        QTest::newRow("file link") << with(Field::DonateLink, "file:///etc/passwd") << L{{Field::DonateLink, Fault::BadLink}};
        QTest::newRow("mail link") << with(Field::DonateLink, "mailto:sara@pay.example") << L{{Field::DonateLink, Fault::BadLink}};
        QTest::newRow("our own scheme") << with(Field::DonateLink, "zelvane://live/sara") << L{{Field::DonateLink, Fault::BadLink}};
        QTest::newRow("link without a host") << with(Field::DonateLink, "https://") << L{{Field::DonateLink, Fault::BadLink}};
        // Trimming removes blanks at the ends only, so the one inside the path remains and spoils
        // the link.
        QTest::newRow("link with a blank") << with(Field::DonateLink, "pay.example/my page") << L{{Field::DonateLink, Fault::BadLink}};

        ProfileFields all;
        all.displayName = QString(60, u'a');
        all.email = "nope";
        all.phone = "12";
        all.bio = QString(600, u'b');
        all.donateLink = "ftp://x.test";
        // The list is compared element by element, so problems() must report one problem for each
        // bad field in this order.
        QTest::newRow("all wrong, in field order")
            << all << L{{Field::DisplayName, Fault::TooLong}, {Field::Email, Fault::BadEmail}, {Field::Phone, Fault::BadPhone}, {Field::Bio, Fault::TooLong}, {Field::DonateLink, Fault::BadLink}};
    }

    void rules()
    {
        QFETCH(ProfileFields, fields);
        QFETCH(QList<Problem>, expected);
        // problems() judges the normalised copy, which is why phones in Persian or Arabic-Indic
        // digits can pass.
        QCOMPARE(fields.normalised().problems(), expected);
    }

    // What is saved is trimmed, with the phone in Latin digits; all five keys always go.
    void normalisedAndSent()
    {
        ProfileFields typed;
        typed.displayName = "  Sara  ";
        typed.email = " sara@x.test\n";
        // Persian digits in the first two groups, Arabic-Indic in the last. The outer blanks go
        // and the single blanks between groups stay, giving "0912 123 4567".
        typed.phone = " ۰۹۱۲ ۱۲۳ ٤٥٦٧ ";
        typed.bio = "\tNight talks ";
        const QJsonObject sent = typed.normalised().toJson();
        // QJsonObject returns its keys sorted, so the expected names stand in alphabetical order.
        QCOMPARE(sent.keys(), (QStringList{"bio", "display_name", "donate_link", "email", "phone"}));
        QCOMPARE(sent.value("display_name").toString(), QStringLiteral("Sara"));
        QCOMPARE(sent.value("email").toString(), QStringLiteral("sara@x.test"));
        QCOMPARE(sent.value("phone").toString(), QStringLiteral("0912 123 4567"));
        QCOMPARE(sent.value("bio").toString(), QStringLiteral("Night talks"));
        // A missing key would read as an empty string too; the key list above is what proves the
        // empty link is sent.
        QCOMPARE(sent.value("donate_link").toString(), QString());
    }

    // A link saved earlier without a scheme goes back in the form it opens in, which the service takes.
    void donateLinkAsSent_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        QTest::newRow("no scheme, padded") << " pay.example/sara "
                                           << "https://pay.example/sara";
        // The part before the colon could pass for a scheme, yet it must be read as a host with
        // its port. The Persian path goes out as typed, without percent-encoding.
        QTest::newRow("host and port") << "pay.example:8443/سارا"
                                       << "https://pay.example:8443/سارا";
        QTest::newRow("https kept") << "https://pay.example/Sara"
                                    << "https://pay.example/Sara";
        // Only the scheme is lowered; the capital in the host stays.
        QTest::newRow("scheme in capitals") << "HTTP://Pay.example/Sara"
                                            << "http://Pay.example/Sara";
        // A link that problems() refuses is left unchanged by normalised(), with no https put
        // before it, so the check still sees what was typed.
        QTest::newRow("no link, as typed") << "mailto:sara@pay.example"
                                           << "mailto:sara@pay.example";
        QTest::newRow("empty") << ""
                               << "";
    }

    void donateLinkAsSent()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        ProfileFields fields;
        fields.donateLink = typed;
        QCOMPARE(fields.normalised().toJson().value("donate_link").toString(), sent);
    }
};

// No GUI application is needed here. The .moc include below is required because the Q_OBJECT class
// is defined in this source file.
QTEST_GUILESS_MAIN(TestProfileFields)
#include "tst_profilefields.moc"
