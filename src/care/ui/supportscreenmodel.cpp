/*
 * Runs the support page and the thread of a single ticket. The page model fills its ticket list
 * through ScreenModel's prepare, read and readFailed, while assistant questions and new tickets
 * run as coroutines of their own beside that load. The thread model works on the ticket it was
 * given and shares the page's Dependencies type. Both ask for the AuthService anew for each
 * request, keep a SupportService in the coroutine's frame while it runs, and test a LateGuard
 * after an await before they touch members. Failures shown to the user pass through failureText.
 */
#include "supportscreenmodel.h"

#include "account/accountsession.h"
#include "care/supporttext.h"
#include "core/app/appcontext.h"
#include "core/async/lateguard.h"
#include "core/diag/zvlog.h"
#include "core/errors/zverror.h"
#include "core/net/apiclient.h"
#include "core/net/apiexception.h"
#include "core/registry/providers.h"
#include "core/text/s.h"
#include "design/views/zvfriendlynetworkerror.h"
#include "session/authstate.h"

namespace {
// A failure's text as the service or the client gave it, when it is in the app's language; in the
// other language (the service's own English on a Persian screen) it says that something went wrong.
QString failureText(const ZvError &failure)
{
    const QString text = failure.shownText(QStringLiteral("Unknown error"), ZvError::NetworkName::KindOnly);
    return zvInAppLanguage(text, S::persianNow(), S::somethingWentWrong());
}

// Takes an exception_ptr so that the catch (...) blocks below can pass std::current_exception()
// without knowing the type thrown.
QString failureText(std::exception_ptr failure)
{
    return failureText(ZvError::fromException(failure));
}
} // namespace

// auth is a function and not a stored pointer, so each call sees the session as it is then. The
// viewer is tested first, so the answer is null without one, whatever auth() holds.
SupportScreenModel::Dependencies SupportScreenModel::defaultDependencies()
{
    // The desk serves signed-in users only: signed out there is no service to ask.
    return {.auth = []() -> AuthService * { return AccountSession::viewer() ? AccountSession::auth() : nullptr; }};
}

SupportScreenModel::SupportScreenModel(QObject *parent)
    : SupportScreenModel(defaultDependencies(), parent)
{
}

// Forwarding AuthState's signal makes QML read signedIn again, which has no member and asks
// m_deps.auth() each time. The connection ends with this object and does not itself reload the
// tickets.
SupportScreenModel::SupportScreenModel(Dependencies dependencies, QObject *parent)
    : ScreenModel(lcCare(), {"loading the support tickets", "refreshing the support tickets"}, parent)
    , m_deps(std::move(dependencies))
{
    // Signing in or out while the page is open turns it into the other view.
    if (AuthState *auth = Providers::get<AuthState>())
        connect(auth, &AuthState::changed, this, &SupportScreenModel::changed);
}

// read dereferences m_deps.auth() with no check of its own, so it may only follow a true from
// here.
bool SupportScreenModel::prepare()
{
    if (m_deps.auth())
        return true;
    // Without this, the tickets of the user who signed out would stay on the page.
    m_tickets.clear();
    return false;
}

QCoro::Task<> SupportScreenModel::read(const LateGuard &guard)
{
    SupportService service(zvApp().client(), *m_deps.auth());
    // Kept in a local until the guard is tested: assigning m_tickets straight from the await could
    // write to a model that is gone.
    QList<SupportTicket> tickets = co_await service.myTickets();
    if (!guard)
        co_return;
    m_tickets = std::move(tickets);
}

// ScreenModel::error is named in full because this class's own error() hides it and would answer
// with m_errorText, the text being set here. m_errorText need not be cleared on success, as
// error() shows it only while hasError() holds.
void SupportScreenModel::readFailed()
{
    // The last list stays behind the error until a load succeeds.
    m_errorText = failureText(ScreenModel::error());
}

bool SupportScreenModel::askAssistant(const QString &question)
{
    const QString text = question.trimmed();
    // Tested before the sign-in, so an empty field does not bring up the sign-in request.
    if (text.isEmpty())
        return false;
    if (!m_deps.auth()) {
        Q_EMIT loginRequired();
        return false;
    }
    // True means that the question was started; its answer or failure comes later as a bubble.
    zvStart(ask(text), lcCare(), "asking the assistant");
    return true;
}

void SupportScreenModel::addBubble(QString text, bool fromUser, quint64 question)
{
    // Questions go to the end. An answer goes right after the question with its number: with
    // questions 1 and 2 at indexes 0 and 1, the answer to 1 is inserted at 1 and moves question 2
    // to index 2, so the answer to 2 then lands at 3. An answer whose question is not found also
    // goes to the end.
    qsizetype at = m_bubbles.size();
    if (!fromUser) {
        for (qsizetype i = 0; i < m_bubbles.size(); ++i) {
            if (m_bubbles[i].fromUser && m_bubbles[i].question == question) {
                at = i + 1;
                break;
            }
        }
    }
    m_bubbles.insert(at, Bubble{std::move(text), fromUser, question});
    Q_EMIT changed();
}

QCoro::Task<> SupportScreenModel::ask(QString question)
{
    // askAssistant has checked this already, but ask is public and can be called without it.
    AuthService *auth = m_deps.auth();
    if (!auth)
        co_return;
    const LateGuard guard(this);
    // Kept in a local, because m_questionsAsked may have moved on to later questions by the time
    // this answer comes.
    const quint64 asked = ++m_questionsAsked;
    addBubble(question, true, asked);
    // Several questions may be under way; each answer lands under its own question when it comes.
    try {
        SupportService service(zvApp().client(), *auth);
        const std::optional<QString> answer = co_await service.assistantAsk(question);
        if (!guard)
            co_return;
        addBubble(answer && !answer->isEmpty() ? *answer : S::assistantNoAnswer(), false, asked);
    } catch (...) {
        // The failure takes the answer's place under its question, which shows which one failed
        // when several are under way.
        if (guard)
            addBubble(failureText(std::current_exception()), false, asked);
    }
}

bool SupportScreenModel::mayCreate()
{
    if (m_deps.auth())
        return true;
    Q_EMIT loginRequired();
    return false;
}

QCoro::Task<> SupportScreenModel::createTicket(QString category, QString subject, QString message)
{
    AuthService *auth = m_deps.auth();
    // No await lies between this test and setting m_creating, so a second submit on the same
    // thread cannot slip in between.
    if (!auth || m_creating)
        co_return;
    const LateGuard guard(this);
    m_creating = true;
    Q_EMIT changed();
    try {
        SupportService service(zvApp().client(), *auth);
        co_await service.createTicket(category, subject.trimmed(), message.trimmed());
        if (!guard)
            co_return;
        // Lowered before `created` is emitted, so handlers of that signal already find the model
        // ready for another ticket.
        m_creating = false;
        Q_EMIT changed();
        Q_EMIT created();
        Q_EMIT snack(S::ticketCreated());
        // Started and not awaited, so a reload that fails later does not land in the catch below
        // and get reported as a failed ticket.
        zvStart(reload(), lcCare(), "reloading the support tickets");
        co_return;
    } catch (...) {
        if (guard)
            Q_EMIT snack(failureText(std::current_exception()));
    }
    // Only a failure gets here. The guard is asked again because a handler of the snack may have
    // closed the page.
    if (!guard)
        co_return;
    m_creating = false;
    Q_EMIT changed();
}

QVariantList SupportScreenModel::categories()
{
    // Labels are kept as functions and called as the list is built, so each call asks for their
    // text afresh; the keys stay fixed.
    const std::pair<const char *, QString (*)()> list[] = {
        {"financial", &S::catFinancial},
        {"streamer_support", &S::catStreamer},
        {"account", &S::catAccount},
        {"rules", &S::catRules},
        {"feedback", &S::catFeedback},
        {"partnership", &S::catPartnership},
        {"other", &S::catOther},
    };
    QVariantList out;
    for (const auto &[key, label] : list)
        out << QVariantMap{{QStringLiteral("key"), QString::fromLatin1(key)}, {QStringLiteral("label"), label()}};
    return out;
}

QString SupportScreenModel::categoryLabel(const QString &key)
{
    for (const QVariant &entry : categories()) {
        const QVariantMap map = entry.toMap();
        if (map.value(QStringLiteral("key")).toString() == key)
            return map.value(QStringLiteral("label")).toString();
    }
    // A key missing from the list is shown as it stands, so a category without a label still has a
    // text.
    return key;
}

QVariantList SupportScreenModel::ticketsForQml() const
{
    QVariantList out;
    for (const SupportTicket &t : m_tickets) {
        // SupportThreadModel reads "id" and "subject" back from the ticket it is handed, so
        // renaming either key here breaks the thread.
        out << QVariantMap{{QStringLiteral("id"), t.id},
                           {QStringLiteral("subject"), t.subject},
                           {QStringLiteral("status"), t.status},
                           {QStringLiteral("category"), t.category},
                           {QStringLiteral("subtitle"), t.category + QStringLiteral(" · ") + t.status}};
    }
    return out;
}

QVariantList SupportScreenModel::bubblesForQml() const
{
    QVariantList out;
    // The question number is left out, as the list's order already puts answers beneath their
    // questions.
    for (const Bubble &b : m_bubbles)
        out << QVariantMap{{QStringLiteral("markup"), SupportText::markup(b.text)}, {QStringLiteral("fromUser"), b.fromUser}};
    return out;
}

// ---- The thread ----------------------------------------------------------------------------------

SupportThreadModel::SupportThreadModel(QObject *parent)
    : SupportThreadModel(SupportScreenModel::defaultDependencies(), parent)
{
}

SupportThreadModel::SupportThreadModel(SupportScreenModel::Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , m_deps(std::move(dependencies))
{
}

void SupportThreadModel::setTicket(const QVariantMap &ticket)
{
    // Stored before load starts, because load takes the id from m_ticket through ticketId().
    m_ticket = ticket;
    Q_EMIT changed();
    zvStart(load(), lcCare(), "loading the support ticket");
}

QCoro::Task<> SupportThreadModel::load()
{
    // Raised before the guard is built on it, so that the guard stands for this load and not for
    // the one before.
    ++m_loads;
    const LateGuard guard(this, m_loads);
    m_loading = true;
    Q_EMIT changed();
    try {
        AuthService *auth = m_deps.auth();
        // Being signed out is thrown so that it takes the same way as a failed request: the
        // messages stay and loading ends.
        if (!auth)
            throw ApiException(QStringLiteral("Sign in required"), 401);
        SupportService service(zvApp().client(), *auth);
        QList<SupportThreadMessage> messages = co_await service.thread(ticketId());
        if (!guard)
            co_return;
        m_messages = std::move(messages);
    } catch (...) {
        // A thread that fails to load keeps what it showed.
        ZvLog::swallowed(lcCare(), "a support thread did not load");
        if (!guard)
            co_return;
    }
    // Success and failure both end here; a load whose guard has lapsed returns earlier and leaves
    // the flag alone.
    m_loading = false;
    Q_EMIT changed();
}

// The Task's bool is not handed to QML, which learns the outcome from `sent` or `snack`.
void SupportThreadModel::startSend(const QString &text)
{
    zvStart(send(text), lcCare(), "sending a support message");
}

QCoro::Task<bool> SupportThreadModel::send(QString text)
{
    text = text.trimmed();
    // A reply under way blocks another, so a double press sends the text once.
    if (text.isEmpty() || m_sending)
        co_return false;
    const LateGuard guard(this);
    m_sending = true;
    Q_EMIT changed();
    bool ok = false;
    try {
        AuthService *auth = m_deps.auth();
        if (!auth)
            throw ApiException(QStringLiteral("Sign in required"), 401);
        SupportService service(zvApp().client(), *auth);
        co_await service.reply(ticketId(), text);
        if (!guard)
            co_return false;
        // Set as soon as the service took the reply, so what follows cannot turn the answer into
        // false by way of the guard test at the end.
        ok = true;
        Q_EMIT sent();
        // load handles its own request failures, so a thread that does not reload is not reported
        // as an unsent reply. m_sending stays up meanwhile, which holds back the next reply until
        // the reload ends.
        co_await load();
    } catch (...) {
        if (!guard)
            co_return false;
        Q_EMIT snack(failureText(std::current_exception()));
    }
    // Answers `ok` and not false: when the page closed during the reload, the reply had still
    // gone.
    if (!guard)
        co_return ok;
    m_sending = false;
    Q_EMIT changed();
    co_return ok;
}

QVariantList SupportThreadModel::messagesForQml() const
{
    QVariantList out;
    for (const SupportThreadMessage &m : m_messages)
        out << QVariantMap{{QStringLiteral("markup"), SupportText::markup(m.text)}, {QStringLiteral("isStaff"), m.isStaff}};
    return out;
}
