#pragma once

#include "livestreamspayload.h"
#include "streamdetail.h"
#include "core/values/streampreview.h"

#include "core/net/servicecontext.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

class ApiClient;

enum class StreamSortMode {
    random,
    low,
    high
};

// "StreamSortMode." and the value's name.
QString toString(StreamSortMode mode);

// The client of the service's streams directory: the live list with its categories, one channel's
// details and playlist, whether a user is live, and a small store of prefetched details that every
// instance shares (cards prefetch on touch-down so the live screen usually finds its details ready).
//
// Failures are raised as ApiException or NetworkError. An instance may go away while its requests
// run: the work holds on to the client, never to the service.
class StreamsService
{
public:
    explicit StreamsService(ApiClient &client);
    StreamsService();

    ApiClient &client() const { return m_context.client(); }

    // The mobile list first, the older endpoint when that fails. `category` none or blank means all.
    QCoro::Task<LiveStreamsPayload> fetchLivePayload(std::optional<QString> category, QString platform);
    // The cards of fetchLivePayload(none, "zelo").
    QCoro::Task<QList<StreamPreview>> fetchLive();
    // The mobile details, else the live page and the live check. Only a failure of the live page
    // request reaches the caller; nothing found gives a detail that is not live and has no playlist.
    QCoro::Task<StreamDetail> fetchStream(QString username);
    // Never fails: any failure answers false.
    QCoro::Task<bool> isUserLive(QString username);
    // The stream id of the details, else of the live check, else 0.
    QCoro::Task<qint64> resolveLiveStreamId(QString username);
    static QList<StreamPreview> sortStreams(QList<StreamPreview> streams, StreamSortMode mode);
    // The same with the random order drawn from `seed`: one seed, one order.
    static QList<StreamPreview> sortStreams(QList<StreamPreview> streams, StreamSortMode mode, quint64 seed);

    // Starts fetching a channel's details into the shared store and returns at once; never fails.
    void prefetchStream(const QString &username);
    // The prefetched details when they are fresh (taking them out of the store), else a new fetch.
    QCoro::Task<StreamDetail> takePrefetchedOrFetch(const QString &username);

    static constexpr int prefetchCapacity = 16;
    static constexpr std::chrono::seconds prefetchLifetime{45};

    // Monotonic time for the age of prefetched entries, so a change of the wall clock cannot keep
    // an entry fresh. Tests set their own; an empty function restores the steady clock.
    using Clock = std::function<std::chrono::nanoseconds()>;
    static void setClock(Clock clock);
    // Completes once the channel's prefetch has finished (at once when none is in flight), without
    // taking its details; the store then shows whether they were kept.
    static QCoro::Task<> prefetchSettled(QString username);
    // The keys in the store, oldest first.
    static QStringList prefetchedKeys();
    static void clearPrefetchStore();

private:
    ServiceContext m_context;
};
