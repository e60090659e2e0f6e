#pragma once

#include "streampreviewlistmodel.h"
#include "core/async/zvstart.h"
#include "design/screen/screenmodel.h"

#include <QCoroTask>
#include <QQmlEngine>

// The home page's logic: the live list of the service's own platform, loaded once when the page is
// first made and again on pull, retry or the empty state's refresh.
class HomeScreenModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(StreamPreviewListModel *cards READ cards CONSTANT)

public:
    enum class State {
        Loading,
        Failed,
        Empty,
        Loaded
    };
    Q_ENUM(State)

    explicit HomeScreenModel(QObject *parent = nullptr);

    State state() const;
    StreamPreviewListModel *cards() { return &m_cards; }

    // Replaces the pending list by a new one; completes when it has arrived or failed.
    QCoro::Task<> reload() { return load(); }
    Q_INVOKABLE void refresh() { zvStart(reload(), lcDiscovery(), "reloading the home screen"); }

    // A touch on a card: start fetching its stream's details.
    Q_INVOKABLE void prefetch(const QString &username);
    // A completed tap: prefetch, then the page opens the live screen with the card's preview.
    Q_INVOKABLE void open(int row);

Q_SIGNALS:
    void stateChanged();
    void openLive(const QVariant &preview);

private:
    QCoro::Task<> read(const LateGuard &guard) override;

    StreamPreviewListModel m_cards;
};
