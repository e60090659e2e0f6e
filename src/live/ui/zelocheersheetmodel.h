#pragma once

#include "core/async/zvstart.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariantList>
#include <functional>
#include <optional>

class ApiClient;
class AuthService;

// The cheer sheet over the live screen: the viewer's Zelo balance, the preset amounts, a typed
// amount or the whole balance, an optional message, and the cheer itself. Nothing is sent before
// the amount passed the cheer rules; Max asks first, naming the amount, and reads the balance again
// just before it sends (a balance other than the one named asks again). A cheer the service took
// closes the sheet; a refusal keeps it open with the reason and the choices. The sheet cannot be
// dismissed while a cheer is on its way.
//
// The service charges every cheer it takes and knows no request id, so a cheer whose reply was lost
// (a time-out, a dropped connection, a reply that is no JSON) is never sent again unseen: the sheet
// says the cheer may have gone through and reads the balance again. A fall by at least the amount
// says it went through, an unchanged balance that it did not; until then the first press of Cheer
// (also after the sheet was closed and opened again) only says that the last cheer may have gone
// through, with the balance read once more, and the next press sends. The message typed stays
// until a cheer with it went through.
class ZeloCheerSheetModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qint64 streamId READ streamId NOTIFY changed)
    Q_PROPERTY(qint64 streamerId READ streamerId NOTIFY changed)
    Q_PROPERTY(QString streamerName READ streamerName NOTIFY changed)
    Q_PROPERTY(bool loadingBalance READ loadingBalance NOTIFY changed)
    Q_PROPERTY(bool sending READ sending NOTIFY changed)
    Q_PROPERTY(qint64 balance READ balance NOTIFY changed)
    // "⚡ N", plain digits; 0 until the balance has loaded.
    Q_PROPERTY(QString balanceText READ balanceText NOTIFY changed)
    // Shown under the message field; empty for none.
    Q_PROPERTY(QString error READ error NOTIFY changed)
    // [{amount, label}] in the offered order; label "⚡ N".
    Q_PROPERTY(QVariantList presets READ presets CONSTANT)
    // The chosen preset; 0 for none.
    Q_PROPERTY(qint64 selectedAmount READ selectedAmount NOTIFY changed)
    Q_PROPERTY(bool customMode READ customMode NOTIFY changed)
    Q_PROPERTY(QString customText READ customText WRITE setCustomText NOTIFY changed)
    Q_PROPERTY(QString message READ message WRITE setMessage NOTIFY changed)
    Q_PROPERTY(int messageMax READ messageMax CONSTANT)
    // "N/200".
    Q_PROPERTY(QString messageCounter READ messageCounter NOTIFY changed)
    Q_PROPERTY(bool maxEnabled READ maxEnabled NOTIFY changed)
    // Max asks first: "Cheer all N Zelo?" while the question stands.
    Q_PROPERTY(bool confirmingMax READ confirmingMax NOTIFY changed)
    Q_PROPERTY(QString maxQuestion READ maxQuestion NOTIFY changed)
    // The last cheer's outcome is not known: its reply was lost.
    Q_PROPERTY(bool outcomeUnknown READ outcomeUnknown NOTIFY changed)
    // The sheet may be dismissed: no cheer is on its way.
    Q_PROPERTY(bool dismissible READ dismissible NOTIFY changed)

public:
    struct Dependencies
    {
        // The session's sign-in service, whose tokens the requests carry.
        std::function<AuthService *()> auth;
        std::function<ApiClient *()> client;
        // A short confirmation over the page once the sheet has closed (the navigator's by default).
        std::function<void(const QString &)> notice;
    };
    static Dependencies defaultDependencies();

    explicit ZeloCheerSheetModel(QObject *parent = nullptr);
    explicit ZeloCheerSheetModel(Dependencies dependencies, QObject *parent = nullptr);

    qint64 streamId() const { return m_streamId; }
    qint64 streamerId() const { return m_streamerId; }
    QString streamerName() const { return m_streamerName; }
    bool loadingBalance() const { return m_loadingBalance; }
    bool sending() const { return m_sending; }
    qint64 balance() const { return m_balance; }
    QString balanceText() const;
    QString error() const { return m_error; }
    QVariantList presets() const;
    qint64 selectedAmount() const { return m_selected; }
    bool customMode() const { return m_customMode; }
    QString customText() const { return m_customText; }
    void setCustomText(const QString &text);
    QString message() const { return m_message; }
    void setMessage(const QString &text);
    int messageMax() const;
    QString messageCounter() const;
    bool maxEnabled() const { return m_balanceKnown && m_balance >= 1 && !m_sending; }
    bool confirmingMax() const { return m_maxAsked.has_value(); }
    QString maxQuestion() const;
    bool outcomeUnknown() const { return m_unknown.has_value(); }
    bool dismissible() const { return !m_sending; }

    // The sheet opens for a stream and its streamer and the balance loads. The choices start afresh;
    // the message typed for the same streamer stays, and so does a cheer whose outcome is unknown.
    Q_INVOKABLE void open(qint64 streamId, qint64 streamerId, const QString &streamerName);
    // The sheet went: answers still on their way are dropped.
    Q_INVOKABLE void close();
    // Choosing a preset leaves custom mode and clears the error line.
    Q_INVOKABLE void pickPreset(qint64 amount);
    // The typed amount counts from now on; the error line stays.
    Q_INVOKABLE void enterCustom();
    // The Cheer button.
    Q_INVOKABLE void cheer() { zvStart(send(false), lcLive(), "sending a cheer"); }
    // Max: asks "Cheer all N Zelo?" for the balance shown; nothing is sent before the answer.
    Q_INVOKABLE void cheerMax();
    // The answer to Max's question: yes sends the whole balance (when it still reads as named).
    Q_INVOKABLE void confirmMax() { zvStart(send(true), lcLive(), "sending the largest cheer"); }
    Q_INVOKABLE void cancelMax();

    QCoro::Task<> loadBalance();
    // One press: nothing while a cheer is on its way. With `useMax`, only after Max's question was
    // answered yes.
    QCoro::Task<> send(bool useMax);

Q_SIGNALS:
    void changed();
    // The service took the cheer: the sheet closes.
    void closeRequested();

private:
    // What a cheer asked for, as far as a retry is the same cheer. For Max it is the whole balance,
    // whatever that reads by the retry (a lost reply may already have spent it).
    struct Choice
    {
        bool useMax = false;
        qint64 amount = 0;
        bool custom = false;
        QString message;
        bool operator==(const Choice &) const = default;
    };
    struct Kept
    {
        Choice choice;
        QString requestId;
    };
    // A cheer whose reply was lost: how much it was, and the balance before it when known.
    struct Unknown
    {
        qint64 amount = 0;
        std::optional<qint64> balanceBefore;
    };
    enum class Settled {
        Unknown,
        Unread,
        WentThrough,
        DidNotGo
    };

    QString requestIdFor(const Choice &choice);
    void fail(const QString &text);
    // The balance read once more after a lost reply, and what it says of that cheer.
    QCoro::Task<Settled> settleUnknown();
    void wentThrough();

    Dependencies m_deps;
    quint64 m_generation = 0;
    qint64 m_streamId = 0;
    qint64 m_streamerId = 0;
    QString m_streamerName;
    bool m_loadingBalance = false;
    bool m_sending = false;
    qint64 m_balance = 0;
    // The balance was read (it is not the 0 of a failed read).
    bool m_balanceKnown = false;
    QString m_error;
    qint64 m_selected = 0;
    bool m_customMode = false;
    QString m_customText;
    QString m_message;
    // The last cheer that did not go through, with its id, for a retry of the same choice.
    std::optional<Kept> m_kept;
    // The last cheer's reply was lost; kept while the sheet is closed and opened again.
    std::optional<Unknown> m_unknown;
    // Since that, the viewer was told at a press that it may have gone through.
    bool m_toldUnknown = false;
    // Max's question stands, for this balance.
    std::optional<qint64> m_maxAsked;
};
