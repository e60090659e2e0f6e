/*
 * Drives the edit-profile page's model against a scripted HTTP service and checks what it shows,
 * what it sends, and what it keeps after a refusal, a cancel or an early close. page() builds the
 * model on this fixture's user, session and picker, and its refresh copies m_fresh over m_user. A
 * test scripts replies on m_site, runs the model's coroutines with runSync() and then reads the
 * recorded requests through userPosts(). init() builds the service, environment and session anew
 * for each row, and cleanup() drops them in reverse order.
 */
#include "account/ui/editprofilescreenmodel.h"
#include "core/net/apiclient.h"
#include "core/text/s.h"
#include "session/authservice.h"
#include "support/fakeservice.h"
#include "support/testenv.h"

#include <QImage>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Answers the next pick as the test set it: a path, or a cancel.
class TestPicker final : public ImagePicker
{
public:
    // Empty means the user cancelled. The value stays until a test changes it, so repeated picks
    // give the same answer.
    std::optional<QString> next;
    // Finishes without suspending, so next has to be set before the model asks for a picture.
    QCoro::Task<std::optional<QString>> pickImage() override { co_return next; }
};

// The user the page opens with. Email, phone and donate link are left unset; the avatar and bio
// have values so that tests can tell a cached value from a fresh one.
ZvUser cachedUser()
{
    ZvUser::Details d;
    d.avatarUrl = QStringLiteral("https://cdn.test/old-avatar.png");
    d.bio = QStringLiteral("Night talks");
    return ZvUser(1001, QStringLiteral("sara_dev"), QStringLiteral("Sara"), d);
}

} // namespace

class TestEditProfileScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeService> m_site;
    // Built with the address of m_site, so it is created after the service and dropped before it.
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<AuthService> m_auth;
    // One directory for the whole run, deleted with the fixture. A file written again under the
    // same name replaces the earlier one.
    QTemporaryDir m_files;
    // What the model gets when it asks for the user. It is read at each call, so a change here is
    // seen without building a new page.
    std::optional<ZvUser> m_user;
    // What the session's refresh brings; none keeps the user as it is.
    std::optional<ZvUser> m_fresh;
    // Set by each refresh and cleared only by init() or a test, so clear it before the step whose
    // refresh is to be proved.
    bool m_refreshed = false;
    // The picker of the latest page() call. It is null before the first one, so set its answer
    // after page().
    TestPicker *m_picker = nullptr;

    // Builds a model but does not start it, which leaves the test room to arrange things first.
    // Dependencies not replaced here keep their defaults. The callbacks capture the fixture and
    // read its members when called, so a model must be gone before cleanup() resets them; the
    // tests ensure this by holding it in a local variable.
    std::unique_ptr<EditProfileScreenModel> page()
    {
        EditProfileScreenModel::Dependencies deps = EditProfileScreenModel::defaultDependencies();
        deps.user = [this] { return m_user; };
        deps.auth = [this] { return m_auth.get(); };
        // Has no co_await, so it runs to its end as soon as it is called, and m_user is already
        // replaced when the caller goes on.
        deps.refresh = [this]() -> QCoro::Task<> {
            m_refreshed = true;
            if (m_fresh)
                m_user = m_fresh;
            co_return;
        };
        m_picker = new TestPicker;
        auto model = std::make_unique<EditProfileScreenModel>(deps, m_picker);
        return model;
    }

    // Writes a one-colour picture of the given size into m_files and returns its path. The suffix
    // of the name picks the file format.
    QString picture(const QString &name, QSize size)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString path = m_files.filePath(name);
        // In the format its name says (a JPEG is written anew at the width asked; another format keeps its bytes).
        image.save(path);
        return path;
    }

    // Picks the recorded POSTs to the user endpoint with the given action, which is read from the
    // query and not from the body. Requests for the token or for other actions do not count, so
    // the size of the list tells how often one action was sent.
    QList<RecordedRequest> userPosts(const QString &action) const
    {
        QList<RecordedRequest> out;
        for (const RecordedRequest &r : m_site->requests()) {
            if (r.path == QLatin1String("/api/user.php") && r.method == "POST" && r.queryValue(QStringLiteral("action")) == action)
                out << r;
        }
        return out;
    }

private Q_SLOTS:
    // The order matters: the service must exist to give its address to the environment, and the
    // session is created on the shared client after that.
    void init()
    {
        m_site = std::make_unique<FakeService>();
        m_env = std::make_unique<TestEnv>(m_site->baseUrl());
        m_auth = std::make_unique<AuthService>(ApiClient::instance());
        // Answers any method with the token "tok", which saveSendsAllFiveFields() later looks for
        // in the request body.
        m_site->on("*", QStringLiteral("/api/mobile.php"), ScriptedReply::json({{"success", true}, {"csrf_token", "tok"}}));
        m_user = cachedUser();
        // Without this, a fresh user set by one row would still be there for the next.
        m_fresh.reset();
        m_refreshed = false;
    }

    void cleanup()
    {
        m_auth.reset();
        m_env.reset();
        m_site.reset();
    }

    void refreshTakesEveryUntouchedField_data()
    {
        // A byte array because setProperty() takes a C string. It returns false for a name the
        // model does not declare, so a renamed property fails the row instead of passing
        // unnoticed.
        QTest::addColumn<QByteArray>("typed"); // the property typed into before the refresh lands; "" for none
        QTest::addColumn<QString>("value");
        QTest::newRow("nothing typed") << QByteArray() << QString();
        // The typed values differ from both the cached and the fresh ones: "Typed" against "Sara"
        // and "Sara New". Whichever value wins can thus be told from the result.
        QTest::newRow("name typed") << QByteArray("name") << "Typed";
        QTest::newRow("email typed") << QByteArray("email") << "typed@x.test";
        QTest::newRow("phone typed") << QByteArray("phone") << "09121110000";
        QTest::newRow("bio typed") << QByteArray("bio") << "Typed";
        QTest::newRow("donate link typed") << QByteArray("donate") << "https://pay.test/typed";
    }

    // The fields start from the cached user; the refresh gives every field the user has not touched its
    // fresh value, keeps what was typed, and a save then sends the fresh values, not the cached ones.
    void refreshTakesEveryUntouchedField()
    {
        QFETCH(QByteArray, typed);
        QFETCH(QString, value);
        // For the save at the end.
        m_site->on("POST", QStringLiteral("/api/user.php"), ScriptedReply::json({{"success", true}}));
        ZvUser::Details d;
        d.email = QStringLiteral("fresh@x.test");
        d.phone = QStringLiteral("09120000001");
        d.bio = QStringLiteral("A new bio");
        d.donateLink = QStringLiteral("https://pay.test/new");
        d.avatarUrl = QStringLiteral("https://cdn.test/new.png");
        auto model = page();
        model->start();
        QCOMPARE(model->name(), QStringLiteral("Sara"));
        QCOMPARE(model->bio(), QStringLiteral("Night talks"));
        // Typed while the refresh is on its way.
        if (!typed.isEmpty())
            QVERIFY(model->setProperty(typed.constData(), value));
        // Set only now, after the typing: a refresh that start() ran earlier found m_fresh empty
        // and changed nothing.
        m_fresh = ZvUser(1001, QStringLiteral("sara_dev"), QStringLiteral("Sara New"), d);
        runSync(model->refreshMe());

        const QList<QPair<QByteArray, QString>> expected{{"name", "Sara New"}, {"email", "fresh@x.test"}, {"phone", "09120000001"}, {"bio", "A new bio"}, {"donate", "https://pay.test/new"}};
        for (const auto &[property, fresh] : expected)
            QCOMPARE(model->property(property.constData()).toString(), property == typed ? value : fresh);
        // The avatar shown stays the one the page opened with.
        QCOMPARE(model->avatarUrl(), QStringLiteral("https://cdn.test/old-avatar.png"));
        // What the refresh brought is no edit of the user's.
        QCOMPARE(model->dirty(), !typed.isEmpty());

        runSync(model->save());
        QCOMPARE(model->error(), QString());
        QCOMPARE(userPosts(QStringLiteral("update")).size(), 1);
        const QJsonObject sent = userPosts(QStringLiteral("update")).value(0).json();
        // The service's keys differ from the property names for two fields: name goes as
        // display_name and donate as donate_link. The values are compared with the properties,
        // which were checked above.
        const QList<QPair<QByteArray, QString>> keys{{"name", "display_name"}, {"email", "email"}, {"phone", "phone"}, {"bio", "bio"}, {"donate", "donate_link"}};
        for (const auto &[property, key] : keys)
            QCOMPARE(sent.value(key).toString(), model->property(property.constData()).toString());
    }

    void uploadAnswers_data()
    {
        QTest::addColumn<bool>("avatar");
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QString>("shown");
        // A placeholder, because the _data slot runs before init() and no service has an address
        // yet. The test puts the real one in.
        const QString site = QStringLiteral("%SITE%");
        // A bare name is completed with the site's address and the folder for avatars; banners
        // have a folder of their own.
        QTest::newRow("avatar: a bare file name") << true << QJsonObject{{"success", true}, {"avatar", "a1.jpg"}}
                                                  << site + "/uploads/avatars/a1.jpg";
        // A full address is shown as it came, here under the key "url" instead of "avatar".
        QTest::newRow("avatar: a full address") << true << QJsonObject{{"success", true}, {"url", "https://cdn.test/a2.jpg"}}
                                                << "https://cdn.test/a2.jpg";
        // Still a success: the old picture stays and no error is shown.
        QTest::newRow("avatar: no address keeps the old") << true << QJsonObject{{"success", true}}
                                                          << "https://cdn.test/old-avatar.png";
        QTest::newRow("banner: a bare file name") << false << QJsonObject{{"success", true}, {"banner", "b1.jpg"}}
                                                  << site + "/uploads/banners/b1.jpg";
    }

    // A picked JPEG goes up scaled to its width, as a JPEG; the answer becomes the shown address,
    // and the session is refreshed whatever the answer held.
    void uploadAnswers()
    {
        QFETCH(bool, avatar);
        QFETCH(QJsonObject, reply);
        QFETCH(QString, shown);
        shown.replace(QStringLiteral("%SITE%"), m_site->baseUrl());
        m_site->on("POST", QStringLiteral("/api/user.php"), ScriptedReply::json(reply));
        auto model = page();
        model->start();
        // Waits for the refresh that start() brings and clears the flag, so that the check after
        // the upload can only be met by the upload's own refresh.
        QTRY_VERIFY(m_refreshed);
        m_refreshed = false;
        // The size is 3000 by 600, so the width of the sent picture shows whether it was scaled.
        m_picker->next = picture(QStringLiteral("wide.jpg"), QSize(3000, 600));
        runSync(avatar ? model->pickAvatar() : model->pickBanner());
        QVERIFY(m_refreshed);
        QVERIFY(!model->saving());
        QCOMPARE(model->error(), QString());
        QCOMPARE(avatar ? model->avatarUrl() : model->bannerUrl(), shown);

        const QList<RecordedRequest> sent = userPosts(avatar ? QStringLiteral("upload-avatar") : QStringLiteral("upload-banner"));
        QCOMPARE(sent.size(), 1);
        const QByteArray body = sent[0].body;
        const QByteArray field = avatar ? "avatar" : "banner";
        // Checks the headers of the multipart body: the field is named after the kind of picture
        // and carries a file name, whatever that name is.
        QVERIFY(body.contains("name=\"" + field + "\"; filename=\""));
        QVERIFY(body.contains("Content-Type: image/jpeg"));
        // A part's headers end at an empty line, so the picture starts 4 bytes after that mark
        // begins and runs up to the "\r\n--" of the next boundary. This works while the picture is
        // the first part of the body.
        const qsizetype start = body.indexOf("\r\n\r\n") + 4;
        // Decoding the sent bytes proves that they are a whole picture; unreadable data would give
        // a null image of width 0.
        const QImage up = QImage::fromData(body.mid(start, body.indexOf("\r\n--", start) - start));
        QCOMPARE(up.width(), avatar ? EditProfileScreenModel::avatarWidth : EditProfileScreenModel::bannerWidth);
    }

    void uploadRefusals_data()
    {
        QTest::addColumn<bool>("picture");
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QString>("error");
        // How many uploads the service should have seen.
        QTest::addColumn<int>("requests");
        QTest::newRow("service's error") << true << QJsonObject{{"success", false}, {"error", "Too large"}} << "Too large" << 1;
        // With no text from the service, the model has a message of its own.
        QTest::newRow("no error text") << true << QJsonObject{{"success", false}} << "Avatar upload failed" << 1;
        // The refusal is made before sending, so the scripted reply is never used.
        QTest::newRow("not a picture: nothing sent") << false << QJsonObject{{"success", true}} << S::notAPicture() << 0;
    }

    void uploadRefusals()
    {
        QFETCH(bool, picture);
        QFETCH(QJsonObject, reply);
        QFETCH(QString, error);
        QFETCH(int, requests);
        // The 422 goes with every row's body, so a refusal is tested with the status and the flag
        // agreeing.
        m_site->on("POST", QStringLiteral("/api/user.php"), ScriptedReply::json(reply, 422));
        auto model = page();
        model->start();
        if (picture) {
            // The fetched bool hides the method of the same name, hence this->.
            m_picker->next = this->picture(QStringLiteral("a.png"), QSize(200, 200));
        } else {
            // A picture's name, but not its content.
            QFile text(m_files.filePath(QStringLiteral("fake.png")));
            QVERIFY(text.open(QIODevice::WriteOnly));
            text.write("not a picture at all");
            // Closing writes the buffered text to disk before the model opens the file by its
            // path.
            text.close();
            m_picker->next = text.fileName();
        }
        runSync(model->pickAvatar());
        QCOMPARE(model->error(), error);
        QVERIFY(!model->saving());
        QCOMPARE(model->avatarUrl(), QStringLiteral("https://cdn.test/old-avatar.png"));
        QCOMPARE(userPosts(QStringLiteral("upload-avatar")).size(), requests);
    }

    // Cancelling the picker neither disables the page nor clears an earlier error.
    void cancelledPickChangesNothing()
    {
        // The failed save is there to leave an error on the page, which the cancelled pick must
        // then keep.
        m_site->on("POST", QStringLiteral("/api/user.php"), ScriptedReply::json({{"success", false}, {"error", "Update failed"}}, 500));
        auto model = page();
        model->start();
        runSync(model->save());
        const QString before = model->error();
        QVERIFY(!before.isEmpty());
        m_picker->next.reset();
        // Created after the save, so it counts only what the pick causes. saving() would be false
        // again at the end even if the page had been disabled for a moment; a count of 0 rules
        // that out.
        QSignalSpy changed(model.get(), &EditProfileScreenModel::changed);
        runSync(model->pickBanner());
        QCOMPARE(model->error(), before);
        QVERIFY(!model->saving());
        QCOMPARE(changed.count(), 0);
    }

    void saveSendsAllFiveFields_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QJsonObject>("sent");
        // Cleared fields go out as empty strings and are not left out of the body.
        QTest::newRow("all cleared") << ""
                                     << "" << QJsonObject{{"display_name", ""}, {"email", ""}, {"phone", ""}, {"bio", ""}, {"donate_link", ""}};
        // The phone is typed in Persian digits and sent in Latin ones; the name loses its outer
        // blanks.
        QTest::newRow("trimmed, Persian digits") << "  Sara  "
                                                 << "۰۹۱۲۱۲۳۴۵۶۷"
                                                 << QJsonObject{{"display_name", "Sara"}, {"email", ""}, {"phone", "09121234567"}, {"bio", ""}, {"donate_link", ""}};
    }

    void saveSendsAllFiveFields()
    {
        QFETCH(QString, name);
        QFETCH(QString, phone);
        QFETCH(QJsonObject, sent);
        m_site->on("POST", QStringLiteral("/api/user.php"), ScriptedReply::json({{"success", true}}));
        auto model = page();
        model->start();
        model->setName(name);
        model->setEmail(QString());
        model->setPhone(phone);
        // Blanks alone count as an empty bio: both rows expect "".
        model->setBio(QStringLiteral("   "));
        model->setDonate(QString());
        QSignalSpy saved(model.get(), &EditProfileScreenModel::saved);
        runSync(model->save());
        QCOMPARE(saved.count(), 1);
        QCOMPARE(saved[0][0].toString(), S::profileUpdated());
        QVERIFY(m_refreshed);
        const QList<RecordedRequest> posts = userPosts(QStringLiteral("update"));
        QCOMPARE(posts.size(), 1);
        // The token travels under two keys. Taking both out leaves just the five fields, so the
        // comparison below also fails on a field too many.
        QJsonObject body = posts[0].json();
        QCOMPARE(body.take("csrf_token").toString(), QStringLiteral("tok"));
        QCOMPARE(body.take("zelvane_csrf").toString(), QStringLiteral("tok"));
        QCOMPARE(body, sent);
        QVERIFY(!model->dirty());
    }

    // A field breaking a rule keeps the save from going and says why under that field; typing clears it.
    void brokenRulesStopTheSave()
    {
        // Two fields are broken at once to show that one save reports both, while the name, which
        // breaks nothing, gets no message.
        auto model = page();
        model->start();
        model->setDonate(QStringLiteral("javascript:alert(1)"));
        model->setEmail(QStringLiteral("nope"));
        QSignalSpy saved(model.get(), &EditProfileScreenModel::saved);
        runSync(model->save());
        QCOMPARE(saved.count(), 0);
        QVERIFY(userPosts(QStringLiteral("update")).isEmpty());
        QCOMPARE(model->donateProblem(), S::donateLinkInvalid());
        QCOMPARE(model->emailProblem(), S::emailInvalid());
        QCOMPARE(model->nameProblem(), QString());
        // The email still reads "nope", yet its message goes as well: typing in one field clears
        // the message under another.
        model->setDonate(QStringLiteral("https://pay.test/sara"));
        QCOMPARE(model->emailProblem(), QString());
    }

    void saveRefusals_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        QTest::newRow("422 with the service's text") << 422 << QByteArray(R"({"error":"Display name is taken"})") << "Display name is taken";
        // A status of 200 is not enough; the body has to report success too.
        QTest::newRow("success false") << 200 << QByteArray(R"({"success":false})") << "Update failed";
        // A page in place of the service's answer saved nothing.
        QTest::newRow("an HTML page") << 200 << QByteArray("<html><body>Welcome</body></html>") << "Update failed";
    }

    void saveRefusals()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        // Sent as JSON in all rows, the HTML page included, so the model has to judge the body and
        // cannot rely on the content type.
        m_site->on("POST", QStringLiteral("/api/user.php"), ScriptedReply::text(body, status, "application/json"));
        auto model = page();
        model->start();
        model->setName(QStringLiteral("Typed"));
        QSignalSpy saved(model.get(), &EditProfileScreenModel::saved);
        runSync(model->save());
        QCOMPARE(saved.count(), 0);
        QCOMPARE(model->error(), error);
        // The typed name and the dirty mark survive a refusal, so the user can try again without
        // typing anew.
        QCOMPARE(model->name(), QStringLiteral("Typed"));
        QVERIFY(model->dirty());
        QVERIFY(!model->saving());
    }

    // A result that lands after the page closed is dropped.
    void lateSaveIsDropped()
    {
        m_site->on("POST", QStringLiteral("/api/user.php"), ScriptedReply::held(ScriptedReply::json({{"success", true}})));
        auto model = page();
        model->start();
        m_refreshed = false;
        // Has to exist before save() starts, or the signal could be missed.
        QSignalSpy held(m_site.get(), &FakeService::replyHeld);
        auto task = model->save();
        // Returns once the request has reached the service. Closing the page earlier would not
        // test a late answer.
        QVERIFY(held.wait());
        // Destroys the model while its save is suspended. The task lives on in this slot and must
        // still run to its end when the answer is released.
        model.reset();
        m_site->release();
        runSync(std::move(task));
        // The closed page neither refreshed the session nor touched anything of its own.
        QVERIFY(!m_refreshed);
    }
};

// Creates the application object that QSignalSpy::wait() and QTRY_VERIFY need to process events.
QTEST_MAIN(TestEditProfileScreen)
#include "tst_editprofilescreen.moc"
