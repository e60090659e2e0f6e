#pragma once

#include "account/profilefields.h"
#include "core/async/zvstart.h"
#include "platform/picker/imagepicker.h"
#include "core/values/zvuser.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <functional>
#include <optional>

class AuthService;
class RequestCanceller;

// The own profile editor: the five fields saved together, and the avatar and banner, each uploaded
// as soon as it is picked. After every upload or save the signed-in user is refreshed, so every
// reader of the session shows the new values.
//
// One upload or save at a time (`saving`); results that land after the page closed are dropped.
class EditProfileScreenModel : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY changed)
    Q_PROPERTY(QString phone READ phone WRITE setPhone NOTIFY changed)
    Q_PROPERTY(QString bio READ bio WRITE setBio NOTIFY changed)
    Q_PROPERTY(QString donate READ donate WRITE setDonate NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(bool uploading READ uploading NOTIFY changed)
    // 0 .. 1 while a picture goes up.
    Q_PROPERTY(double uploadProgress READ uploadProgress NOTIFY changed)
    // The last failure's message; "" when none.
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY changed)
    Q_PROPERTY(QString bannerUrl READ bannerUrl NOTIFY changed)
    Q_PROPERTY(QString username READ username NOTIFY changed)
    Q_PROPERTY(QString avatarName READ avatarName NOTIFY changed)
    // Typed values that differ from what was loaded: leaving asks first.
    Q_PROPERTY(bool dirty READ dirty NOTIFY changed)
    // Why each field can't be saved as typed; "" when it can. Set by a save attempt, cleared by typing.
    Q_PROPERTY(QString nameProblem READ nameProblem NOTIFY changed)
    Q_PROPERTY(QString emailProblem READ emailProblem NOTIFY changed)
    Q_PROPERTY(QString phoneProblem READ phoneProblem NOTIFY changed)
    Q_PROPERTY(QString bioProblem READ bioProblem NOTIFY changed)
    Q_PROPERTY(QString donateProblem READ donateProblem NOTIFY changed)
    Q_PROPERTY(ImagePicker *picker READ picker CONSTANT)

public:
    struct Dependencies
    {
        std::function<std::optional<ZvUser>()> user;
        std::function<AuthService *()> auth;
        // Refreshes the signed-in user (the session's bootstrap).
        std::function<QCoro::Task<>()> refresh;
        // Turns a picked file into the one that goes up, at most `maxWidth` wide; none for a non-picture.
        std::function<std::optional<QString>(const QString &path, int maxWidth)> prepare;
    };
    static Dependencies defaultDependencies();

    static constexpr int avatarWidth = 1024;
    static constexpr int bannerWidth = 1920;
    static constexpr int pictureQuality = 88;

    explicit EditProfileScreenModel(QObject *parent = nullptr);
    EditProfileScreenModel(Dependencies dependencies, ImagePicker *picker, QObject *parent = nullptr);
    ~EditProfileScreenModel() override;

    QString name() const { return m_fields.displayName; }
    QString email() const { return m_fields.email; }
    QString phone() const { return m_fields.phone; }
    QString bio() const { return m_fields.bio; }
    QString donate() const { return m_fields.donateLink; }
    void setName(const QString &v);
    void setEmail(const QString &v);
    void setPhone(const QString &v);
    void setBio(const QString &v);
    void setDonate(const QString &v);
    const ProfileFields &fields() const { return m_fields; }

    bool saving() const { return m_saving; }
    bool uploading() const { return m_uploading; }
    double uploadProgress() const { return m_progress; }
    QString error() const { return m_error; }
    QString avatarUrl() const;
    QString bannerUrl() const;
    QString username() const;
    QString avatarName() const;
    bool dirty() const { return m_fields.normalised() != m_loaded.normalised(); }
    QString nameProblem() const { return problemText(ProfileFields::Field::DisplayName); }
    QString emailProblem() const { return problemText(ProfileFields::Field::Email); }
    QString phoneProblem() const { return problemText(ProfileFields::Field::Phone); }
    QString bioProblem() const { return problemText(ProfileFields::Field::Bio); }
    QString donateProblem() const { return problemText(ProfileFields::Field::DonateLink); }
    ImagePicker *picker() const { return m_picker; }

    void classBegin() override { }
    void componentComplete() override { start(); }
    // Fills the fields from the cached user, then refreshes it once.
    void start();
    QCoro::Task<> refreshMe();
    QCoro::Task<> pickAvatar();
    QCoro::Task<> pickBanner();
    QCoro::Task<> save();
    Q_INVOKABLE void startPickAvatar() { zvStart(pickAvatar(), lcAccount(), "picking an avatar"); }
    Q_INVOKABLE void startPickBanner() { zvStart(pickBanner(), lcAccount(), "picking a banner"); }
    Q_INVOKABLE void startSave() { zvStart(save(), lcAccount(), "saving the profile"); }

    // The text shown for a rule a field breaks, in the current language.
    static QString problemText(ProfileFields::Problem problem);

Q_SIGNALS:
    void changed();
    // The profile was saved: show `message` and close the page.
    void saved(const QString &message);

private:
    enum class Picture {
        Avatar,
        Banner
    };
    QCoro::Task<> pick(Picture which);
    void setField(QString ProfileFields::*field, const QString &value);
    QString problemText(ProfileFields::Field field) const;

    Dependencies m_deps;
    ImagePicker *m_picker;
    ProfileFields m_fields;
    ProfileFields m_loaded;
    QList<ProfileFields::Problem> m_problems;
    std::optional<QString> m_avatarUrl;
    std::optional<QString> m_bannerUrl;
    bool m_saving = false;
    bool m_uploading = false;
    double m_progress = 0;
    QString m_error;
    QPointer<RequestCanceller> m_canceller;
};
