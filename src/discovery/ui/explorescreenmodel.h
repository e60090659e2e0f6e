#pragma once

#include "streampreviewlistmodel.h"
#include "core/async/zvstart.h"
#include "core/errors/zverror.h"
#include "discovery/streamcategory.h"
#include "discovery/streamsservice.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QVariantList>
#include <functional>

// Explore by category: the live channels of every platform in one category (or all), with the
// category strip and the sort chip. Serves as the shell's Explore tab and as the page a stream's
// category opens (`pushed`, with that `category` chosen).
//
// The random order is drawn once per load, when its list arrives: redrawing, or cycling the sort
// chip back to Random, shows the same order until the next load.
class ExploreScreenModel : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // What the screen opens with; read once, when it starts.
    Q_PROPERTY(QString category READ category WRITE setCategory NOTIFY categoryChanged)
    Q_PROPERTY(bool pushed READ pushed WRITE setPushed NOTIFY pushedChanged)
    Q_PROPERTY(QString selected READ selected NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(State state READ state NOTIFY changed)
    // A reload over a shown list keeps it until its own answer.
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY changed)
    Q_PROPERTY(ZvError error READ error NOTIFY changed)
    Q_PROPERTY(QVariantList categories READ categoriesList NOTIFY changed)
    Q_PROPERTY(StreamPreviewListModel *cards READ cards CONSTANT)
    Q_PROPERTY(SortMode sortMode READ sortMode NOTIFY changed)
    Q_PROPERTY(QString sortLabel READ sortLabel NOTIFY changed)

public:
    // Empty: neither a card nor a category came. Loaded: the strip, the header and the cards (maybe none).
    enum class State {
        Loading,
        Failed,
        Empty,
        Loaded
    };
    Q_ENUM(State)
    enum class SortMode {
        Random,
        Low,
        High
    };
    Q_ENUM(SortMode)

    using RandomSource = std::function<quint64()>;

    explicit ExploreScreenModel(QObject *parent = nullptr);

    QString category() const { return m_category; }
    void setCategory(const QString &category);
    bool pushed() const { return m_pushed; }
    void setPushed(bool pushed);

    QString selected() const { return m_selected; }
    QString title() const;
    State state() const { return m_state; }
    bool refreshing() const { return m_refreshing; }
    ZvError error() const { return m_error; }
    const QList<StreamCategory> &categoryItems() const { return m_categories; }
    StreamPreviewListModel *cards() { return &m_cards; }
    SortMode sortMode() const { return m_sort; }
    QString sortLabel() const;

    // Seeds of the random order; tests give their own.
    void setRandomSource(RandomSource source) { m_random = std::move(source); }

    // The opening category, trimmed; blank and "live" (in any case) mean all. Then the first load.
    QCoro::Task<> start();
    // Pull-to-refresh and the error view's retry.
    QCoro::Task<> reload();
    Q_INVOKABLE void refresh() { zvStart(reload(), lcDiscovery(), "reloading the explore screen"); }
    // An empty name is "All". The same name as the selection (exactly) changes nothing.
    QCoro::Task<> choose(const QString &name);
    Q_INVOKABLE void selectCategory(const QString &name)
    {
        zvStart(choose(name), lcDiscovery(), "choosing a category");
    }
    Q_INVOKABLE bool isSelected(const QString &name) const;
    // Random, Low, High, Random: a new order of what is shown, no request.
    Q_INVOKABLE void cycleSort();

    Q_INVOKABLE void prefetch(const QString &username);
    Q_INVOKABLE void open(int row);

    void classBegin() override { }
    void componentComplete() override { zvStart(start(), lcDiscovery(), "loading the explore screen"); }

    static StreamSortMode toStreamSortMode(SortMode mode);

Q_SIGNALS:
    void categoryChanged();
    void pushedChanged();
    void changed();
    void openLive(const QVariant &preview);
    // A load has brought a list (not an error).
    void loaded();

private:
    QVariantList categoriesList() const;
    void showSorted();

    QString m_category;
    bool m_pushed = false;
    QString m_selected;
    State m_state = State::Loading;
    bool m_refreshing = false;
    ZvError m_error;
    QList<StreamCategory> m_categories;
    QList<StreamPreview> m_loaded; // in the service's order
    quint64 m_seed = 0; // of the random order of this load
    StreamPreviewListModel m_cards;
    SortMode m_sort = SortMode::Random;
    RandomSource m_random;
    quint64 m_generation = 0;
};
