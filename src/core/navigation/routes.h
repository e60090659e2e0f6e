#pragma once

#include <QObject>
#include <QtQmlIntegration>

// The places the app opens by name (QML: Routes.Live). A new page is one more constant here and one
// registration in its feature's pages file.
namespace Routes {
Q_NAMESPACE
QML_NAMED_ELEMENT(Routes)

enum Route {
    None, // what a misspelt name reads as in QML: refused like any unknown route
    Live, // the live screen; "preview": the StreamPreview it opens with
    SignIn, // sign-in and registration; "from": where it was asked from ("chat", "menu")
    Tab, // a tab of the shell, every page over it closed; "index": the tab
    Menu, // the side menu; "section": the GlassMenu section it marks (none: the shell's tab)
    UserProfile, // a channel's public page; "username": the channel, "seedUser": a ZvUser shown until it loads
    Category, // the live channels of one category; "category": its name
    Search, // the search page; "initialQuery": searched at once
    StoryViewer, // a user's stories; "feeds": the strip's users, "userIndex": the one to start with
    StoryCompose, // posting a photo story
    ClipPage, // one clip on its own page; "clipId": its id, "clipItem": the ClipItem when the opener has it
    AppUpdate, // the app updates page: installed and latest version, download, release publishing
    AppStatus, // the administrator's app insights: who runs the app, how many installed it
    OwnProfile, // the signed-in user's own page (a guest header when signed out)
    EditProfile, // editing the own names, contact fields, bio, donation link and pictures
    Settings, // theme, language, notifications, data saver, glass, account actions
    Support, // the support assistant and the user's tickets
    SupportThread, // one ticket's messages and replies; "ticket": {id, subject, status, category}
    About, // what the service is and is not, and how to reach support
    Wheel, // the daily prize wheel: watch progress, the spin, a sub prize's claim, the winners
    Payment, // the payment page; "url": the address handed out, "title": its bar's text; answers the outcome's name
    BuyZelo, // the Zelo shop: the balance and the packages on sale
    Activity, // the wallet at a glance: balance, lifetime spent, subscriptions, transactions
    Subscribe, // a subscription to a streamer; "streamerId", "streamerName": whose; answers true once it is on
    GoLive, // the camera publisher's page; "title", "description", "categoryId" (none: null or absent) and
        // "mature18" (absent when the service did not say): the stream's setup
    CreatorDashboard, // the streamer's control page: status, counters, wallet, goal, schedules, the creator actions
    Membership, // the site membership: the plans, the viewer's active plan, a plan's purchase
};
Q_ENUM_NS(Route)

// The shell's tabs in the bar's order: the "index" of Routes::Tab (QML: Routes.ExploreTab).
enum ShellTab {
    HomeTab,
    ExploreTab,
    ClipsTab,
    FollowingTab,
    SearchTab,
};
Q_ENUM_NS(ShellTab)
} // namespace Routes
