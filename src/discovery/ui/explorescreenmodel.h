#pragma once

#include "streampreviewlistmodel.h"
#include "core/async/zvstart.h"
#include "design/screen/screenmodel.h"
#include "discovery/streamcategory.h"
#include "discovery/streamsservice.h"

#include <QCoroTask>
#include <QQmlEngine>
#include <QVariantList>
#include <functional>

// Explore by category: the live channels of every platform in one category (or all), with the
// category strip and the sort chip. Serves as the shell's Explore tab and as the page a stream's
// category opens (`pushed`, with that `category` chosen).
//
// The random order is drawn once per load, when its list arrives: redrawing, or cycling the sort
// chip back to Random, shows the same order until the next load.
class ExploreScreenModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    // What the screen opens with; read once, when it starts.
    Q_PROPERTY(QString category READ category WRITE setCategory NOTIFY categoryChanged)
    Q_PROPERTY(bool pushed READ pushed WRITE setPushed NOTIFY pushedChanged)
    Q_PROPERTY(QString selected READ selected NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    // A reload over a shown list keeps it until its own answer (`refreshing`).
    Q_PROPERTY(State state READ state NOTIFY changed)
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
    State state() const;
    const QList<StreamCategory> &categoryItems() const { return m_categories; }
    StreamPreviewListModel *cards() { return &m_cards; }
    SortMode sortMode() const { return m_sort; }
    QString sortLabel() const;

    // Seeds of the random order; tests give their own.
    void setRandomSource(RandomSource source) { m_random = std::move(source); }

    // The opening category, trimmed; blank and "live" (in any case) mean all. Then the first load.
    QCoro::Task<> start();
    // Pull-to-refresh and the error view's retry.
    QCoro::Task<> reload() { return load(true); }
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

    void componentComplete() override { zvStart(start(), lcDiscovery(), "loading the explore screen"); }

    static StreamSortMode toStreamSortMode(SortMode mode);

Q_SIGNALS:
    void categoryChanged();
    void pushedChanged();
    void openLive(const QVariant &preview);
    // A load has brought a list (not an error).
    void loaded();

private:
    QCoro::Task<> read(const LateGuard &guard) override;
    void readFailed() override;
    // A list on screen (or none) stays there until a reload's answer; after an error the skeleton
    // shows.
    bool showsContent() const override { return !loading(); }
    QVariantList categoriesList() const;
    void showSorted();

    QString m_category;
    bool m_pushed = false;
    QString m_selected;
    QList<StreamCategory> m_categories;
    QList<StreamPreview> m_loaded; // in the service's order
    quint64 m_seed = 0; // of the random order of this load
    StreamPreviewListModel m_cards;
    SortMode m_sort = SortMode::Random;
    RandomSource m_random;
};
