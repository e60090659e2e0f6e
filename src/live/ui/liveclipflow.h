#pragma once

#include "core/async/zvstart.h"
#include "core/values/streampreview.h"
#include "discovery/streamdetail.h"
#include "livescreenmodel.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <functional>
#include <memory>

class ClipsService;

// Cutting a clip from the running live: a signed-in viewer gets the composer for the live stream,
// and the choice goes to the clips service, which queues the clip. The live screen's scissors button
// starts it; the page shows the composer and the notices this asks for.
class LiveClipFlow : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(LiveScreenModel *screen READ screen WRITE setScreen NOTIFY screenChanged)

public:
    struct Dependencies
    {
        std::function<bool()> signedIn;
        std::function<QCoro::Task<StreamDetail>(QString username)> fetchStream;
        std::function<QCoro::Task<qint64>(QString username)> resolveStreamId;
        std::function<std::shared_ptr<ClipsService>()> clips;
    };
    static Dependencies defaultDependencies();

    explicit LiveClipFlow(QObject *parent = nullptr);
    LiveClipFlow(Dependencies deps, QObject *parent = nullptr);

    LiveScreenModel *screen() const { return m_screen; }
    void setScreen(LiveScreenModel *screen);

    // The scissors button.
    QCoro::Task<> start();
    Q_INVOKABLE void clip() { zvStart(start(), lcLive(), "making a clip"); }
    // The composer's answer: its button, or dismissed.
    Q_INVOKABLE void submit(int duration, int endOffset, const QString &title);
    Q_INVOKABLE void dismiss();

    static constexpr int notAvailableFor = 4000;
    static constexpr int queuedFor = 2000;

Q_SIGNALS:
    void screenChanged();
    void loginRequired();
    // Shows the composer for a stream of this title; answered by submit() or dismiss().
    void composerRequested(const QString &streamTitle);
    void snackBar(const QString &text, int milliseconds);
    // Internal: the composer's answer.
    void composerAnswered();

private:
    Dependencies m_deps;
    QPointer<LiveScreenModel> m_screen;
    bool m_composing = false;
    bool m_answered = false;
    struct Answer
    {
        bool given = false;
        int duration = 0;
        int endOffset = 0;
        QString title;
    } m_answer;
};
