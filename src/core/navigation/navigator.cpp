#include "navigator.h"

#include "core/async/lateguard.h"
#include "core/diag/zvlog.h"
#include "core/navigation/navigatorpage.h"

#include <QCoreApplication>
#include <QMetaEnum>
#include <coroutine>

// One opening's answer, shared by the navigator and the coroutine that awaits it: whichever of
// them goes first, the other still holds it.
struct PageAnswerSlot
{
    bool settled = false;
    PageAnswer answer;
    std::coroutine_handle<> waiting;
};

namespace {
QByteArray routeName(int route)
{
    const char *key = QMetaEnum::fromType<Routes::Route>().valueToKey(route);
    return key ? QByteArray(key) : QByteArray::number(route);
}

class AnswerAwaiter
{
public:
    explicit AnswerAwaiter(std::shared_ptr<PageAnswerSlot> slot)
        : m_slot(std::move(slot))
    {
    }
    bool await_ready() const noexcept { return m_slot->settled; }
    void await_suspend(std::coroutine_handle<> waiting) noexcept { m_slot->waiting = waiting; }
    PageAnswer await_resume() { return std::move(m_slot->answer); }

private:
    std::shared_ptr<PageAnswerSlot> m_slot;
};
} // namespace

Navigator::Navigator(QObject *parent, ZvTimerFactory timers)
    : QObject(parent)
    , m_timers(std::move(timers))
{
}

Navigator::~Navigator()
{
    // Nobody is left to answer: every opener hears none, or the answer its page left for leaving.
    for (Opening &each : m_openings)
        settle(each, each.onClose);
}

void Navigator::registerPage(Routes::Route route, const QUrl &page)
{
    m_pages.insert(route, page);
}

void Navigator::onOpening(Routes::Route route, std::function<void(const QVariantMap &)> hook)
{
    m_openingHooks.insert(route, std::move(hook));
}

bool Navigator::open(int route, const QVariantMap &arguments)
{
    // The shell's tabs and the menu aren't pages: they live in the app view itself.
    switch (route) {
    case Routes::Tab:
        popToShell();
        Q_EMIT tabRequested(arguments.value(QStringLiteral("index")).toInt());
        return true;
    case Routes::Menu:
        openMenu(arguments.value(QStringLiteral("section")).toInt());
        return true;
    default:
        return openPage(route, arguments) != 0;
    }
}

int Navigator::openPage(int route, const QVariantMap &arguments)
{
    return openAwaited(route, arguments, nullptr);
}

int Navigator::openAwaited(int route, const QVariantMap &arguments, std::shared_ptr<PageAnswerSlot> awaiting)
{
    const QUrl page = route == Routes::Tab || route == Routes::Menu ? QUrl() : m_pages.value(route);
    if (page.isEmpty()) {
        qCWarning(lcNavigation) << "no page for route" << routeName(route).constData();
        return 0;
    }
    qCDebug(lcNavigation) << "open" << routeName(route).constData();
    if (const auto hook = m_openingHooks.value(route))
        hook(arguments);
    const int token = ++m_lastToken;
    m_openings.push_back(
        Opening{.token = token, .page = nullptr, .awaiting = std::move(awaiting), .onClose = std::nullopt, .closing = false});
    const int making = std::exchange(m_making, token);
    Q_EMIT pushRequested(page, arguments, token);
    m_making = making;
    return token;
}

QCoro::Task<PageAnswer> Navigator::openForResult(int route, QVariantMap arguments, int *token)
{
    const LateGuard guard(this);
    auto slot = std::make_shared<PageAnswerSlot>();
    const int opened = openAwaited(route, arguments, slot);
    if (token)
        *token = opened;
    if (opened == 0)
        co_return std::nullopt;
    PageAnswer answer = co_await AnswerAwaiter(slot);
    if (!guard)
        co_return std::nullopt;
    co_return answer;
}

void Navigator::settle(Opening &opening, PageAnswer answer)
{
    const std::shared_ptr<PageAnswerSlot> slot = std::exchange(opening.awaiting, nullptr);
    if (!slot || slot->settled)
        return;
    slot->settled = true;
    slot->answer = std::move(answer);
    const std::coroutine_handle<> waiting = std::exchange(slot->waiting, {});
    if (!waiting)
        return; // not suspended yet: it reads the answer without waiting
    // From the event loop: the awaiting side may open or close pages, which the view must not be
    // asked to do while it is still taking a page down.
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [waiting] { waiting.resume(); }, Qt::QueuedConnection);
    else
        waiting.resume();
}

Navigator::Opening *Navigator::opening(int token)
{
    for (Opening &each : m_openings)
        if (each.token == token)
            return &each;
    return nullptr;
}

Navigator::Opening *Navigator::opening(const QObject *page)
{
    if (!page)
        return nullptr;
    for (Opening &each : m_openings)
        if (each.page == page)
            return &each;
    return nullptr;
}

int Navigator::tokenOf(const QObject *page) const
{
    for (const Opening &each : m_openings)
        if (page && each.page == page)
            return each.token;
    return 0;
}

bool Navigator::startClosing(Opening &opening)
{
    if (opening.closing)
        return false;
    opening.closing = true;
    settle(opening, opening.onClose);
    return true;
}

void Navigator::forget(int token)
{
    std::erase_if(m_openings, [token](const Opening &each) { return each.token == token; });
}

bool Navigator::answer(QObject *page, const QVariant &value)
{
    Opening *given = opening(page);
    if (!given || given->closing) {
        qCDebug(lcNavigation) << "answer from a page that is not open, dropped";
        return false;
    }
    settle(*given, value);
    return close(page);
}

bool Navigator::answerOnClose(QObject *page, const QVariant &value)
{
    Opening *open = opening(page);
    if (!open || open->closing)
        return false;
    open->onClose = value;
    return true;
}

bool Navigator::close(QObject *page)
{
    Opening *closing = opening(page);
    if (!closing || !startClosing(*closing))
        return false;
    // The view may take the page down at once, which forgets the opening: nothing of it is read after.
    Q_EMIT closeRequested(page);
    return true;
}

bool Navigator::close(int token)
{
    Opening *closing = opening(token);
    if (!closing)
        return false;
    if (closing->page)
        return close(closing->page.data());
    if (!startClosing(*closing))
        return false;
    // Never made (no view): there is nothing to take down. One being made is taken down once made.
    if (token != m_making)
        forget(token);
    return true;
}

bool Navigator::back()
{
    if (m_depth == 0)
        return false;
    if (Opening *top = opening(m_top.data()))
        startClosing(*top);
    Q_EMIT backRequested();
    return true;
}

void Navigator::popToShell()
{
    for (Opening &each : m_openings)
        startClosing(each);
    // Openings no view made a page for have nothing more to wait for.
    std::erase_if(m_openings, [this](const Opening &each) { return !each.page && each.token != m_making; });
    if (m_depth > 0)
        Q_EMIT popToShellRequested();
}

void Navigator::openMenu(int section)
{
    Q_EMIT menuOpenRequested(section);
}

void Navigator::closeMenu()
{
    Q_EMIT menuCloseRequested();
}

void Navigator::closeSheets()
{
    Q_EMIT sheetsCloseRequested();
}

void Navigator::showNotice(const QString &text)
{
    if (text.trimmed().isEmpty()) {
        dismissNotice();
        return;
    }
    // The old timer goes first, so the new notice gets its full time.
    m_noticeTimer.reset();
    m_notice = text;
    // Announced even when the text is the same: the view shows it anew.
    Q_EMIT noticeChanged();
    m_noticeTimer = m_timers(noticeFor, [this] { dismissNotice(); });
}

void Navigator::dismissNotice()
{
    m_noticeTimer.reset();
    if (m_notice.isEmpty())
        return;
    m_notice.clear();
    Q_EMIT noticeChanged();
}

void Navigator::setDepth(int depth)
{
    depth = qMax(0, depth);
    if (depth == m_depth)
        return;
    m_depth = depth;
    Q_EMIT depthChanged();
}

void Navigator::pageMade(int token, QObject *page)
{
    Opening *made = opening(token);
    if (!made)
        return;
    if (!page) {
        qCWarning(lcNavigation) << "the view made no page for an opening";
        settle(*made, std::nullopt);
        forget(token);
        return;
    }
    made->page = page;
    connect(page, &QObject::destroyed, this, [this, token] {
        if (Opening *gone = opening(token)) {
            settle(*gone, gone->onClose);
            forget(token);
        }
    });
    // Closed while it was being made: take it down now that the view knows it.
    if (made->closing)
        Q_EMIT closeRequested(page);
}

void Navigator::setTopPage(QObject *page)
{
    if (m_top == page)
        return;
    if (NavigatorPage *was = NavigatorPage::of(m_top.data()))
        was->setTop(false);
    m_top = page;
    if (NavigatorPage *now = NavigatorPage::of(page))
        now->setTop(true);
}

void Navigator::release(QObject *page)
{
    if (page)
        page->deleteLater();
}
