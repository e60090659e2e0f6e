#pragma once

#include "care/supportservice.h"
#include "core/async/zvstart.h"
#include "design/screen/screenmodel.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QVariantList>
#include <functional>

class AuthService;

// The support page: the assistant's conversation of this visit, the user's tickets and a new ticket.
// Every request goes through a SupportService made for it; results after the page closed are dropped.
class SupportScreenModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
    // The page shows a failure as this text, empty when none stands.
    Q_PROPERTY(QString error READ error NOTIFY changed)
    // [{id, subject, status, category, subtitle}] in the service's order.
    Q_PROPERTY(QVariantList tickets READ ticketsForQml NOTIFY changed)
    // [{markup, fromUser}]: the questions and answers in the order they came.
    Q_PROPERTY(QVariantList bubbles READ bubblesForQml NOTIFY changed)
    // A new ticket is on its way: the sheet's Submit waits for it.
    Q_PROPERTY(bool creating READ creating NOTIFY changed)

public:
    struct Dependencies
    {
        // The session's sign-in service; null while signed out.
        std::function<AuthService *()> auth;
    };
    static Dependencies defaultDependencies();

    struct Bubble
    {
        QString text;
        bool fromUser = false;
        // The question it asks or answers (questions are numbered as they are asked).
        quint64 question = 0;
    };

    explicit SupportScreenModel(QObject *parent = nullptr);
    explicit SupportScreenModel(Dependencies dependencies, QObject *parent = nullptr);

    bool signedIn() const { return m_deps.auth() != nullptr; }
    QString error() const { return hasError() ? m_errorText : QString(); }
    bool creating() const { return m_creating; }
    const QList<SupportTicket> &tickets() const { return m_tickets; }
    const QList<Bubble> &bubbles() const { return m_bubbles; }

    QCoro::Task<> reload() { return load(); }
    // Answers false when nothing was asked (empty, or signed out: the sign-in is asked for instead),
    // so the field keeps its text.
    bool askAssistant(const QString &question);
    QCoro::Task<> ask(QString question);
    // One ticket at a time: a submit while one is on its way sends nothing. Only a ticket the service
    // took ends in `created`; a failure is a snack and the sheet keeps what was typed.
    QCoro::Task<> createTicket(QString category, QString subject, QString message);

    Q_INVOKABLE void startReload() { zvStart(reload(), lcCare(), "reloading the support tickets"); }
    Q_INVOKABLE bool startAsk(const QString &question) { return askAssistant(question); }
    Q_INVOKABLE void startCreate(const QString &category, const QString &subject, const QString &message)
    {
        zvStart(createTicket(category, subject, message), lcCare(), "creating a support ticket");
    }
    // Whether the new-ticket sheet may open; signed out, the sign-in is asked for instead.
    Q_INVOKABLE bool mayCreate();

    // The ticket categories as [{key, label}], in their order.
    Q_INVOKABLE static QVariantList categories();
    Q_INVOKABLE static QString categoryLabel(const QString &key);

Q_SIGNALS:
    void snack(const QString &text);
    void loginRequired();
    // The service took the new ticket: the sheet closes and empties.
    void created();

private:
    bool prepare() override;
    QCoro::Task<> read(const LateGuard &guard) override;
    void readFailed() override;
    QVariantList ticketsForQml() const;
    QVariantList bubblesForQml() const;
    // A question at the end; an answer right after its question, wherever later questions stand.
    void addBubble(QString text, bool fromUser, quint64 question);

    Dependencies m_deps;
    QList<SupportTicket> m_tickets;
    QList<Bubble> m_bubbles;
    quint64 m_questionsAsked = 0;
    bool m_creating = false;
    // The standing failure's text, in the language it came in.
    QString m_errorText;
};

// One ticket's thread: its messages and the reply field's sending.
class SupportThreadModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // {id, subject, status, category} as the support page hands it over.
    Q_PROPERTY(QVariantMap ticket READ ticket WRITE setTicket NOTIFY changed)
    Q_PROPERTY(QString subject READ subject NOTIFY changed)
    // [{markup, isStaff}]
    Q_PROPERTY(QVariantList messages READ messagesForQml NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool sending READ sending NOTIFY changed)

public:
    explicit SupportThreadModel(QObject *parent = nullptr);
    explicit SupportThreadModel(SupportScreenModel::Dependencies dependencies, QObject *parent = nullptr);

    QVariantMap ticket() const { return m_ticket; }
    void setTicket(const QVariantMap &ticket);
    qint64 ticketId() const { return m_ticket.value(QStringLiteral("id")).toLongLong(); }
    QString subject() const { return m_ticket.value(QStringLiteral("subject")).toString(); }
    const QList<SupportThreadMessage> &messages() const { return m_messages; }
    bool loading() const { return m_loading; }
    bool sending() const { return m_sending; }

    QCoro::Task<> load();
    // Answers whether the reply went; on a failure the page keeps the typed text.
    QCoro::Task<bool> send(QString text);
    Q_INVOKABLE void startLoad() { zvStart(load(), lcCare(), "loading the support ticket"); }
    Q_INVOKABLE void startSend(const QString &text);

Q_SIGNALS:
    void changed();
    void snack(const QString &text);
    // The reply went: the field empties.
    void sent();

private:
    QVariantList messagesForQml() const;

    SupportScreenModel::Dependencies m_deps;
    QVariantMap m_ticket;
    QList<SupportThreadMessage> m_messages;
    bool m_loading = true;
    bool m_sending = false;
    quint64 m_loads = 0;
};
