#pragma once

#include "streampreviewlistmodel.h"
#include "core/async/zvstart.h"
#include "core/errors/zverror.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QQmlParserStatus>

// The home page's logic: the live list of the service's own platform, loaded once when the page is
// first made and again on pull, retry or the empty state's refresh.
class HomeScreenModel : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(StreamPreviewListModel *cards READ cards CONSTANT)
    Q_PROPERTY(ZvError error READ error NOTIFY stateChanged)

public:
    enum class State {
        Loading,
        Failed,
        Empty,
        Loaded
    };
    Q_ENUM(State)

    explicit HomeScreenModel(QObject *parent = nullptr);

    State state() const { return m_state; }
    StreamPreviewListModel *cards() { return &m_cards; }
    ZvError error() const { return m_error; }

    // Replaces the pending list by a new one; completes when it has arrived or failed.
    QCoro::Task<> reload();
    Q_INVOKABLE void refresh() { zvStart(reload(), lcDiscovery(), "reloading the home screen"); }

    // A touch on a card: start fetching its stream's details.
    Q_INVOKABLE void prefetch(const QString &username);
    // A completed tap: prefetch, then the page opens the live screen with the card's preview.
    Q_INVOKABLE void open(int row);

    void classBegin() override { }
    void componentComplete() override { zvStart(reload(), lcDiscovery(), "loading the home screen"); }

Q_SIGNALS:
    void stateChanged();
    void openLive(const QVariant &preview);

private:
    StreamPreviewListModel m_cards;
    State m_state = State::Loading;
    ZvError m_error;
    quint64 m_generation = 0;
};
