#pragma once

#include "core/async/zvtimer.h"
#include "core/navigation/routes.h"
#include "core/registry/providers.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QUrl>
#include <QVariantMap>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// What a page opened for an answer hands back: the value it answered, or none (nullopt) when it
// closed without one: back, Escape, popToShell, a tab, closed by its opener, or never made.
using PageAnswer = std::optional<QVariant>;

struct PageAnswerSlot;

// Where the app goes next, by route. Features register their pages; screens ask for a route with its
// arguments; the app view carries out the requests this emits on its page stack and side menu, and
// reports back what it shows: how many pages over the shell, the item it made for each opening,
// which item is on top. Every opening is named by a token; a page may answer its opener, and close
// itself or be closed wherever it is on the stack. Pages never touch the stack themselves.
class Navigator : public QObject, public ProvidedSingleton<Navigator>
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Pages shown over the shell, as the app view reports them.
    Q_PROPERTY(int depth READ depth NOTIFY depthChanged)
    Q_PROPERTY(bool pageOverShell READ pageOverShell NOTIFY depthChanged)
    // A short confirmation the app view shows over whatever page is on top; empty when none.
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)

public:
    // How long a notice stays.
    static constexpr std::chrono::milliseconds noticeFor{3000};

    explicit Navigator(QObject *parent, ZvTimerFactory timers = zvQtTimerFactory());
    ~Navigator() override;

    // `page` is the QML file shown for `route`; a later registration of the same route replaces it.
    void registerPage(Routes::Route route, const QUrl &page);
    QUrl pageFor(Routes::Route route) const { return m_pages.value(route); }
    // Runs `hook` with the arguments of every opening of `route`, before its page is asked for.
    void onOpening(Routes::Route route, std::function<void(const QVariantMap &)> hook);

    // Opens `route` (a Routes::Route) with its arguments; false, and logged, for a route without a page.
    // Routes::Tab and Routes::Menu switch the shell's tab or open the menu instead.
    Q_INVOKABLE bool open(int route, const QVariantMap &arguments = {});
    // Opens the page of `route` and returns its token (above 0) for close(int); 0, logged, when
    // refused (a route without a page, Tab, Menu).
    Q_INVOKABLE int openPage(int route, const QVariantMap &arguments = {});
    // Opens the page of `route` and awaits its answer: the value the page gave to answer(), or none
    // once it closed another way (at once for a refused route). It always ends, at the latest when the
    // navigator goes, and resumes the awaiting side from the event loop, never from inside the view's
    // work. `token`, when given, receives the page's token (0 when refused) before this returns.
    // The awaiting side takes its own late-result guard: the answer may come after it has gone.
    QCoro::Task<PageAnswer> openForResult(int route, QVariantMap arguments = {}, int *token = nullptr);

    // The page's answer to its opener; the page closes. False, and nothing delivered, when `page`
    // is not open or already closing (an answer after back is stale). An answer to an opening that
    // awaits none just closes the page.
    Q_INVOKABLE bool answer(QObject *page, const QVariant &value);
    // What the opener of `page` hears if the page closes without answering from now on (back, Escape,
    // popToShell, a tab, closed by its opener, destroyed): a page whose leaving still means something
    // (a payment page after the gateway) sets it. False when `page` is not open or already closing.
    Q_INVOKABLE bool answerOnClose(QObject *page, const QVariant &value);
    // Closes `page` (an item the view made for an opening) wherever it is on the stack, without
    // answering; pages above it stay as they are. False when it is not open or already closing.
    Q_INVOKABLE bool close(QObject *page);
    // The same by the token its opening returned.
    Q_INVOKABLE bool close(int token);
    // Closes the top page without answering; false when only the shell is shown.
    Q_INVOKABLE bool back();
    // Closes every page without answering.
    Q_INVOKABLE void popToShell();
    // `section` is a GlassMenu section.
    Q_INVOKABLE void openMenu(int section);
    Q_INVOKABLE void closeMenu();
    // Closes every sheet and dialog open over the pages (a link or a notice that takes the user
    // elsewhere: what it opens must not lie under them).
    Q_INVOKABLE void closeSheets();

    // Shows `text` over whatever page is on top for noticeFor, replacing the notice shown; a page
    // that closes leaves its confirmation here for the page below. Blank text dismisses.
    Q_INVOKABLE void showNotice(const QString &text);
    Q_INVOKABLE void dismissNotice();
    QString notice() const { return m_notice; }

    int depth() const { return m_depth; }
    bool pageOverShell() const { return m_depth > 0; }
    // The token of the opening `page` was made for; 0 for an item that is none (the shell).
    int tokenOf(const QObject *page) const;

    // The app view's reports: the pages it shows over the shell; the item it made for the opening
    // `token` (null when it could not make one: the opening then answers none); the item it shows
    // on top (sets NavigatorPage.isTop). An opening's page that is destroyed has closed.
    Q_INVOKABLE void setDepth(int depth);
    Q_INVOKABLE void pageMade(int token, QObject *page);
    Q_INVOKABLE void setTopPage(QObject *page);
    // For the app view: deletes a page it took off from under others once the current event is
    // done (QML's destroy() refuses the items a StackView made).
    Q_INVOKABLE void release(QObject *page);

Q_SIGNALS:
    void depthChanged();
    void noticeChanged();
    // Requests for the app view: show `page` with `properties` set on it and report the item it made
    // for `token`; take `page` off the stack (from the middle too, leaving the pages above alone);
    // close the top page; close every page; open or close the side menu; close the sheets.
    void pushRequested(const QUrl &page, const QVariantMap &properties, int token);
    void closeRequested(QObject *page);
    void backRequested();
    void popToShellRequested();
    void menuOpenRequested(int section);
    void menuCloseRequested();
    void sheetsCloseRequested();
    // For the shell's tab controller.
    void tabRequested(int index);

private:
    struct Opening
    {
        int token = 0;
        QPointer<QObject> page;
        // Whoever awaits this opening's answer; null when nobody does or it has been given.
        std::shared_ptr<PageAnswerSlot> awaiting;
        // The answer given when the page closes any other way; none unless the page set one.
        PageAnswer onClose;
        bool closing = false;
    };

    int openAwaited(int route, const QVariantMap &arguments, std::shared_ptr<PageAnswerSlot> awaiting);
    Opening *opening(int token);
    Opening *opening(const QObject *page);
    // Answers the opening's awaiting side, at most once.
    static void settle(Opening &opening, PageAnswer answer);
    // Marks the opening closing and answers its answer on close (none unless set); false when it was
    // closing already.
    bool startClosing(Opening &opening);
    void forget(int token);

    QHash<int, QUrl> m_pages;
    QHash<int, std::function<void(const QVariantMap &)>> m_openingHooks;
    std::vector<Opening> m_openings; // in the order opened, the top one last
    QPointer<QObject> m_top;
    int m_lastToken = 0;
    int m_making = 0; // the opening whose page the view is making now
    int m_depth = 0;
    ZvTimerFactory m_timers;
    QString m_notice;
    std::unique_ptr<ZvOneShotTimer> m_noticeTimer;
};
