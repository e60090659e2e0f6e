/*
 * Holds the app's fixed texts in English and Persian and builds the sentences that carry a number
 * or a name. Fixed texts come from one constexpr table indexed by S::Text, and compile-time checks
 * keep table and enum in step; sentences with values are put together in methods of their own. The
 * language is kept in m_persian, copied from LocaleState, and languageChanged is emitted when it
 * flips. Methods meant for QML bindings read it through persianForBinding, which registers the
 * language as a dependency, so that a binding is evaluated again after a switch.
 */
#include "s.h"

#include "core/text/outsidetext.h"

#include "core/registry/providers.h"
#include "core/config/appconfig.h"
#include "core/settings/localestate.h"

#include <QCoreApplication>
#include <QLocale>
#include <QUrl>
#include <QVariantHash>

#include <iterator>
#include <string_view>

namespace {

// What a text gets from the configuration: the site's host name, or the support phone number.
enum class Fill {
    // The default of Entry::fill: the text is returned as the table has it, without a copy, and a
    // tail would be ignored.
    None,
    // Puts the host part of AppConfig::siteUrl after the lead text, without scheme, port or path;
    // the row openZelvanee uses it.
    SiteHost,
    // Puts AppConfig::supportPhone between the lead text and the tail; in Persian its digits are
    // converted and the number is isolated left to right.
    SupportPhone
};

// One row of the table, in both languages. The shown text is the lead text, then the value that
// fill asks for, then the tail, so a variable part can stand in mid-sentence; tails count only
// when fill is not None. The members are pointers to and views of literals, which lets the whole
// table be constexpr.
struct Entry
{
    // Must spell the enumerator of S::Text at the same position; ZV_S_CHECK compares the two at
    // compile time, and name() returns it.
    const char *name;
    // Kept as UTF-16, like the Persian text, so fromTable can hand it to QString without
    // converting.
    std::u16string_view english;
    std::u16string_view persian;
    // This and the tails have defaults, so a row of plain text can stop after its Persian text.
    Fill fill = Fill::None;
    // Brings its own separator, as text() adds none: the tail of aboutContactBody starts with a
    // line break in both languages.
    std::u16string_view englishTail = {};
    std::u16string_view persianTail = {};
};

// The fixed texts by the area that shows them. Persian keeps its zero-width non-joiners (\u200C)
// wherever two parts of a word must not join; numbers in fixed Persian texts are Persian digits.
constexpr Entry table[] = {
    // App root and main shell
    {"watchLive", u"Watch live", u"تماشای لایو"},
    {"search", u"Search", u"جستجو"},
    {"followed", u"Followed", u"دنبال\u200Cشده\u200Cها"},
    {"clips", u"Clips", u"کلیپ"},
    {"explore", u"Explore", u"کاوش"},
    {"home", u"Home", u"خانه"},
    // Sign-in, registration and password reset
    {"completeRegistration", u"Complete registration", u"تکمیل ثبت\u200Cنام"},
    {"otpCode", u"Verification code", u"کد تأیید"},
    {"verifyPhone", u"Verify your phone", u"تأیید شماره موبایل"},
    {"registerSuccess", u"Account created — welcome!", u"حساب ساخته شد — خوش آمدید!"},
    {"registerOtpInvalid", u"Enter the 6-digit code", u"کد ۶ رقمی را وارد کنید"},
    {"sendOtp", u"Send verification code", u"ارسال کد تأیید"},
    {"confirmPassword", u"Confirm password", u"تکرار رمز عبور"},
    {"password", u"Password", u"رمز عبور"},
    {"emailOptional", u"Email (optional)", u"ایمیل (اختیاری)"},
    {"phoneRequired", u"Phone (required)", u"شماره (الزامی)"},
    {"continueWithGoogle", u"Continue with Google", u"ادامه با گوگل"},
    {"passwordsMismatch", u"Passwords do not match", u"رمزها یکسان نیستند"},
    {"registerPasswordShort", u"Password must be at least 6 characters", u"رمز حداقل ۶ کاراکتر باشد"},
    {"registerPhoneInvalid", u"Enter a valid Iranian mobile (09…)", u"شماره موبایل معتبر وارد کنید (۰۹…)"},
    {"registerUsernameInvalid", u"Username must be at least 3 characters", u"نام کاربری حداقل ۳ کاراکتر باشد"},
    {"forgotPassword", u"Forgot password?", u"رمز را فراموش کرده\u200Cاید؟"},
    {"loginIdentifier", u"Username, email, or phone", u"نام کاربری، ایمیل یا شماره موبایل"},
    {"orContinueWith", u"or", u"یا"},
    {"register", u"Register", u"ثبت\u200Cنام"},
    {"registerSubtitle", u"Join Zelvane with your phone number.", u"با شماره موبایل در زلوان ثبت\u200Cنام کنید."},
    {"loginSubtitle", u"Sign in with your Zelvane account.", u"با حساب زلوان وارد شوید."},
    {"createAccount", u"Create account", u"ساخت حساب"},
    {"welcomeBack", u"Welcome back", u"خوش برگشتید"},
    {"resetPassword", u"Set new password", u"ثبت رمز جدید"},
    {"newPassword", u"New password", u"رمز جدید"},
    {"verifyOtp", u"Verify code", u"تأیید کد"},
    {"forgotPasswordSms", u"Reset with SMS", u"بازیابی رمز با پیامک"},
    {"otpSent", u"Code sent", u"کد ارسال شد"},
    // Shared views
    {"menu", u"Menu", u"منو"},
    {"connectionProblemTitle", u"Connection problem", u"مشکل در اتصال"},
    {"somethingWentWrong", u"Something went wrong. Please try again.", u"مشکلی پیش آمد. دوباره تلاش کنید."},
    {"noInternet",
     u"Check your internet connection and try again.",
     u"اتصال اینترنت را بررسی کنید و دوباره تلاش کنید."},
    {"requestCancelled", u"Request cancelled", u"درخواست لغو شد"},
    {"outcomeUnknown",
     u"The answer didn't arrive, so it isn't known whether this went through. Check before trying again.",
     u"جواب نرسید و معلوم نیست انجام شد یا نه. قبل از تلاش دوباره بررسی کن."},
    {"serverUnavailable",
     u"Zelvane is temporarily unavailable. Please try again shortly.",
     u"زلوان موقتاً در دسترس نیست. کمی بعد دوباره تلاش کنید."},
    {"connectionTimeout",
     u"The server is taking too long to respond. Please try again.",
     u"پاسخ سرور بیش از حد طول کشید. دوباره تلاش کنید."},
    // Home, explore by category and continue watching
    {"filterAll", u"All", u"همه"},
    {"continueWatching", u"Continue watching", u"ادامهٔ تماشا"},
    {"sortHigh", u"High", u"بیشترین"},
    {"sortLow", u"Low", u"کمترین"},
    {"sortRandom", u"Random", u"تصادفی"},
    {"noOneLive", u"No one is live on Zelvane right now.", u"الان کسی روی زلوان لایو نیست."},
    {"wheelOfFortune", u"Lucky wheel", u"گردونه شانس"},
    {"zeloMembership", u"Zelo Membership", u"زلو ممبرشیپ"},
    {"noOneLiveHint", u"Pull to refresh or check Explore.", u"برای تازه\u200Cسازی بکشید یا به کاوش سر بزنید."},
    // Followed channels
    {"onlineSection", u"Online", u"آنلاین"},
    {"offline", u"Offline", u"آفلاین"},
    {"exploreSuggested", u"Find channels", u"پیدا کردن کانال"},
    {"followingEmptyHint",
     u"Follow streamers from Explore or Clips to see them here.",
     u"استریمرها را از کاوش یا کلیپ\u200Cها دنبال کنید تا اینجا ببینیدشان."},
    {"notFollowingAnyone", u"You are not following anyone yet.", u"هنوز کسی را دنبال نمی\u200Cکنید."},
    {"followingHint",
     u"Follow streamers and catch them here when they go live.",
     u"استریمرها را دنبال کنید و وقتی لایو شدند همین\u200Cجا ببینیدشان."},
    {"signInToSeeFollowing", u"Sign in to see following", u"برای دیدن دنبال\u200Cشده\u200Cها وارد شوید"},
    {"buyZelo", u"Buy Zelo", u"خرید زلو"},
    {"following", u"Following", u"دنبال\u200Cشده\u200Cها"},
    // Search
    {"users", u"Users", u"کاربران"},
    {"streamers", u"Streamers", u"استریمرها"},
    {"recentProfiles", u"Recently viewed", u"بازدیدهای اخیر"},
    {"clearRecent", u"Clear", u"پاک کردن"},
    {"recentSearches", u"Recent searches", u"جستجوهای اخیر"},
    {"searchHint", u"Search channels or users…", u"جستجوی کانال یا کاربر…"},
    // Stories
    {"cameraUnavailable", u"No camera available on this device.", u"دوربینی روی این دستگاه در دسترس نیست."},
    {"cameraPermissionDenied",
     u"Camera permission is required to post a story.",
     u"برای گذاشتن استوری، اجازهٔ دسترسی به دوربین لازم است."},
    {"flipCamera", u"Flip", u"تعویض"},
    {"gallery", u"Gallery", u"گالری"},
    {"publishStory", u"Publish", u"انتشار"},
    {"retake", u"Retake", u"گرفتن دوباره"},
    {"storyPosted", u"Story posted", u"استوری منتشر شد"},
    {"yourStory", u"Your story", u"استوری شما"},
    {"addComment", u"Add a comment…", u"نظر بگذارید…"},
    // Clips
    {"noClipsYetHint",
     u"When clips are published, they show up here.",
     u"کلیپ\u200Cها بعد از انتشار اینجا نمایش داده می\u200Cشوند."},
    {"noClipsYet", u"No clips yet", u"هنوز کلیپی نیست"},
    {"writeComment", u"Write a comment…", u"نظر بنویسید…"},
    {"noCommentsYet", u"No comments yet", u"هنوز نظری نیست"},
    {"shareClip", u"Share clip", u"اشتراک‌گذاری کلیپ"},
    {"copyLink", u"Copy link", u"کپی لینک"},
    {"openInBrowser", u"Open in browser", u"باز کردن در مرورگر"},
    {"clipGone", u"This clip is no longer available.", u"این کلیپ دیگر در دسترس نیست."},
    // Live screen
    {"noEmojis", u"No emojis", u"اموجی\u200Cای نیست"},
    {"yourChannel", u"Your channel", u"کانال شما"},
    {"banFromChat", u"Ban from chat", u"بن از چت"},
    {"timeout", u"Timeout", u"تایم\u200Cاوت"},
    {"pinMessage", u"Pin message", u"سنجاق پیام"},
    {"deleteMessage", u"Delete message", u"حذف پیام"},
    {"unpinMessage", u"Unpin", u"برداشتن سنجاق"},
    {"pinnedMessage", u"Pinned", u"سنجاق\u200Cشده"},
    {"actionDone", u"Action completed", u"عملیات انجام شد"},
    {"bannedFromChat", u"User banned from chat", u"کاربر از چت بن شد"},
    {"messagePinned", u"Message pinned", u"پیام سنجاق شد"},
    {"messageDeleted", u"Message deleted", u"پیام حذف شد"},
    {"playbackFailedRetry", u"Couldn’t start playback — tap retry", u"پخش شروع نشد — «تلاش دوباره» را بزنید"},
    {"liveReconnecting", u"Reconnecting…", u"در حال اتصال دوباره…"},
    {"openOnWeb", u"Open this stream on the web", u"این استریم را در وب باز کنید"},
    {"streamOffline", u"Stream offline or playback unavailable", u"استریم آفلاین است یا پخش در دسترس نیست"},
    {"subEmojisLocked",
     u"Subscribe to unlock this channel’s emojis.",
     u"برای باز شدن اموجی\u200Cهای این کانال مشترک شوید."},
    {"sub", u"Sub", u"ساب"},
    {"siteTab", u"Site", u"سایت"},
    {"emojiTab", u"Emoji", u"اموجی"},
    {"gifTab", u"GIF", u"GIF"},
    {"clipQueued", u"Clip queued", u"کلیپ در صف قرار گرفت"},
    {"signInToChat", u"Sign in to chat", u"برای چت وارد شوید"},
    {"sendMessage", u"Send a message…", u"پیام بفرستید…"},
    {"zeloCheerTitle", u"Cheer Zelo", u"چیر زلو"},
    {"slashCommands", u"Commands", u"دستورات"},
    {"jumpToLatest", u"New messages", u"پیام\u200Cهای جدید"},
    {"chatWarming", u"Chat is warming up…", u"چت در حال آماده شدن است…"},
    {"chatNotStarted", u"Chat hasn’t started yet — message not sent", u"چت هنوز شروع نشده است — پیام ارسال نشد"},
    {"reply", u"Reply", u"پاسخ"},
    {"copyText", u"Copy text", u"کپی متن"},
    {"subscribed", u"Subscribed", u"مشترک هستید"},
    {"donate", u"Donate", u"دونیت"},
    {"follow", u"Follow", u"فالو"},
    {"followingBtn", u"Following", u"دنبال می\u200Cکنید"},
    {"chatSettings", u"Chat settings", u"تنظیمات چت"},
    {"modTools", u"Chat tools", u"ابزار چت"},
    {"notifyLive", u"Live alerts", u"اعلان لایو"},
    {"notifyLiveOn", u"Live alerts enabled for this channel", u"اعلان لایو برای این کانال فعال شد"},
    {"channelIdMissing", u"Channel id unavailable", u"شناسهٔ کانال در دسترس نیست"},
    {"donateLinkMissing", u"No donate link set for this channel", u"برای این کانال لینک دونیت ثبت نشده"},
    {"pip", u"Picture in picture", u"تصویر در تصویر"},
    {"castToTv", u"Cast / AirPlay", u"پخش روی TV / AirPlay"},
    {"clipFromLive", u"Clip from live", u"ساخت کلیپ از لایو"},
    {"close", u"Close", u"بستن"},
    {"back", u"Back", u"بازگشت"},
    {"pipUnavailable", u"PiP is not available on this device", u"تصویر در تصویر روی این دستگاه در دسترس نیست"},
    {"duration", u"Duration", u"مدت"},
    {"streamTitle", u"Stream title", u"عنوان استریم"},
    {"playbackQuality", u"Playback quality", u"کیفیت پخش"},
    {"retry", u"Retry", u"تلاش دوباره"},
    {"viewers", u"Viewers", u"بیننده"},
    {"expand", u"Expand", u"باز کردن"},
    {"collapse", u"Collapse", u"جمع کردن"},
    {"followFailed", u"Couldn’t update following — try again", u"دنبال کردن به‌روز نشد — دوباره تلاش کنید"},
    {"liveAlertsFailed", u"Couldn’t turn on live alerts — try again", u"اعلان لایو فعال نشد — دوباره تلاش کنید"},
    // Mini player and casting
    {"miniPlayerResume", u"Resume live", u"ادامهٔ لایو"},
    {"pause", u"Pause", u"توقف"},
    {"copyStreamUrl", u"Copy stream URL", u"کپی لینک استریم"},
    {"openLiveInBrowser", u"Open in browser", u"باز کردن در مرورگر"},
    {"shareLiveLinkSub",
     u"Open on another phone, tablet, or smart TV browser",
     u"روی گوشی، تبلت یا مرورگر TV هوشمند دیگری باز کن"},
    {"shareLiveLink", u"Share live link", u"اشتراک\u200Cگذاری لینک لایو"},
    {"airPlaySub", u"Pick an Apple TV or AirPlay speaker", u"Apple TV یا اسپیکر AirPlay را انتخاب کن"},
    {"airPlay", u"AirPlay", u"AirPlay"},
    {"castToTvHint",
     u"Send this live to another screen, or share the link for your TV browser.",
     u"این لایو را به صفحهٔ دیگر بفرست، یا لینک را برای مرورگر TV بفرست."},
    {"copied", u"Copied", u"کپی شد"},
    {"castUnavailable", u"Cast picker is not available on this device", u"انتخابگر پخش روی این دستگاه در دسترس نیست"},
    // Chat user sheet, moderator tools and chat preferences
    {"chatPreviewSample", u"This is how chat messages will look.", u"پیام\u200Cهای چت این شکلی دیده می\u200Cشن."},
    {"chatPreview", u"Preview", u"پیش\u200Cنمایش"},
    {"chatShowModButtonsHint", u"Only applies when you can moderate this chat", u"فقط وقتی مد این چت باشی اثر داره"},
    {"chatShowModButtons", u"Show mod buttons", u"نمایش دکمه\u200Cهای مد"},
    {"chatShowTimestamps", u"Show message time", u"نمایش ساعت پیام"},
    {"chatFontColor", u"Text color", u"رنگ متن"},
    {"chatFontSize", u"Font size", u"اندازه فونت"},
    {"minutes", u"min", u"دقیقه"},
    {"off", u"Off", u"خاموش"},
    {"followOnlyChat", u"Followers only", u"فقط فالوورها"},
    {"subOnlyChat", u"Subscribers only", u"فقط ساب\u200Cها"},
    {"lockChat", u"Lock chat", u"قفل چت"},
    {"recentBans", u"Recent bans", u"بن\u200Cهای اخیر"},
    {"changeCategory", u"Change category", u"تغییر دسته"},
    {"searchCategoryHint", u"Type to find a category…", u"برای پیدا کردن دسته تایپ کن…"},
    {"category", u"Category", u"دسته"},
    {"changeTitle", u"Change title", u"تغییر عنوان"},
    {"currentCategory", u"Current category", u"دسته فعلی"},
    {"settings", u"Settings", u"تنظیمات"},
    {"chatTab", u"Chat", u"چت"},
    {"streamTab", u"Stream", u"استریم"},
    {"userNotFound", u"User not found", u"کاربر پیدا نشد"},
    {"categoryNotFound", u"Category not found", u"دسته\u200Cبندی پیدا نشد"},
    {"siteBan", u"Site ban", u"بن کل سایت"},
    {"removeSiteBan", u"Remove site ban", u"رفع بن سایت"},
    {"unbanFromChat", u"Unban from chat", u"رفع بن از چت"},
    {"profile", u"Profile", u"پروفایل"},
    {"specialBadge", u"Special", u"ویژه"},
    {"siteUnbanned", u"Site ban removed", u"بن سایت کاربر برداشته شد"},
    {"siteBanned", u"User banned from the site", u"کاربر از کل سایت بن شد"},
    {"unbannedFromChat", u"User unbanned from chat", u"بن کاربر از چت برداشته شد"},
    {"unban", u"Unban", u"رفع بن"},
    {"followingUser", u"Following", u"دنبال می\u200Cکنید"},
    {"titleUpdated", u"Stream title changed", u"عنوان استریم تغییر کرد"},
    // Profiles, activity and profile editing
    {"zeloLifetimeSpent", u"Lifetime spent", u"خرج\u200Cکرده تا الان"},
    {"creatorDashboard", u"Creator dashboard", u"داشبورد استریمر"},
    {"guest", u"Guest", u"مهمان"},
    {"you", u"You", u"شما"},
    {"noTransactions", u"No Zelo transactions yet", u"هنوز تراکنش زلوای نیست"},
    {"recentTransactions", u"Recent Zelo activity", u"فعالیت\u200Cهای اخیر زلو"},
    {"noSubscriptions", u"No active subscriptions", u"اشتراک فعالی ندارید"},
    {"mySubscriptions", u"My subscriptions", u"اشتراک\u200Cهای من"},
    {"donateLink", u"Donate link", u"لینک دونیت"},
    {"bio", u"Bio", u"بیو"},
    {"phone", u"Phone", u"شماره"},
    {"email", u"Email", u"ایمیل"},
    {"displayName", u"Display name", u"نام نمایشی"},
    {"changePhoto", u"Change photo", u"تغییر عکس"},
    {"changeBanner", u"Change banner", u"تغییر بنر"},
    {"save", u"Save", u"ذخیره"},
    {"profileUpdated", u"Profile updated", u"پروفایل به\u200Cروز شد"},
    {"viewChannel", u"View channel", u"مشاهده کانال"},
    {"liveNow", u"Live now", u"زنده الان"},
    {"signIn", u"Sign in", u"ورود"},
    {"noResults", u"No results found.", u"نتیجه\u200Cای پیدا نشد."},
    {"signInToSearchUsers", u"Sign in to search users", u"برای جستجوی کاربران وارد شوید"},
    // Zelo purchase and cheers
    {"zeloCheerSent", u"Zelo cheered!", u"زلو چیر شد!"},
    {"zeloPickAmount", u"Pick an amount.", u"مقدار را انتخاب کنید."},
    {"zeloMinCustom", u"Minimum 100 Zelo.", u"حداقل ۱۰۰ زلو."},
    {"zeloBalance", u"Balance", u"موجودی"},
    {"buy", u"Buy", u"خرید"},
    {"zeloCheer", u"Cheer", u"چیر"},
    {"zeloOptionalMessage", u"Message (optional)", u"پیام (اختیاری)"},
    {"zeloCustomAmount", u"Custom amount", u"مقدار دلخواه"},
    {"zeloMax", u"Max", u"حداکثر"},
    {"zeloWord", u"Zelo", u"زلو"},
    {"customAmountHint", u"100+", u"۱۰۰+"},
    {"zeloMaxYes", u"Cheer all", u"چیر همه"},
    {"zeloCheerUnknownNoBalance",
     u"No answer came: the cheer may have gone through. Check your balance before cheering again.",
     u"پاسخی نرسید؛ شاید چیر انجام شده باشد. پیش از چیر دوباره، موجودی‌تان را بررسی کنید."},
    {"zeloLastCheerWent", u"Your last cheer went through.", u"چیر قبلی‌تان انجام شد."},
    {"zeloCheerDidNotGo", u"Your last cheer did not go through.", u"چیر قبلی‌تان انجام نشد."},
    // Memberships, subscriptions and payment
    {"paymentCanceledMsg", u"Payment was canceled.", u"پرداخت لغو شد."},
    {"paymentUnknownMsg",
     u"Back from payment. If you paid, check your balance/status in a moment.",
     u"از درگاه برگشتی. اگر پرداخت کردی، چند لحظه بعد موجودی/وضعیتت رو چک کن."},
    {"paymentFailedMsg", u"Payment failed. Please try again.", u"پرداخت ناموفق بود. دوباره امتحان کن."},
    {"paymentSuccessMsg",
     u"Payment successful. Your purchase is being applied.",
     u"پرداخت موفق بود. خریدت داره اعمال می\u200Cشه."},
    {"buyMembership", u"Buy membership", u"خرید عضویت"},
    {"zeloMembershipSub",
     u"Chat colors, Zelo bonus, and exclusive perks every month.",
     u"رنگ چت، بونوس زلو و امکانات ویژه هر ماه."},
    {"zeloMembershipHero", u"Unlock Zelo Plus & Ultra", u"زلو پلاس و الترا را فعال کنید"},
    {"membershipActivated", u"Membership activated", u"عضویت فعال شد"},
    {"perMonth", u"/ month", u"/ ماه"},
    {"memFeatAvatarRing", u"Animated ring around chat avatar", u"حلقه متحرک دور آواتار چت"},
    {"memFeatFreeSub", u"1 free streamer sub per month", u"۱ ساب رایگان استریمر در ماه"},
    {"memFeatAnimAvatar", u"GIF / animated WebP avatar", u"آواتار GIF / WebP متحرک"},
    {"memFeatChatTheme", u"Chat messages with site theme styling", u"پیام\u200Cهای چت با تم سایت"},
    {"memFeatNameColor", u"Custom username color (incl. RGB)", u"رنگ سفارشی نام (شامل RGB)"},
    {"memFeatAdsFree", u"No site ads", u"بدون تبلیغات سایت"},
    {"memFeatChatBg", u"Custom chat background color", u"رنگ پس\u200Cزمینه چت"},
    {"memFeatSiteBadge", u"Exclusive site-logo badge in chat", u"بج لوگوی سایت در چت"},
    {"memFeatAllPlus", u"Everything in Zelo Plus", u"همه امکانات زلو پلاس"},
    {"openWebsite", u"Open website", u"باز کردن وب\u200Cسایت"},
    {"done", u"Done", u"تمام"},
    {"paymentInAppNote",
     u"Payment happens in-app via a secure gateway — Zelvane site pages are not opened.",
     u"پرداخت داخل اپ و از طریق درگاه امن انجام می\u200Cشود؛ صفحهٔ سایت زلوان باز نمی\u200Cشود."},
    {"buySubscription", u"Buy subscription", u"خرید اشتراک"},
    {"amountDue", u"Amount due", u"مبلغ قابل پرداخت"},
    {"badgePreview", u"Badge preview", u"پیش\u200Cنمایش بج"},
    {"subTierLabel", u"Subscription tier", u"سطح اشتراک"},
    {"subNotEnabled", u"This channel has no active subscriptions.", u"این کانال اشتراک فعال ندارد."},
    {"subscriptionActivated", u"Subscription activated", u"اشتراک فعال شد"},
    {"paySubscription", u"Pay subscription", u"پرداخت اشتراک"},
    {"invalidPaymentUrl", u"Invalid payment URL", u"آدرس پرداخت نامعتبر است"},
    {"openInBrowserShort", u"Browser", u"مرورگر"},
    // Prize wheel
    {"noWinnersYet", u"No winners in this period", u"برنده\u200Cای در این بازه نیست"},
    {"periodMonth", u"Month", u"ماه"},
    {"periodWeek", u"Week", u"هفته"},
    {"periodDay", u"Today", u"امروز"},
    {"recentWinners", u"Recent winners", u"برندگان اخیر"},
    {"claimSubPrize", u"Claim sub prize", u"دریافت جایزه ساب"},
    {"streamerUsernameClaim", u"Streamer username", u"نام کاربری استریمر"},
    {"needMoreWatch", u"Keep watching to unlock", u"تماشا کنید تا باز شود"},
    {"alreadySpun", u"Already spun today", u"امروز چرخانده\u200Cاید"},
    {"spinNow", u"Spin now", u"بچرخان"},
    {"wheelSubtitle",
     u"Watch live for 1 hour today, then spin once for Zelo, subs, or Ultra.",
     u"امروز ۱ ساعت لایو ببینید، بعد یک\u200Cبار بچرخانید و زلو، ساب یا الترا بگیرید."},
    {"signInToSpin", u"Sign in to use the lucky wheel", u"برای گردونه وارد شوید"},
    {"wheelClaimed", u"Prize claimed", u"جایزه دریافت شد"},
    {"wheelSpin", u"Spin", u"بچرخون"},
    // Creator studio
    {"noScheduledLives", u"No scheduled lives yet", u"هنوز لایو زمان\u200Cبندی نشده"},
    {"upcomingLives", u"Upcoming lives", u"لایوهای آینده"},
    {"goalZelo", u"Zelo target", u"هدف زلو"},
    {"goalSubs", u"Subscriber target", u"هدف سابسکرایبر"},
    {"goalFollowers", u"Follower target", u"هدف فالوور"},
    {"goalHint", u"Add a stream goal for this channel.", u"برای این کانال هدف بگذار."},
    {"goal", u"Goal", u"هدف"},
    {"paid", u"Paid out", u"تسویه\u200Cشده"},
    {"earned", u"Earned", u"دریافتی"},
    {"wallet", u"Wallet", u"کیف پول"},
    {"subscribers", u"Subscribers", u"سابسکرایبر"},
    {"endLiveNow", u"End live", u"پایان لایو"},
    {"scheduleLive", u"Schedule live", u"زمان\u200Cبندی لایو"},
    {"streamSetup", u"Stream setup", u"تنظیمات استریم"},
    {"goLive", u"Go live", u"شروع پخش"},
    {"openControlRoom", u"Control room", u"اتاق کنترل"},
    {"liveEnded", u"Live ended", u"لایو پایان یافت"},
    {"goalTitle", u"Goal title", u"عنوان هدف"},
    {"scheduledLive", u"Live scheduled", u"لایو زمان\u200Cبندی شد"},
    {"mature18", u"18+ stream", u"استریم ۱۸+"},
    {"description", u"Description", u"توضیحات"},
    {"startLiveNow", u"Start live now", u"شروع لایو"},
    {"loading", u"Loading…", u"در حال بارگذاری…"},
    {"flash", u"Flash", u"فلش"},
    {"muteMic", u"Mute mic", u"قطع میکروفون"},
    {"unmuteMic", u"Unmute mic", u"وصل میکروفون"},
    {"switchCamera", u"Switch camera", u"تعویض دوربین"},
    // The creator dashboard: what its actions say, its date and time pickers
    {"setupSaved", u"Stream setup saved", u"تنظیمات استریم ذخیره شد"},
    {"setupNotSaved", u"Stream setup was not saved", u"تنظیمات استریم ذخیره نشد"},
    {"goalSaved", u"Goal saved", u"هدف ذخیره شد"},
    {"goalNotSaved", u"Goal was not saved", u"هدف ذخیره نشد"},
    {"goalTargetNegative", u"A target cannot be below zero", u"هدف نمی\u200Cتواند منفی باشد"},
    {"startTimePassed", u"That time has passed: pick a later one", u"این زمان گذشته است؛ زمان دیرتری انتخاب کنید"},
    {"liveNotScheduled", u"Live was not scheduled", u"لایو زمان\u200Cبندی نشد"},
    {"clipNotMade", u"Clip was not made", u"کلیپ ساخته نشد"},
    {"liveNotEnded", u"Live did not end", u"لایو پایان نیافت"},
    {"noLiveToEnd", u"There is no live stream to end", u"لایوی برای پایان دادن نیست"},
    {"unknownTime", u"Unknown time", u"زمان نامعلوم"},
    {"pickDate", u"Pick a date", u"انتخاب تاریخ"},
    {"pickTime", u"Pick a time", u"انتخاب ساعت"},
    {"previousMonth", u"Previous month", u"ماه قبل"},
    {"nextMonth", u"Next month", u"ماه بعد"},
    {"hour", u"Hour", u"ساعت"},
    {"minute", u"Minute", u"دقیقه"},
    {"noCameraPublishing", u"This desktop app does not publish a camera stream.",
     u"این برنامهٔ دسکتاپ استریم دوربین پخش نمی\u200Cکند."},
    {"capturePermissionsRequired", u"Camera and microphone permissions are required.",
     u"دسترسی به دوربین و میکروفون لازم است."},
    {"cameraOff", u"Camera unavailable", u"دوربین در دسترس نیست"},
    {"previewBadge", u"Preview", u"پیش\u200Cنمایش"},
    {"publisherConnected", u"Connected", u"متصل شد"},
    // Settings, app status and updates
    {"clearSessionSub",
     u"Removes saved cookies on this device",
     u"کوکی\u200Cهای ذخیره\u200Cشده روی این دستگاه پاک می\u200Cشود"},
    {"clearSession", u"Clear session cache", u"پاک کردن کش نشست"},
    {"openZelvanee", u"Open ", u"باز کردن ", Fill::SiteHost},
    {"changelogUpdates", u"Updates", u"آپدیت\u200Cها"},
    {"statusOnlineNow", u"Online now", u"آنلاین الان"},
    {"appStatus", u"App insights", u"آمار اپ"},
    {"statusMore", u"More", u"بیشتر"},
    {"notSignedIn", u"Not signed in", u"وارد نشده\u200Cاید"},
    {"signOut", u"Sign out", u"خروج"},
    {"activity", u"Activity", u"فعالیت\u200Cها"},
    {"editProfile", u"Edit profile", u"ویرایش پروفایل"},
    {"settingsAccount", u"Account", u"حساب"},
    {"glassPreviewLabel", u"Live preview", u"پیش\u200Cنمایش زنده"},
    {"glassIntensitySub", u"How frosted panels look across the app", u"میزان مات بودن شیشه\u200Cای در کل برنامه"},
    {"glassIntensity", u"Glass intensity", u"شدت شیشه"},
    {"dataSaverAutoCellularSub",
     u"Lower quality automatically when not on Wi\u2011Fi",
     u"وقتی وای\u200Cفای نیستی کیفیت را خودکار پایین بیاور"},
    {"dataSaverAutoCellular", u"Auto on mobile data", u"خودکار روی اینترنت موبایل"},
    {"dataSaverSub",
     u"Force low quality, faster auto-downgrade, and smaller images",
     u"کیفیت پایین اجباری، کاهش سریع\u200Cتر هنگام بافر، و تصاویر سبک\u200Cتر"},
    {"dataSaver", u"Data saver", u"صرفه\u200Cجویی داده"},
    {"quietHoursRange", u"Quiet hours range", u"بازهٔ ساعات سکوت"},
    {"quietHoursSub",
     u"Mute OS live alerts overnight (in-app banners still show)",
     u"اعلان سیستمی لایو در این بازه خاموش؛ بنر داخل اپ می\u200Cماند"},
    {"quietHours", u"Quiet hours", u"ساعات سکوت"},
    {"followedOnlyNotifs", u"Only channels you follow", u"فقط کانال\u200Cهایی که دنبال می\u200Cکنی"},
    {"liveNotificationsSub",
     u"Alert when followed channels go live",
     u"وقتی کانال\u200Cهای دنبال\u200Cشده لایو شوند خبر بده"},
    {"liveNotifications", u"Live notifications", u"اعلان لایو"},
    {"english", u"English", u"انگلیسی"},
    {"persian", u"Persian", u"فارسی"},
    {"persianLanguage", u"Persian language", u"زبان فارسی"},
    {"darkTheme", u"Dark theme", u"تم تاریک"},
    {"lightTheme", u"Light theme", u"تم روشن"},
    {"darkMode", u"Dark mode", u"حالت تاریک"},
    {"settingsAppearance", u"Appearance", u"ظاهر"},
    {"sessionCleared", u"Session cleared", u"نشست پاک شد"},
    {"gotIt", u"Got it", u"متوجه شدم"},
    {"whatsNew", u"What's new", u"چه چیزهایی اضافه شده"},
    {"changelogVersion", u"Version", u"ورژن"},
    {"signedOut", u"Signed out", u"خارج شدید"},
    {"liveNotifsOff", u"Live notifications off", u"اعلان لایو خاموش شد"},
    {"liveNotifsOn", u"Live notifications on", u"اعلان لایو روشن شد"},
    {"refresh", u"Refresh", u"بروزرسانی"},
    {"statusWindows", u"Windows", u"ویندوز"},
    {"statusMacos", u"Mac", u"مک"},
    {"statusIos", u"iPhone / iOS", u"آیفون / iOS"},
    {"statusAndroidTv", u"Android TV", u"اندروید TV"},
    {"statusAndroid", u"Android", u"اندروید"},
    {"statusInstalls7d", u"Installs (7 days)", u"نصب ۷ روز"},
    {"statusInstallsToday", u"Installs today", u"نصب امروز"},
    {"statusTotalInstalls", u"Total installs", u"کل نصب\u200Cها"},
    {"statusOnlineLoggedIn", u"Online (signed in)", u"آنلاین (لاگین)"},
    {"appStatusHint", u"Live snapshot of app usage.", u"خلاصهٔ زنده از استفاده از اپ."},
    {"publishUpdateAdmin", u"Publish release", u"انتشار نسخه"},
    {"downloadFromAppHint",
     u"If in-app update does not start, tap Download from website. The APK opens in your browser.",
     u"اگر آپدیت داخل اپ نیامد، «دانلود از سایت» را بزن. فایل مستقیم از سایت باز می\u200Cشود."},
    {"checkForUpdates", u"Check for updates", u"بررسی نسخه جدید"},
    {"latestVersion", u"Latest version", u"آخرین نسخه"},
    {"currentVersion", u"Current version", u"نسخه فعلی"},
    {"upToDate", u"You are up to date", u"برنامه به\u200Cروز است"},
    {"appUpdates", u"App updates", u"به\u200Cروزرسانی برنامه"},
    {"updatePublished", u"Release published", u"نسخه منتشر شد"},
    {"cancel", u"Cancel", u"انصراف"},
    {"downloadFromSite", u"Download from website", u"دانلود از سایت"},
    {"updateNow", u"Update now", u"الان بروزرسانی کن"},
    {"downloadingUpdate", u"Downloading…", u"در حال دانلود…"},
    {"updateTapToUpdate", u"Tap to update", u"برای آپدیت کلیک کنید"},
    {"updateAvailable", u"New version is here", u"نسخه جدید اومده"},
    // Support
    {"noTicketsYet", u"You have no tickets yet.", u"هنوز تیکتی ندارید."},
    {"newTicket", u"New", u"جدید"},
    {"myTickets", u"My tickets", u"تیکت\u200Cهای من"},
    {"questionHint", u"Question…", u"سوال…"},
    {"supportAssistantHint",
     u"Ask a question; if it is not resolved, open a ticket.",
     u"سوالتان را بپرسید؛ اگر حل نشد تیکت باز کنید."},
    {"supportAssistant", u"Support assistant", u"دستیار پشتیبانی"},
    {"supportSignIn", u"Sign in for support", u"برای پشتیبانی وارد شوید"},
    {"newTicketTitle", u"New ticket", u"تیکت جدید"},
    {"assistantNoAnswer",
     u"No answer received. You can open a ticket.",
     u"پاسخی دریافت نشد. می\u200Cتوانید تیکت باز کنید."},
    {"ticketCreated", u"Ticket created", u"تیکت ثبت شد"},
    {"submit", u"Submit", u"ارسال"},
    {"message", u"Message", u"پیام"},
    {"subject", u"Subject", u"موضوع"},
    {"catPartnership", u"Partnership", u"همکاری"},
    {"catFeedback", u"Feedback", u"بازخورد"},
    {"catRules", u"Rules", u"قوانین"},
    {"catAccount", u"Account", u"حساب کاربری"},
    {"catStreamer", u"Streamer support", u"پشتیبانی استریمر"},
    {"catFinancial", u"Billing", u"مالی"},
    {"replyHint", u"Reply…", u"پاسخ…"},
    // About
    {"aboutContactBody", u"Phone: ", u"تلفن: ", Fill::SupportPhone, u"\nOpen Support from the app menu.",
     u"\nپشتیبانی را از منوی اپ باز کنید."},
    {"aboutContact", u"Contact", u"تماس"},
    {"aboutNotTitle", u"What Zelvane is not", u"زلوان چه نیست؟"},
    {"aboutDoesTitle", u"What does Zelvane do?", u"زلوان چه کار می\u200Cکند؟"},
    {"aboutIsBody",
     u"Zelvane is an online live-streaming platform: video and audio reach viewers in real time, "
     u"and chat is part of every channel. We provide the technical infrastructure, channel pages, chat, "
     u"and channel tools. Stream content is the streamer’s responsibility and must follow site rules.",
     u"زلوان بستری آنلاین برای پخش زنده است؛ "
     u"تصویر و صدای استریمر هم\u200Cزمان به بینندگان می\u200Cرسد و چت بخشی از تجربهٔ هر کانال است. "
     u"زیرساخت فنی پخش، صفحهٔ کانال، چت و ابزارهای مدیریت کانال را فراهم می\u200Cکنیم. "
     u"موضوع و محتوای هر استریم با خود استریمر است و باید با قوانین سایت هم\u200Cخوان باشد."},
    {"aboutIsTitle", u"What is this platform?", u"این پلتفرم چیست؟"},
    {"aboutIntro",
     u"Zelvane is a hosting platform for internet live streaming — streamers build channels, "
     u"gather viewers, and chat with their audience in-app.",
     u"زلوان یک پلتفرم میزبانی برای پخش زندهٔ اینترنتی است؛ جایی که استریمرها کانال خود را می\u200Cسازند، "
     u"بینندگان را دور هم جمع می\u200Cکنند و با چت و ابزارهای درون\u200Cبرنامه با مخاطب در ارتباط\u200Cاند."},
    // Several screens
    {"aboutZelvane", u"About Zelvane", u"دربارهٔ زلوان"},
    {"support", u"Support", u"پشتیبانی"},
    {"username", u"Username", u"نام کاربری"},
    {"clipComments", u"Comments", u"نظرات"},
    {"catOther", u"Other", u"سایر"},
    // Labels of single screens
    {"liveBadge", u"LIVE", u"LIVE"},
    {"comingSoon", u"Coming soon", u"به\u200Cزودی"},
    // The own profile editor's checks and its pictures
    {"displayNameTooLong", u"The display name is too long", u"نام نمایشی بیش از حد طولانی است"},
    {"emailInvalid", u"Enter a valid email address", u"یک ایمیل معتبر وارد کنید"},
    {"phoneInvalid", u"Enter a valid phone number", u"یک شماره تلفن معتبر وارد کنید"},
    {"bioTooLong", u"The bio is too long", u"بیوگرافی بیش از حد طولانی است"},
    {"donateLinkInvalid", u"The donate link must be a web address (https:// is added when it has none)",
     u"لینک دونیت باید آدرس وب باشد (اگر \u2066https://\u2069 نداشته باشد، اضافه می\u200Cشود)"},
    {"notAPicture", u"This file is not a picture", u"این فایل تصویر نیست"},
    {"discardChangesTitle", u"Discard changes?", u"تغییرات کنار گذاشته شود؟"},
    {"discardChangesBody", u"Your edits have not been saved.", u"ویرایش\u200Cهای شما ذخیره نشده\u200Cاند."},
    {"discard", u"Discard", u"کنار گذاشتن"},
    {"keepEditing", u"Keep editing", u"ادامهٔ ویرایش"},
    {"uploading", u"Uploading…", u"در حال بارگذاری…"},
    // About: what the service does and is not
    {"aboutDoes1", u"Technical hosting for live streams and watching in the app and on the web",
     u"میزبانی فنی پخش زنده و تماشا در اپ و وب"},
    {"aboutDoes2", u"Live chat, following channels, and notifications", u"چت زنده، دنبال\u200Cکردن کانال\u200Cها و اعلان\u200Cها"},
    {"aboutDoes3", u"Management tools for streamers", u"ابزارهای مدیریت برای استریمر"},
    {"aboutDoes4", u"Enforcing site rules, reports, and support", u"اعمال قوانین سایت، گزارش تخلف و پشتیبانی"},
    {"aboutNot1", u"We do not produce streamers’ content", u"تولیدکنندهٔ محتوای استریمرها نیستیم"},
    {"aboutNot2", u"We are not a TV network or official state media", u"شبکهٔ تلویزیونی یا رسانهٔ رسمی دولتی نیستیم"},
    {"aboutNot3", u"We are not a private contract broker between streamer and viewer",
     u"واسطهٔ قرارداد خصوصی بین استریمر و بیننده نیستیم"},
    {"aboutNot4", u"Online uptime is not guaranteed at every moment; maintenance may occur",
     u"قطعی سرویس آنلاین همیشه صفر نیست؛ نگهداری و به\u200Cروزرسانی ممکن است"},
    // The sign-in's refusal and the quiet-hours pickers' two ends
    {"wrongCredentials", u"Wrong username or password", u"نام کاربری یا رمز عبور اشتباه است"},
    {"quietStart", u"Start", u"شروع"},
    {"quietEnd", u"End", u"پایان"},
    // A sign-in that lasts for the run only (a full or read-only data folder)
    {"sessionNotKept", u"You're signed in until you close Zelvane: this computer can't save your session or settings right now",
     u"تا وقتی زلوان را ببندید وارد هستید: این رایانه الان نمی‌تواند نشست و تنظیمات شما را ذخیره کند"},
};

// Compares an enumerator's spelling with a table name and accepts one trailing underscore on the
// enumerator, so a text named like a C++ keyword can be listed. "register_" matches "register":
// the loop passes eight characters, the name ends and only "_" is left. "registerSubtitle" does
// not match "register", as "Subtitle" is left. It has to stay constexpr because static_assert
// calls it.
constexpr bool sameName(const char *id, const char *name)
{
    // Testing *name is enough to stay inside both strings: if id ends earlier, its zero differs
    // from the current character of name and stops the loop.
    while (*name && *id == *name) {
        ++id;
        ++name;
    }
    // The name must be used up as well: id "off" against name "offline" stops at "l" and fails.
    return *name == 0 && (*id == 0 || (id[0] == '_' && id[1] == 0));
}

// The getters index the table by position, so both lists must name the same texts in the same order.
#define ZV_S_CHECK(id) static_assert(sameName(#id, table[int(S::Text::id)].name), "text table out of order at " #id);
// Texts listed with a separate name go through the same check, since sameName already allows for
// the underscore; the second argument is not used here.
#define ZV_S_KEYWORD_CHECK(id, name) ZV_S_CHECK(id)
// Expands to one static_assert for each listed text, so a row inserted, dropped or moved in only
// one of the two lists stops the build and names the enumerator where they part. The size check
// below catches rows appended at the table's end, which no enumerator points to. Only names are
// compared: a translation put into the wrong row goes unnoticed.
ZV_S_TEXTS(ZV_S_CHECK, ZV_S_KEYWORD_CHECK)
#undef ZV_S_KEYWORD_CHECK
#undef ZV_S_CHECK
static_assert(std::size(table) == std::size_t(S::textCount));

// Wraps a table view in a QString that points into the table. char16_t and QChar are both one
// UTF-16 unit, so the pointer and the length carry over as they are. Appending to such a string
// first copies it into memory of its own, so text() can extend it without writing to the table.
// Pass only views of static data: the string would outlive anything shorter-lived and dangle.
QString fromTable(std::u16string_view text)
{
    // The table lives for the whole run: no copy needed.
    return QString::fromRawData(reinterpret_cast<const QChar *>(text.data()), qsizetype(text.size()));
}

// Replaces Latin digits by the Persian ones (U+06F0 to U+06F9) and keeps other characters, such as
// "+" or a space. The string is taken by value, so the caller's own stays as it was.
QString persianDigits(QString text)
{
    for (QChar &c : text) {
        // "7" lies 7 above "0", so it becomes U+06F0 + 7 = U+06F7. Digits that are Persian already
        // fall outside the range and pass unchanged.
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            c = QChar(u'\u06F0' + (c.unicode() - u'0'));
    }
    return text;
}

// Ignores the locale, so the built sentences show Latin digits in Persian as well, unlike the
// fixed Persian texts and the support phone number.
QString number(qint64 n)
{
    return QString::number(n); // Latin digits, no grouping, "-" for a negative number
}

// Latin digits grouped by three with ",": "16,450"; "-" before a negative number.
QString grouped(qint64 n)
{
    // The sign is taken off before grouping: with it, -123456 would be seven characters long and
    // come out as "-,123,456" instead of "-123,456".
    QString digits = QString::number(n < 0 ? -n : n);
    // Works from the right end, so an inserted comma does not shift the positions still to come.
    // 1234567 has seven digits: commas at 4 and then at 1 give "1,234,567". With three digits the
    // position starts at 0 and nothing is inserted.
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(','));
    return n < 0 ? QStringLiteral("-") + digits : digits;
}

// Picks one of two finished sentences. Both are built before the call, whichever is shown, so the
// values put into them must be usable in either language.
QString choose(bool persian, const QString &english, const QString &persianText)
{
    return persian ? persianText : english;
}

} // namespace

S::S(QObject *parent)
    : QObject(parent)
{
}

// Returns the shared object, made on first use as a child of the application object, which deletes
// it in the end. The QPointer turns null at that moment, so a later call makes a new object
// instead of returning a dead pointer.
S *S::instance()
{
    static QPointer<S> table;
    if (!table)
        table = new S(QCoreApplication::instance());
    // Done on each call and not just at creation: the first caller may come before a LocaleState
    // exists, and the object would then stay English.
    table->followLocale();
    return table;
}

// Gives a QML engine its object. ProvidedSingleton may answer null, which is passed on untouched;
// otherwise the object is tied to the locale and the engine is remembered, because
// persianForBinding has to reach it later.
S *S::create(QQmlEngine *engine, QJSEngine *js)
{
    S *table = ProvidedSingleton<S>::create(engine, js);
    if (!table)
        return nullptr;
    table->followLocale();
    // Engines are held weakly and can be destroyed in the meantime; dropping the dead entries here
    // keeps the list from growing as engines come and go.
    table->m_engines.removeIf([](const QPointer<QQmlEngine> &known) { return known.isNull(); });
    // An engine that asks again is not listed twice, so persianForBinding captures once for it. A
    // null engine is left out.
    if (engine && !table->m_engines.contains(engine))
        table->m_engines.append(engine);
    return table;
}

// Ties the language to the LocaleState that Providers offers. Without one the texts are English
// and m_locale stays unset, so the next call looks again; with one the connections are made and
// later calls return at the top.
void S::followLocale()
{
    // Also prevents duplicate connections, as instance() comes through here on each call.
    if (m_locale)
        return;
    // A state object is withdrawn before it goes, so a root being torn down offers none.
    LocaleState *locale = Providers::get<LocaleState>();
    if (!locale) {
        setPersian(false);
        return;
    }
    // Set before setPersian runs below: languageChanged may bring a listener back through
    // instance() into this method, which must then find the locale already followed and not
    // connect again.
    m_locale = locale;
    // The lambda asks the locale for its language instead of relying on a signal argument, and
    // counts a locale that is gone as English.
    connect(locale, &LocaleState::changed, this, [this] { setPersian(m_locale && m_locale->isPersian()); });
    // Puts the texts back to English. The sender must not be asked here: destroyed is emitted by
    // the QObject destructor, when its LocaleState part is already gone.
    connect(locale, &QObject::destroyed, this, [this] { setPersian(false); });
    // The changed signal reports only later switches, so the present language is taken over by
    // hand.
    setPersian(locale->isPersian());
}

// The language is switched through here so that an unchanged value emits nothing; a needless
// languageChanged would make dependent bindings evaluate again for the same text.
void S::setPersian(bool persian)
{
    if (persian == m_persian)
        return;
    // Stored before the signal: bindings woken by languageChanged call back into the getters at
    // once and must find the new language.
    m_persian = persian;
    Q_EMIT languageChanged();
}

// Short form for the language that persianNow reports; jumpToLatestCount calls the longer form
// instead, to pass the value from persianForBinding.
QString S::text(Text id)
{
    return text(id, persianNow());
}

// Builds a fixed text in the language asked for, whatever the current one is. With a fill, the
// parts are joined in order: aboutContactBody in English gives "Phone: ", the configured number,
// then a line break and "Open Support from the app menu."
QString S::text(Text id, bool persian)
{
    // id must be one of the listed texts: the static_asserts above give each of those its row, and
    // nothing checks the index at run time.
    const Entry &entry = table[int(id)];
    QString result = fromTable(persian ? entry.persian : entry.english);
    switch (entry.fill) {
    case Fill::None:
        return result;
    case Fill::SiteHost:
        // host() drops all but the host name, so the text ends in a bare name. A URL without a
        // host yields "" and leaves only the lead text.
        result += QUrl(AppConfig::siteUrl()).host();
        break;
    case Fill::SupportPhone:
        // A number's groups keep their order inside Persian: it reads left to right.
        result += persian ? OutsideText::leftToRight(persianDigits(AppConfig::supportPhone())) : AppConfig::supportPhone();
        break;
    }
    // With the site host both tails are empty by default, so the host ends the text; the phone
    // number is followed by its tail.
    return result + fromTable(persian ? entry.persianTail : entry.englishTail);
}

// Gives the table's identifier of a text, not its translation, and without the underscore an
// enumerator may carry. Latin-1 is enough, as the names are plain ASCII.
QString S::name(Text id)
{
    return QString::fromLatin1(table[int(id)].name);
}

// Answers the language to methods that QML bindings call. QML tracks property reads, not what a
// C++ method looks at, so a binding on views(n) would otherwise depend on n alone and keep its old
// sentence after a language switch. Here the isPersian property is captured by hand in the engines
// that create has remembered; when no binding is being evaluated, the capture has no effect.
bool S::persianForBinding()
{
    S *table = instance();
    // Looked up by name once and then kept. The string must stay the name of the declared
    // property, or the index is -1 and the captured property is invalid.
    static const QMetaProperty language = staticMetaObject.property(staticMetaObject.indexOfProperty("isPersian"));
    // Which engine is evaluating the binding is not known here, so the live ones are all told. An
    // engine destroyed since the last create is skipped, and as_const keeps the loop from
    // detaching the list.
    for (const QPointer<QQmlEngine> &engine : std::as_const(table->m_engines)) {
        if (engine)
            engine->captureProperty(table, language);
    }
    return table->m_persian;
}

// The value is in whole minutes, as the unit is part of both sentences: a timeout of 600 seconds
// has to come in as 10, giving "Timed out for 10 min".
QString S::timedOut(qint64 minutes)
{
    return choose(persianForBinding(), QStringLiteral("Timed out for ") + number(minutes) + QStringLiteral(" min"),
                  QStringLiteral("تایم\u200Cاوت ") + number(minutes) + QStringLiteral(" دقیقه\u200Cای اعمال شد"));
}

// The count is not grouped, unlike the one in zeloMaxQuestion: 16450 gives "16450 views", and the
// Persian line carries the same Latin digits.
QString S::views(qint64 n)
{
    return choose(persianForBinding(), number(n) + QStringLiteral(" views"), number(n) + QStringLiteral(" بازدید"));
}

// The number leads in both languages and only the word after it changes: 250 gives "250
// followers".
QString S::followers(qint64 n)
{
    return choose(persianForBinding(), number(n) + QStringLiteral(" followers"), number(n) + QStringLiteral(" فالوور"));
}

// Zero gets no wording of its own here; the table's noOneLive is the sentence for nobody being
// live.
QString S::channelsLiveOnZelvane(qint64 n)
{
    return choose(persianForBinding(), number(n) + QStringLiteral(" channels live on Zelvane"),
                  number(n) + QStringLiteral(" کانال روی زلوان لایو هستند"));
}

// The label is shown as given. It stands in mid-sentence in English and at the end in Persian:
// "720p" gives "Switched to 720p for smoother playback".
QString S::autoQualityLowered(const QString &label)
{
    return choose(persianForBinding(), QStringLiteral("Switched to ") + label + QStringLiteral(" for smoother playback"),
                  QStringLiteral("برای پخش روان\u200Cتر رفت روی ") + label);
}

// The prize comes as finished text and is not translated here, so pass it in the current language:
// "50 Zelo" gives "You won: 50 Zelo".
QString S::wheelWon(const QString &prize)
{
    return choose(persianForBinding(), QStringLiteral("You won: ") + prize, QStringLiteral("برنده شدید: ") + prize);
}

// Both values are in minutes, the watched time first. 25 and 60 give "Watch time: 25 / 60 min";
// neither is capped, so 75 of 60 shows as "75 / 60".
QString S::watchProgress(qint64 watched, qint64 required)
{
    return choose(persianForBinding(),
                  QStringLiteral("Watch time: ") + number(watched) + QStringLiteral(" / ") + number(required)
                      + QStringLiteral(" min"),
                  QStringLiteral("تماشا: ") + number(watched) + QStringLiteral(" / ") + number(required)
                      + QStringLiteral(" دقیقه"));
}

// The number is inserted as the caller wrote it; its digits are not converted for Persian, unlike
// those of the support number in text().
QString S::otpSentTo(const QString &phone)
{
    return choose(persianForBinding(), QStringLiteral("Code sent to ") + phone,
                  QStringLiteral("کد به ") + phone + QStringLiteral(" ارسال شد"));
}

QString S::signedInAs(const QString &name)
{
    // A name comes from outside and may run either way. Stripped of direction controls and
    // wrapped, a right-to-left name cannot reorder the English words around it, nor a Latin name
    // the Persian ones.
    const QString shown = OutsideText::isolated(name);
    return choose(persianForBinding(), QStringLiteral("Signed in as ") + shown, QStringLiteral("وارد شدید: ") + shown);
}

QString S::replyingTo(const QString &name)
{
    // The isolate takes its direction from the name's own first strong letter, so one wrapped name
    // fits both sentences.
    const QString shown = OutsideText::isolated(name);
    return choose(persianForBinding(), QStringLiteral("Replying to ") + shown, QStringLiteral("ریپلای به ") + shown);
}

// Tier 2 gives "Sub T2"; the Persian line spells out a word for the level and puts the number
// after it.
QString S::subTier(qint64 tier)
{
    return choose(persianForBinding(), QStringLiteral("Sub T") + number(tier), QStringLiteral("ساب سطح ") + number(tier));
}

// The plan "plus" with 12 days gives "Active: plus · 12 days left", with "plus" inside its
// isolate. The remaining days come from the caller; no date is worked out here.
QString S::membershipActive(const QString &plan, qint64 daysLeft)
{
    // The plan's slug is the service's: set apart, so a Latin slug next to the days keeps its place
    // in a Persian line.
    const QString shown = OutsideText::isolated(plan);
    return choose(persianForBinding(),
                  QStringLiteral("Active: ") + shown + QStringLiteral(" · ") + number(daysLeft)
                      + QStringLiteral(" days left"),
                  QStringLiteral("فعال: ") + shown + QStringLiteral(" · ") + number(daysLeft)
                      + QStringLiteral(" روز باقی\u200Cمانده"));
}

// The amount is finished text, currency included: the result of tomanAmount(16450) gives "Incl.
// VAT: 16,450 Toman".
QString S::includesVat(const QString &amount)
{
    return choose(persianForBinding(), QStringLiteral("Incl. VAT: ") + amount, QStringLiteral("با مالیات: ") + amount);
}

// Only adds the unit, so the amount must be formatted already. For a plain number use tomanAmount,
// or the thousands are not separated.
QString S::toman(const QString &amount)
{
    return choose(persianForBinding(), amount + QStringLiteral(" Toman"), amount + QStringLiteral(" تومان"));
}

// English leads with a plus sign, while Persian puts the bare number in mid-sentence: 50 gives
// "+50 Zelo bonus on purchase".
QString S::memFeatZeloBonus(qint64 n)
{
    return choose(persianForBinding(), QStringLiteral("+") + number(n) + QStringLiteral(" Zelo bonus on purchase"),
                  QStringLiteral("بونوس ") + number(n) + QStringLiteral(" زلو هنگام خرید"));
}

QString S::subEmojisCount(qint64 n)
{
    return choose(persianForBinding(), number(n) + QStringLiteral(" sub emojis"), number(n) + QStringLiteral(" اموجی ساب"));
}

// The Persian sentence keeps the Latin word "Tier" before the number, where subTier uses a Persian
// word; a change of wording has to look at both.
QString S::currentlySubbed(qint64 tier)
{
    return choose(persianForBinding(),
                  QStringLiteral("You are currently subscribed at Tier ") + number(tier)
                      + QStringLiteral(". You can upgrade or renew."),
                  QStringLiteral("شما هم\u200Cاکنون مشترک Tier ") + number(tier)
                      + QStringLiteral(" هستید. می\u200Cتوانید ارتقا دهید یا تمدید کنید."));
}

QString S::subscribeTitle(const QString &name)
{
    // Wrapped once, before choose, because both candidate sentences are built and each needs the
    // name.
    const QString shown = OutsideText::isolated(name);
    return choose(persianForBinding(), QStringLiteral("Subscribe · ") + shown, QStringLiteral("اشتراک · ") + shown);
}

// n is the discount as a positive number, since the minus sign is part of the text: 20 gives
// "−20%", while -20 would show two signs.
QString S::discountPct(qint64 n)
{
    // A real minus sign (U+2212), and the Arabic percent sign in Persian.
    return choose(persianForBinding(), QStringLiteral("\u2212") + number(n) + QStringLiteral("%"),
                  QStringLiteral("\u2212") + number(n) + QStringLiteral("\u066A"));
}

QString S::donateTitle(const QString &name)
{
    // A name made up only of direction controls comes back as "", and the title then ends after
    // its dot.
    const QString shown = OutsideText::isolated(name);
    return choose(persianForBinding(), QStringLiteral("Donate · ") + shown, QStringLiteral("دونیت · ") + shown);
}

// Writes the unit as a word: 100 gives "100 Zelo". zeloBolt is the form that shows a sign instead.
QString S::zeloCount(qint64 n)
{
    return choose(persianForBinding(), number(n) + QStringLiteral(" Zelo"), number(n) + QStringLiteral(" زلو"));
}

// Uses the sign U+26A1 in place of the word, so the text is the same in both languages and
// persianForBinding is not needed. zeloCheerUnknown and zeloLastCheerMayHaveGone embed it and
// register the language themselves.
QString S::zeloBolt(qint64 n)
{
    return QStringLiteral("\u26A1 ") + QString::number(n);
}

// The amount is grouped by three, with Latin digits in Persian as well: 16450 gives "Cheer all
// 16,450 Zelo?".
QString S::zeloMaxQuestion(qint64 n)
{
    return choose(persianForBinding(), QStringLiteral("Cheer all ") + grouped(n) + QStringLiteral(" Zelo?"),
                  QStringLiteral("همهٔ ") + grouped(n) + QStringLiteral(" زلو را چیر می\u200Cکنید؟"));
}

// For a cheer whose outcome is unknown while a balance is at hand; the table's
// zeloCheerUnknownNoBalance is the wording without one. A balance of 250 ends the English text
// with the bolt sign, "250" and a full stop, which the Persian text does not add.
QString S::zeloCheerUnknown(qint64 balance)
{
    return choose(persianForBinding(),
                  QStringLiteral("No answer came: the cheer may have gone through. Your balance now: ") + zeloBolt(balance)
                      + QLatin1Char('.'),
                  QStringLiteral("پاسخی نرسید؛ شاید چیر انجام شده باشد. موجودی فعلی: ") + zeloBolt(balance));
}

// Leaves the outcome open; once it is known, the table has zeloLastCheerWent and
// zeloCheerDidNotGo. The sentence quotes the word of the table's zeloCheer in both languages, so a
// new wording there has to be carried over here.
QString S::zeloLastCheerMayHaveGone(qint64 balance)
{
    return choose(persianForBinding(),
                  QStringLiteral("Your last cheer may have gone through (balance ") + zeloBolt(balance)
                      + QStringLiteral("). Press Cheer again to send another one."),
                  QStringLiteral("شاید چیر قبلی\u200Cتان انجام شده باشد (موجودی ") + zeloBolt(balance)
                      + QStringLiteral("). برای چیر دیگر، دوباره «چیر» را بزنید."));
}

// grouped writes the number and toman adds the unit: 16450 becomes "16,450" and then "16,450
// Toman". The amount must already be in toman, as nothing is converted.
QString S::tomanAmount(qint64 amount)
{
    return toman(grouped(amount));
}

// The card's viewer line is English in both languages.
QString S::watching(qint64 n)
{
    // The text does not depend on the language, so persianForBinding is not called; a Persian
    // wording added here would need that call to follow a switch.
    return number(n) + QStringLiteral(" watching");
}

// Digits alone, with no word and no grouping: 16450 gives "16450". The table's viewers text has
// the word for a label.
QString S::viewerCount(qint64 n)
{
    return number(n);
}

QString S::jumpToLatestCount(qint64 unread)
{
    // The language is passed in from persianForBinding, so a binding on the counter is evaluated
    // again after a switch and not only when unread changes.
    const QString label = text(Text::jumpToLatest, persianForBinding());
    // Zero and negative counts show the bare label: 0 gives "New messages", 3 gives "New messages
    // (3)".
    return unread < 1 ? label : label + QStringLiteral(" (") + number(unread) + QStringLiteral(")");
}

// Writes the Latin "%" in both languages; discountPct is the one that switches to U+066A in
// Persian.
QString S::percent(qint64 n)
{
    return number(n) + QStringLiteral("%");
}

// 5 March, 09:07 gives "3/5 09:07": the month comes first, without padding, and the clock runs to
// 24 hours. The time is written in the zone that the value carries, so convert it first if local
// time is wanted. An invalid value gives "".
QString S::monthDayTime(const QDateTime &at)
{
    // Latin digits in both languages, as every number the table writes.
    return QLocale::c().toString(at, QStringLiteral("M/d HH:mm"));
}

// saved names the parts that did get stored, as finished text in the current language; it is
// inserted unchanged after the colon.
QString S::goalPartlySaved(const QString &saved)
{
    return choose(persianForBinding(), QStringLiteral("Only part of the goal was saved: ") + saved,
                  QStringLiteral("فقط بخشی از هدف ذخیره شد: ") + saved);
}

// 2500, 1280, 720 and 30 give "2500 kbps • 1280x720 • 30 fps". Units and order are the same in
// both languages, so the language is not asked.
QString S::streamStats(qint64 kbps, qint64 width, qint64 height, qint64 fps)
{
    return number(kbps) + QStringLiteral(" kbps \u2022 ") + number(width) + QStringLiteral("x") + number(height)
        + QStringLiteral(" \u2022 ") + number(fps) + QStringLiteral(" fps");
}
