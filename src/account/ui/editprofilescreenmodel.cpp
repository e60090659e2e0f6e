/*
 * Runs the profile form: fills it from the cached user, refreshes that user, uploads a picture
 * once it is picked and saves the text fields together. m_fields holds what the form shows and
 * m_loaded what was last loaded or saved; the difference between them is what the user has
 * changed. pick and save share m_saving, so they shut each other out. refreshMe, pick and save
 * take a LateGuard before their first wait and check it before they touch members again, because
 * the page may have closed meanwhile.
 */
#include "editprofilescreenmodel.h"

#include "core/app/appcontext.h"
#include "design/views/zvfriendlynetworkerror.h"
#include "account/accountsession.h"
#include "account/userservice.h"
#include "core/async/lateguard.h"
#include "core/diag/zvlog.h"
#include "core/net/apiclient.h"
#include "core/net/apiexception.h"
#include "core/net/webaddress.h"
#include "core/registry/providers.h"
#include "core/storage/uploadfile.h"
#include "core/text/s.h"
#include "platform/picker/pickedimage.h"
#include "session/authstate.h"

#include <algorithm>

EditProfileScreenModel::Dependencies EditProfileScreenModel::defaultDependencies()
{
    Dependencies deps;
    deps.user = AccountSession::viewer;
    deps.auth = AccountSession::auth;
    // Captures nothing, so a refresh can run on after the model that holds this function is gone.
    // Without an AuthState it ends at once.
    deps.refresh = []() -> QCoro::Task<> {
        if (AuthState *state = Providers::get<AuthState>())
            co_await state->bootstrap();
    };
    deps.prepare = [](const QString &path, int maxWidth) {
        return PickedImage::prepare(path, maxWidth, pictureQuality, QStringLiteral("zelvane-profile"));
    };
    return deps;
}

EditProfileScreenModel::EditProfileScreenModel(QObject *parent)
    : EditProfileScreenModel(defaultDependencies(), new DialogImagePicker, parent)
{
}

EditProfileScreenModel::EditProfileScreenModel(Dependencies dependencies, ImagePicker *picker, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
    , m_picker(picker)
{
    // The model owns the picker from here on, whoever made it, and deletes it as its child; a
    // picker passed in must therefore be on the heap.
    m_picker->setParent(this);
    // Another step of the session (a sign-in elsewhere, the refresh) changes what the page shows.
    if (AuthState *auth = Providers::get<AuthState>())
        connect(auth, &AuthState::changed, this, &EditProfileScreenModel::changed);
}

// Stops an upload that is still running. The canceller is a child of this object, and children are
// deleted only after this body, so it can still be called here; the QPointer reads null once a
// finished upload's canceller has been deleted.
EditProfileScreenModel::~EditProfileScreenModel()
{
    if (m_canceller)
        m_canceller->cancel();
}

namespace {

// A value the user does not have becomes an empty text, so none and empty count as the same when
// the form is compared.
ProfileFields fieldsOf(const ZvUser &user)
{
    ProfileFields f;
    f.displayName = user.displayName();
    f.email = user.email().value_or(QString());
    f.phone = user.phone().value_or(QString());
    f.bio = user.bio().value_or(QString());
    f.donateLink = user.donateLink().value_or(QString());
    return f;
}

} // namespace

void EditProfileScreenModel::start()
{
    if (const std::optional<ZvUser> user = m_deps.user()) {
        m_fields = fieldsOf(*user);
        m_avatarUrl = user->avatarUrl();
        m_bannerUrl = user->bannerUrl();
    }
    // Equal copies mark each field as untouched, so the form starts clean and the refresh may
    // replace all five. Without a cached user both copies are empty.
    m_loaded = m_fields;
    Q_EMIT changed();
    zvStart(refreshMe(), lcAccount(), "reading the signed-in user");
}

QCoro::Task<> EditProfileScreenModel::refreshMe()
{
    const LateGuard guard(this);
    try {
        co_await m_deps.refresh();
    } catch (...) {
        // The cached values stay; the page works without the refresh.
        ZvLog::swallowed(lcAccount(), "the own profile was not refreshed");
    }
    if (!guard)
        co_return;
    // The refresh returns nothing, so the user is read from the session again; if there is none by
    // now, the form stays as it is.
    const std::optional<ZvUser> user = m_deps.user();
    if (!user)
        co_return;
    // Every field the user has not touched takes the fresh value, so a save never writes the cached
    // one back over a newer one; what the user typed stays. What the service now holds is what the
    // form is compared with.
    const ProfileFields fresh = fieldsOf(*user);
    for (QString ProfileFields::*field : {&ProfileFields::displayName, &ProfileFields::email, &ProfileFields::phone,
                                          &ProfileFields::bio, &ProfileFields::donateLink}) {
        // The test needs the old m_loaded, so that is replaced last. Say the bio was loaded as "a"
        // and is now "b": an untouched field turns to "b", while one typed to "c" keeps "c" and
        // still differs from m_loaded.
        if (m_fields.*field == m_loaded.*field)
            m_fields.*field = fresh.*field;
        m_loaded.*field = fresh.*field;
    }
    // Only a missing address is filled in, so one that an upload set while the refresh ran is not
    // overwritten.
    if (!m_avatarUrl)
        m_avatarUrl = user->avatarUrl();
    if (!m_bannerUrl)
        m_bannerUrl = user->bannerUrl();
    Q_EMIT changed();
}

void EditProfileScreenModel::setField(QString ProfileFields::*field, const QString &value)
{
    // Writing the same value ends here, so a QML binding that writes back what it has just read
    // neither loops nor wipes the complaints.
    if (m_fields.*field == value)
        return;
    m_fields.*field = value;
    // Typing clears the complaints of the last save attempt.
    m_problems.clear();
    Q_EMIT changed();
}

void EditProfileScreenModel::setName(const QString &v) { setField(&ProfileFields::displayName, v); }
void EditProfileScreenModel::setEmail(const QString &v) { setField(&ProfileFields::email, v); }
void EditProfileScreenModel::setPhone(const QString &v) { setField(&ProfileFields::phone, v); }
void EditProfileScreenModel::setBio(const QString &v) { setField(&ProfileFields::bio, v); }
void EditProfileScreenModel::setDonate(const QString &v) { setField(&ProfileFields::donateLink, v); }

QString EditProfileScreenModel::avatarUrl() const
{
    // An empty address counts as none, and the session's current user is asked instead.
    if (m_avatarUrl && !m_avatarUrl->isEmpty())
        return *m_avatarUrl;
    const std::optional<ZvUser> user = m_deps.user();
    return user ? user->avatarUrl().value_or(QString()) : QString();
}

QString EditProfileScreenModel::bannerUrl() const
{
    if (m_bannerUrl && !m_bannerUrl->isEmpty())
        return *m_bannerUrl;
    const std::optional<ZvUser> user = m_deps.user();
    return user ? user->bannerUrl().value_or(QString()) : QString();
}

QString EditProfileScreenModel::username() const
{
    const std::optional<ZvUser> user = m_deps.user();
    return user ? user->username() : QString();
}

QString EditProfileScreenModel::avatarName() const
{
    const std::optional<ZvUser> user = m_deps.user();
    return user && !user->displayName().isEmpty() ? user->displayName() : QStringLiteral("U");
}

QString EditProfileScreenModel::problemText(ProfileFields::Problem problem)
{
    using F = ProfileFields::Fault;
    // The three faults handled here each belong to one field, so the fault alone decides the text.
    // TooLong can come from several fields and goes on to the second switch; an e-mail of 255
    // characters, one over the limit, gets the same text there as a malformed one.
    switch (problem.fault) {
    case F::BadEmail: return S::emailInvalid();
    case F::BadPhone: return S::phoneInvalid();
    case F::BadLink: return S::donateLinkInvalid();
    case F::TooLong: break;
    }
    switch (problem.field) {
    case ProfileFields::Field::DisplayName: return S::displayNameTooLong();
    case ProfileFields::Field::Bio: return S::bioTooLong();
    case ProfileFields::Field::Email: return S::emailInvalid();
    case ProfileFields::Field::Phone: return S::phoneInvalid();
    case ProfileFields::Field::DonateLink: return S::donateLinkInvalid();
    }
    return {};
}

QString EditProfileScreenModel::problemText(ProfileFields::Field field) const
{
    // ProfileFields::problems() lists at most one problem for each field, so the first match is
    // the only one.
    for (const ProfileFields::Problem &p : m_problems) {
        if (p.field == field)
            return problemText(p);
    }
    return {};
}

QCoro::Task<> EditProfileScreenModel::pickAvatar()
{
    return pick(Picture::Avatar);
}

QCoro::Task<> EditProfileScreenModel::pickBanner()
{
    return pick(Picture::Banner);
}

QCoro::Task<> EditProfileScreenModel::pick(Picture which)
{
    if (m_saving)
        co_return;
    const LateGuard guard(this);
    const bool avatar = which == Picture::Avatar;
    // m_saving is not yet set while the picker is open, so a save or another pick can start in the
    // meantime; that is why it is tested again afterwards.
    const std::optional<QString> picked = co_await m_picker->pickImage();
    // Cancelling the picker changes nothing, an earlier error included.
    if (!guard || !picked || m_saving)
        co_return;
    m_saving = true;
    m_error.clear();
    Q_EMIT changed();
    try {
        const std::optional<QString> file = m_deps.prepare(*picked, avatar ? avatarWidth : bannerWidth);
        if (!file)
            throw ApiException(S::notAPicture());
        // Removed when the upload ends, however it ends.
        const UploadFile::Held sent(*file);
        AuthService *auth = m_deps.auth();
        if (!auth)
            throw ApiException(QStringLiteral("Sign in required"));
        // As a child of the model the canceller cannot outlive the page, and m_canceller lets the
        // destructor reach it.
        auto *canceller = new RequestCanceller(this);
        m_canceller = canceller;
        connect(canceller, &RequestCanceller::uploadProgress, this, [this](qint64 sent, qint64 total) {
            // Without a known total there is no share to show, and the test also prevents a
            // division by zero. 512 of 2048 bytes gives 0.25.
            if (total > 0) {
                m_progress = std::clamp(double(sent) / double(total), 0.0, 1.0);
                Q_EMIT changed();
            }
        });
        m_uploading = true;
        m_progress = 0;
        Q_EMIT changed();
        UserService service(zvApp().client(), *auth);
        std::optional<QString> result;
        if (avatar)
            result = co_await service.uploadAvatar(*file, canceller);
        else
            result = co_await service.uploadBanner(*file, canceller);
        // When the page has closed, the canceller went with it as its child, so neither it nor a
        // member may be touched from here on.
        if (!guard)
            co_return;
        canceller->deleteLater();
        // The upload is over but m_saving stays set, so no other upload or save starts until the
        // refresh has ended.
        m_uploading = false;
        // Set before the refresh, so the new picture shows without waiting for it. A result
        // without an address leaves the shown picture alone.
        if (result && !result->isEmpty()) {
            const QString address = WebAddress::upload(*result, avatar ? QStringLiteral("avatars") : QStringLiteral("banners"));
            (avatar ? m_avatarUrl : m_bannerUrl) = address;
            Q_EMIT changed();
        }
        co_await m_deps.refresh();
    } catch (...) {
        if (guard)
            m_error = zvFriendlyNetworkError(std::current_exception(), zvApp().texts());
    }
    if (!guard)
        co_return;
    // Success and failure both come through here, so an error cannot leave the page locked.
    m_saving = false;
    m_uploading = false;
    m_progress = 0;
    Q_EMIT changed();
}

QCoro::Task<> EditProfileScreenModel::save()
{
    if (m_saving)
        co_return;
    const LateGuard guard(this);
    // The normalised copy is what gets checked and sent; the form keeps the text as typed. A phone
    // typed in Persian digits goes out in Latin ones while the field still shows the Persian.
    const ProfileFields fields = m_fields.normalised();
    m_problems = fields.problems();
    // A broken rule ends the save before anything is sent and before m_saving is set, so the user
    // can correct the field and try again.
    if (!m_problems.isEmpty()) {
        Q_EMIT changed();
        co_return;
    }
    m_saving = true;
    m_error.clear();
    Q_EMIT changed();
    try {
        AuthService *auth = m_deps.auth();
        if (!auth)
            throw ApiException(QStringLiteral("Sign in required"));
        UserService service(zvApp().client(), *auth);
        co_await service.updateProfile(fields.toJson());
        if (!guard)
            co_return;
        co_await m_deps.refresh();
        if (!guard)
            co_return;
        // Has to come before saved(), which closes the page: with both copies equal dirty() is
        // false, so leaving does not ask about unsaved changes.
        m_loaded = m_fields;
        m_saving = false;
        Q_EMIT changed();
        Q_EMIT saved(S::profileUpdated());
        co_return;
    } catch (...) {
        if (guard)
            m_error = zvFriendlyNetworkError(std::current_exception(), zvApp().texts());
    }
    if (!guard)
        co_return;
    // Reached only after a failure. m_fields and m_loaded are unchanged, so what was typed still
    // counts as unsaved and can be sent again.
    m_saving = false;
    Q_EMIT changed();
}
