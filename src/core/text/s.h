#pragma once

#include "core/registry/providers.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QQmlEngine>
#include <QString>

class LocaleState;

// Every fixed text of the table, in the table's order (s.cpp checks the order when it compiles).
// A C++ keyword is listed with K: its C++ name has a trailing underscore, QML and the table use the plain name.
// clang-format off
#define ZV_S_TEXTS(X, K) \
    /* App root and main shell */ \
    X(watchLive) X(search) X(followed) X(clips) X(explore) X(home) \
    /* Sign-in, registration and password reset */ \
    X(completeRegistration) X(otpCode) X(verifyPhone) X(registerSuccess) X(registerOtpInvalid) X(sendOtp) \
    X(confirmPassword) X(password) X(emailOptional) X(phoneRequired) X(continueWithGoogle) X(passwordsMismatch) \
    X(registerPasswordShort) X(registerPhoneInvalid) X(registerUsernameInvalid) X(forgotPassword) \
    X(loginIdentifier) X(orContinueWith) K(register_, register) X(registerSubtitle) X(loginSubtitle) X(createAccount) \
    X(welcomeBack) X(resetPassword) X(newPassword) X(verifyOtp) X(forgotPasswordSms) X(otpSent) \
    /* Shared views */ \
    X(menu) X(connectionProblemTitle) X(somethingWentWrong) X(noInternet) X(requestCancelled) X(outcomeUnknown) \
    X(serverUnavailable) X(connectionTimeout) \
    /* Home, explore by category and continue watching */ \
    X(filterAll) X(continueWatching) X(sortHigh) X(sortLow) X(sortRandom) X(noOneLive) X(wheelOfFortune) \
    X(zeloMembership) X(noOneLiveHint) \
    /* Followed channels */ \
    X(onlineSection) X(offline) X(exploreSuggested) X(followingEmptyHint) X(notFollowingAnyone) X(followingHint) \
    X(signInToSeeFollowing) X(buyZelo) X(following) \
    /* Search */ \
    X(users) X(streamers) X(recentProfiles) X(clearRecent) X(recentSearches) X(searchHint) \
    /* Stories */ \
    X(cameraUnavailable) X(cameraPermissionDenied) X(flipCamera) X(gallery) X(publishStory) X(retake) \
    X(storyPosted) X(yourStory) X(addComment) \
    /* Clips */ \
    X(noClipsYetHint) X(noClipsYet) X(writeComment) X(noCommentsYet) X(shareClip) X(copyLink) X(openInBrowser) \
    X(clipGone) \
    /* Live screen */ \
    X(noEmojis) X(yourChannel) X(banFromChat) X(timeout) X(pinMessage) X(deleteMessage) X(unpinMessage) \
    X(pinnedMessage) X(actionDone) X(bannedFromChat) X(messagePinned) X(messageDeleted) X(playbackFailedRetry) X(liveReconnecting) \
    X(openOnWeb) X(streamOffline) X(subEmojisLocked) X(sub) X(siteTab) X(emojiTab) X(gifTab) X(clipQueued) \
    X(signInToChat) X(sendMessage) X(zeloCheerTitle) X(slashCommands) X(jumpToLatest) X(chatWarming) X(chatNotStarted) X(reply) X(copyText) \
    X(subscribed) X(donate) X(follow) X(followingBtn) X(chatSettings) X(modTools) X(notifyLive) X(notifyLiveOn) \
    X(channelIdMissing) X(donateLinkMissing) X(pip) X(castToTv) X(clipFromLive) X(close) X(back) \
    X(pipUnavailable) X(duration) X(streamTitle) X(playbackQuality) X(retry) X(viewers) \
  X(expand) X(collapse) X(followFailed) X(liveAlertsFailed) \
    /* Mini player and casting */ \
    X(miniPlayerResume) X(pause) X(copyStreamUrl) X(openLiveInBrowser) X(shareLiveLinkSub) X(shareLiveLink) \
    X(airPlaySub) X(airPlay) X(castToTvHint) X(copied) X(castUnavailable) \
    /* Chat user sheet, moderator tools and chat preferences */ \
    X(chatPreviewSample) X(chatPreview) X(chatShowModButtonsHint) X(chatShowModButtons) X(chatShowTimestamps) \
    X(chatFontColor) X(chatFontSize) X(minutes) X(off) X(followOnlyChat) X(subOnlyChat) X(lockChat) \
    X(recentBans) X(changeCategory) X(searchCategoryHint) X(category) X(changeTitle) X(currentCategory) \
    X(settings) X(chatTab) X(streamTab) X(userNotFound) X(categoryNotFound) X(siteBan) X(removeSiteBan) \
    X(unbanFromChat) X(profile) X(specialBadge) X(siteUnbanned) X(siteBanned) X(unbannedFromChat) \
    X(unban) X(followingUser) X(titleUpdated) \
    /* Profiles, activity and profile editing */ \
    X(zeloLifetimeSpent) X(creatorDashboard) X(guest) X(you) X(noTransactions) X(recentTransactions) \
    X(noSubscriptions) X(mySubscriptions) X(donateLink) X(bio) X(phone) X(email) X(displayName) X(changePhoto) \
    X(changeBanner) X(save) X(profileUpdated) X(viewChannel) X(liveNow) X(signIn) X(noResults) \
    X(signInToSearchUsers) \
    /* Zelo purchase and cheers */ \
    X(zeloCheerSent) X(zeloPickAmount) X(zeloMinCustom) X(zeloBalance) X(buy) X(zeloCheer) \
    X(zeloOptionalMessage) X(zeloCustomAmount) X(zeloMax) X(zeloWord) X(customAmountHint) \
    X(zeloMaxYes) X(zeloCheerUnknownNoBalance) X(zeloLastCheerWent) X(zeloCheerDidNotGo) \
    /* Memberships, subscriptions and payment */ \
    X(paymentCanceledMsg) X(paymentUnknownMsg) X(paymentFailedMsg) X(paymentSuccessMsg) X(buyMembership) \
    X(zeloMembershipSub) X(zeloMembershipHero) X(membershipActivated) X(perMonth) X(memFeatAvatarRing) \
    X(memFeatFreeSub) X(memFeatAnimAvatar) X(memFeatChatTheme) X(memFeatNameColor) X(memFeatAdsFree) \
    X(memFeatChatBg) X(memFeatSiteBadge) X(memFeatAllPlus) X(openWebsite) X(done) X(paymentInAppNote) \
    X(buySubscription) X(amountDue) X(badgePreview) X(subTierLabel) X(subNotEnabled) X(subscriptionActivated) \
    X(paySubscription) X(invalidPaymentUrl) X(openInBrowserShort) \
    /* Prize wheel */ \
    X(noWinnersYet) X(periodMonth) X(periodWeek) X(periodDay) X(recentWinners) X(claimSubPrize) \
    X(streamerUsernameClaim) X(needMoreWatch) X(alreadySpun) X(spinNow) X(wheelSubtitle) X(signInToSpin) \
    X(wheelClaimed) X(wheelSpin) \
    /* Creator studio */ \
    X(noScheduledLives) X(upcomingLives) X(goalZelo) X(goalSubs) X(goalFollowers) X(goalHint) X(goal) X(paid) \
    X(earned) X(wallet) X(subscribers) X(endLiveNow) X(scheduleLive) X(streamSetup) X(goLive) X(openControlRoom) \
    X(liveEnded) X(goalTitle) X(scheduledLive) X(mature18) X(description) X(startLiveNow) X(loading) X(flash) \
    X(muteMic) X(unmuteMic) X(switchCamera) \
    /* The creator dashboard: what its actions say, its date and time pickers */ \
    X(setupSaved) X(setupNotSaved) X(goalSaved) X(goalNotSaved) X(goalTargetNegative) X(startTimePassed) \
    X(liveNotScheduled) X(clipNotMade) X(liveNotEnded) X(noLiveToEnd) X(unknownTime) X(pickDate) X(pickTime) \
    X(previousMonth) X(nextMonth) X(hour) X(minute) \
    X(noCameraPublishing) X(capturePermissionsRequired) X(cameraOff) X(previewBadge) X(publisherConnected) \
    /* Settings, app status and updates */ \
    X(clearSessionSub) X(clearSession) X(openZelvanee) X(changelogUpdates) X(statusOnlineNow) X(appStatus) \
    X(statusMore) X(notSignedIn) X(signOut) X(activity) X(editProfile) X(settingsAccount) X(glassPreviewLabel) \
    X(glassIntensitySub) X(glassIntensity) X(dataSaverAutoCellularSub) X(dataSaverAutoCellular) X(dataSaverSub) \
    X(dataSaver) X(quietHoursRange) X(quietHoursSub) X(quietHours) X(followedOnlyNotifs) X(liveNotificationsSub) \
    X(liveNotifications) X(english) X(persian) X(persianLanguage) X(darkTheme) X(lightTheme) X(darkMode) \
    X(settingsAppearance) X(sessionCleared) X(gotIt) X(whatsNew) X(changelogVersion) X(signedOut) \
    X(liveNotifsOff) X(liveNotifsOn) X(refresh) X(statusWindows) X(statusMacos) X(statusIos) X(statusAndroidTv) \
    X(statusAndroid) X(statusInstalls7d) X(statusInstallsToday) X(statusTotalInstalls) X(statusOnlineLoggedIn) \
    X(appStatusHint) X(publishUpdateAdmin) X(downloadFromAppHint) X(checkForUpdates) X(latestVersion) \
    X(currentVersion) X(upToDate) X(appUpdates) X(updatePublished) X(cancel) X(downloadFromSite) X(updateNow) \
    X(downloadingUpdate) X(updateTapToUpdate) X(updateAvailable) \
    /* Support */ \
    X(noTicketsYet) X(newTicket) X(myTickets) X(questionHint) X(supportAssistantHint) X(supportAssistant) \
    X(supportSignIn) X(newTicketTitle) X(assistantNoAnswer) X(ticketCreated) X(submit) X(message) X(subject) \
    X(catPartnership) X(catFeedback) X(catRules) X(catAccount) X(catStreamer) X(catFinancial) X(replyHint) \
    /* About */ \
    X(aboutContactBody) X(aboutContact) X(aboutNotTitle) X(aboutDoesTitle) X(aboutIsBody) X(aboutIsTitle) \
    X(aboutIntro) \
    /* Several screens */ \
    X(aboutZelvane) X(support) X(username) X(clipComments) X(catOther) \
    /* Labels of single screens: the stream card's and the player's live mark, the tabs not built yet */ \
    X(liveBadge) X(comingSoon) \
    /* The own profile editor's checks and its pictures */ \
    X(displayNameTooLong) X(emailInvalid) X(phoneInvalid) X(bioTooLong) X(donateLinkInvalid) X(notAPicture) \
    X(discardChangesTitle) X(discardChangesBody) X(discard) X(keepEditing) X(uploading) \
    /* About: what the service does and is not */ \
    X(aboutDoes1) X(aboutDoes2) X(aboutDoes3) X(aboutDoes4) X(aboutNot1) X(aboutNot2) X(aboutNot3) X(aboutNot4) \
    /* The sign-in's refusal, the quiet-hours pickers' two ends */ \
    X(wrongCredentials) X(quietStart) X(quietEnd) \
    /* A sign-in that lasts for the run only (a full or read-only data folder) */ \
    X(sessionNotKept)
// clang-format on

// The text table: every shared text of the interface in English and Persian, in the app's current language.
//
// QML reads `S.watchLive` as a property, so bindings follow a language switch; C++ calls `S::watchLive()`,
// which answers in the language of the moment. The language is the root's `LocaleState`; without one,
// English. Methods join fixed pieces and their arguments as they are; numbers go in with Latin digits and
// no grouping in both languages.
class S : public QObject, public ProvidedSingleton<S>
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool isPersian READ isPersian NOTIFY languageChanged)
    // Each text is a read-only property, so that QML tools know the table's names as the engine does.
#define ZV_S_PROPERTY(name) Q_PROPERTY(QString name READ name NOTIFY languageChanged)
#define ZV_S_KEYWORD_PROPERTY(id, name) Q_PROPERTY(QString name READ id NOTIFY languageChanged)
    ZV_S_TEXTS(ZV_S_PROPERTY, ZV_S_KEYWORD_PROPERTY)
#undef ZV_S_KEYWORD_PROPERTY
#undef ZV_S_PROPERTY

public:
    enum class Text : int {
#define ZV_S_ENUM(name) name,
#define ZV_S_KEYWORD_ENUM(id, name) id,
        ZV_S_TEXTS(ZV_S_ENUM, ZV_S_KEYWORD_ENUM)
#undef ZV_S_KEYWORD_ENUM
#undef ZV_S_ENUM
    };
#define ZV_S_ONE(name) +1
#define ZV_S_KEYWORD_ONE(id, name) +1
    static constexpr int textCount = 0 ZV_S_TEXTS(ZV_S_ONE, ZV_S_KEYWORD_ONE);
#undef ZV_S_KEYWORD_ONE
#undef ZV_S_ONE

    // The one app-wide table; every engine and all C++ share it, and C++ owns it.
    static S *instance();
    // QML's S is the table the root provides; the engine is remembered so that bindings calling a
    // method follow the language.
    static S *create(QQmlEngine *engine, QJSEngine *js);

    bool isPersian() const { return m_persian; }
    static bool persianNow() { return instance()->m_persian; }

    // The fixed text `id` in the current language, or in the one asked for.
    static QString text(Text id);
    static QString text(Text id, bool persian);
    // Its name, as QML reads it.
    static QString name(Text id);

#define ZV_S_GETTER(name) \
    static QString name() { return text(Text::name); }
#define ZV_S_KEYWORD_GETTER(id, name) ZV_S_GETTER(id)
    ZV_S_TEXTS(ZV_S_GETTER, ZV_S_KEYWORD_GETTER)
#undef ZV_S_KEYWORD_GETTER
#undef ZV_S_GETTER

    // Static, so that C++ calls `S::views(n)` as it calls the getters; QML calls them on the singleton.
    Q_INVOKABLE static QString timedOut(qint64 minutes);
    Q_INVOKABLE static QString views(qint64 n);
    Q_INVOKABLE static QString followers(qint64 n);
    Q_INVOKABLE static QString channelsLiveOnZelvane(qint64 n);
    Q_INVOKABLE static QString autoQualityLowered(const QString &label);
    Q_INVOKABLE static QString wheelWon(const QString &prize);
    Q_INVOKABLE static QString watchProgress(qint64 watched, qint64 required);
    Q_INVOKABLE static QString otpSentTo(const QString &phone);
    Q_INVOKABLE static QString signedInAs(const QString &name);
    Q_INVOKABLE static QString replyingTo(const QString &name);
    Q_INVOKABLE static QString subTier(qint64 tier);
    Q_INVOKABLE static QString membershipActive(const QString &plan, qint64 daysLeft);
    Q_INVOKABLE static QString includesVat(const QString &amount);
    Q_INVOKABLE static QString toman(const QString &amount);
    Q_INVOKABLE static QString memFeatZeloBonus(qint64 n);
    Q_INVOKABLE static QString subEmojisCount(qint64 n);
    Q_INVOKABLE static QString currentlySubbed(qint64 tier);
    Q_INVOKABLE static QString subscribeTitle(const QString &name);
    Q_INVOKABLE static QString discountPct(qint64 n);
    // The payment page's title for a channel's donation: "Donate · name".
    Q_INVOKABLE static QString donateTitle(const QString &name);
    // A balance as "N Zelo" and as "⚡ N" (plain digits).
    Q_INVOKABLE static QString zeloCount(qint64 n);
    Q_INVOKABLE static QString zeloBolt(qint64 n);
    // Max's question, the amount's digits grouped by three: "Cheer all 16,450 Zelo?".
    Q_INVOKABLE static QString zeloMaxQuestion(qint64 n);
    // A cheer whose reply was lost, with the balance read again; and the next press's word on it.
    Q_INVOKABLE static QString zeloCheerUnknown(qint64 balance);
    Q_INVOKABLE static QString zeloLastCheerMayHaveGone(qint64 balance);
    // A price in whole toman, its digits grouped by three with ",": "10,000 Toman".
    Q_INVOKABLE static QString tomanAmount(qint64 amount);
    // The counts the screens show on their own: the card's viewers, the player's viewer pill, the chat's
    // jump button with its unread count (just the label below one).
    Q_INVOKABLE static QString watching(qint64 n);
    Q_INVOKABLE static QString viewerCount(qint64 n);
    Q_INVOKABLE static QString jumpToLatestCount(qint64 unread);
    // The prize wheel's own: a whole percentage ("42%"), and a moment as month/day and the time of
    // day ("3/7 09:05").
    Q_INVOKABLE static QString percent(qint64 n);
    static QString monthDayTime(const QDateTime &at);
    // The go-live page's stream line: "1843 kbps • 1280x720 • 30 fps" (Latin digits in both languages).
    // The older goal save stopped half-way: which of its parts were saved ("A, B").
    Q_INVOKABLE static QString goalPartlySaved(const QString &saved);
    Q_INVOKABLE static QString streamStats(qint64 kbps, qint64 width, qint64 height, qint64 fps);

Q_SIGNALS:
    void languageChanged();

private:
    explicit S(QObject *parent);

    void followLocale();
    void setPersian(bool persian);
    // A QML binding that calls a method depends on the language too.
    static bool persianForBinding();

    QPointer<LocaleState> m_locale;
    QList<QPointer<QQmlEngine>> m_engines;
    bool m_persian = false;
};
