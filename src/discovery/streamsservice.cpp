/*
 * Fetches live lists and single-stream details, asking the mobile API first and turning to older
 * endpoints and the channel's live page when it gives no usable answer. List replies are decoded
 * on a pool of one thread. Details can also be fetched ahead: prefetchStream puts a pending entry
 * in a store shared by the whole process, runPrefetch settles it, and takePrefetchedOrFetch
 * removes it and awaits it, or fetches anew. A prefetch that fails or finds nothing playable takes
 * its key out of the store before it wakes its waiters.
 */
#include "streamsservice.h"
#include "core/app/appcontext.h"
#include "core/async/zvstart.h"
#include "core/diag/zvlog.h"
#include "streamreaders.h"

#include "core/config/appconfig.h"
#include "core/net/apiclient.h"
#include "core/net/apiexception.h"
#include "core/net/networkerror.h"
#include "core/net/replyreader.h"
#include "core/net/siterequest.h"
#include "core/net/webaddress.h"
#include "core/json/jsonreader.h"

#include <QCoroSignal>
#include <QFutureWatcher>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <memory>
#include <random>

using namespace std::chrono;

// Outside the anonymous namespace so moc can name it.
namespace StreamsPrefetch {

// Details that one or more takers may await; settled once.
class PendingDetail : public QObject
{
    Q_OBJECT
public:
    // The outcome is stored before the signal goes out, because a taker woken by it reads result()
    // straight away. Without an error, `value` must hold a detail, as result() dereferences it;
    // runPrefetch passes one or the other.
    void settle(std::optional<StreamDetail> value, std::exception_ptr error)
    {
        m_value = std::move(value);
        m_error = std::move(error);
        m_done = true;
        Q_EMIT settled();
    }
    bool done() const { return m_done; }
    // Valid only after settle(). It returns a copy, so several takers can each have the detail,
    // and a stored error is thrown again for each of them.
    StreamDetail result() const
    {
        if (m_error)
            std::rethrow_exception(m_error);
        return *m_value;
    }

Q_SIGNALS:
    void settled();

private:
    bool m_done = false;
    std::optional<StreamDetail> m_value;
    std::exception_ptr m_error;
};

} // namespace StreamsPrefetch

using StreamsPrefetch::PendingDetail;

namespace {

const QString couldNotLoadLive = QStringLiteral("Could not load live streams");

// Strict, unlike checkSaysLive: 1, "true" and a missing key all read as false.
bool isTrue(const QJsonObject &o, QLatin1String key)
{
    return o.value(key) == QJsonValue(true);
}

// Needs HTTP 200, a body that is an object, and the body's own success mark. `body` is tested
// before it is dereferenced, so callers may pass an empty one.
bool succeeded(const ApiReply &reply, const std::optional<QJsonObject> &body)
{
    return reply.status == 200 && body && ReplyReader::success(*body);
}

// Names reach us from deep links and search: in a path or a Referer they are one encoded segment.
QString livePath(const QString &name)
{
    return QLatin1Char('/') + AppConfig::encodePathSegment(name) + QStringLiteral("/live");
}

// ---- The key order of a JSON object -------------------------------------------------------------
// QJsonObject sorts its keys, but the qualities are offered in the order the service sent them.

class KeyOrderScanner
{
public:
    // Keeps pointers into `json` and no copy, so the byte array has to outlive the scanner and
    // stay unchanged.
    explicit KeyOrderScanner(const QByteArray &json)
        : p(json.constData())
        , end(json.constData() + json.size())
    {
    }

    // The keys of the object held by the top-level member `member`, as written; empty when the text
    // is not of that shape.
    QStringList keysOfMember(QStringView member)
    {
        // Walks the top-level members one by one. In {"a": [1], "qualities": {"720p": "x", "360p":
        // "y"}} it skips the array after `a`, meets `qualities` and returns 720p, 360p.
        space();
        if (!eat('{'))
            return {};
        for (;;) {
            space();
            QString key;
            if (!string(&key))
                return {};
            space();
            if (!eat(':'))
                return {};
            space();
            // The first member of that name decides, even when its value is not an object; later
            // ones are not looked at.
            if (key == member)
                return p < end && *p == '{' ? objectKeys() : QStringList();
            if (!skipValue())
                return {};
            space();
            // Without a comma the object has ended, or is malformed, before the member turned up;
            // both give the empty list.
            if (!eat(','))
                return {};
        }
    }

private:
    // Expects `p` at the opening brace. A malformed entry discards the keys gathered so far, so
    // the caller gets the whole list or nothing and never a part of it.
    QStringList objectKeys()
    {
        QStringList keys;
        eat('{');
        space();
        if (eat('}'))
            return keys;
        for (;;) {
            space();
            QString key;
            if (!string(&key))
                return {};
            keys << key;
            space();
            if (!eat(':'))
                return {};
            space();
            if (!skipValue())
                return {};
            space();
            if (eat(','))
                continue;
            return eat('}') ? keys : QStringList();
        }
    }

    void space()
    {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
            ++p;
    }

    bool eat(char c)
    {
        if (p < end && *p == c) {
            ++p;
            return true;
        }
        return false;
    }

    // Leaves `p` just past the closing quote. A backslash takes the next byte with it, so the
    // escaped quote in "a\"b" does not end the string. When the backslash is the last byte, the
    // step is 1 instead of 2, which keeps `p` from passing `end`.
    bool skipString()
    {
        if (!eat('"'))
            return false;
        while (p < end && *p != '"')
            p += *p == '\\' && end - p > 1 ? 2 : 1;
        return eat('"');
    }

    // The token goes to the JSON parser with its quotes, so that escapes are resolved and the key
    // compares equal to the one QJsonObject holds.
    bool string(QString *out)
    {
        const char *start = p;
        if (!skipString())
            return false;
        try {
            *out = JsonReader::parse(QByteArray(start, p - start)).toString();
        } catch (const JsonReader::FormatError &) {
            return false;
        }
        return true;
    }

    // Steps over one value without validating it: a string by its quotes, an object or array by
    // its nesting, anything else up to the next delimiter. False means there was no value, or that
    // it did not end within the text.
    bool skipValue()
    {
        if (p < end && *p == '"')
            return skipString();
        if (p < end && (*p == '{' || *p == '[')) {
            // Braces and brackets share this counter and are not matched by kind. For [{"a": 1}]
            // it goes 1, 2, 1, 0, and `p` ends up past the last bracket.
            int depth = 0;
            while (p < end) {
                // Strings are skipped whole, so the brace inside the text of {"a": "}"} does not
                // change the depth.
                if (*p == '"') {
                    if (!skipString())
                        return false;
                    continue;
                }
                if (*p == '{' || *p == '[') {
                    ++depth;
                } else if (*p == '}' || *p == ']') {
                    if (--depth == 0) {
                        ++p;
                        return true;
                    }
                }
                ++p;
            }
            return false;
        }
        const char *start = p;
        while (p < end && *p != ',' && *p != '}' && *p != ']' && *p != ' ' && *p != '\n' && *p != '\r' && *p != '\t')
            ++p;
        // A value of no length, as after the colon in {"a":,}, is refused.
        return p > start;
    }

    // The next byte to read. It only moves forward and stops at `end`, which is tested before each
    // read.
    const char *p;
    const char *end;
};

// ---- The live list's reply, read off the GUI thread ------------------------------------------------
// With a few thousand channels live the reply runs to a megabyte, and decoding it and reading its
// cards to tens of milliseconds: the search's results and the home's frames would wait behind them.
// A thread of its own reads it from the bytes alone; being one, it hands the lists back in the order
// their replies came.

struct LiveListThread : QThreadPool
{
    LiveListThread() { setMaxThreadCount(1); }
};

QThreadPool *liveListReader()
{
    // Created at the first read. At exit, QThreadPool's destructor waits for a read that is still
    // running.
    static LiveListThread pool;
    return &pool;
}

// Tells readLiveList when to build the cards. The mobile reply uses whenSucceeded, since an
// unsuccessful one gives way to the older list; the older reply uses always, or never once its
// status is 400 or above.
enum class WantCards {
    never,
    whenSucceeded,
    always
};

// What the reading thread hands back. The default state, with `isObject` false, stands both for a
// body that is not an object and for a reply that was not read at all. `payload` and `wrongShape`
// are never set together.
struct LiveListRead
{
    bool isObject = false;
    bool success = false;
    // Filled in on success too, but fetchLivePayload uses it only for a refused reply.
    QString error;
    std::optional<LiveStreamsPayload> payload;
    // The cards were wanted and the reply is not of their shape (a JsonReader::TypeError).
    std::exception_ptr wrongShape;
};

LiveListRead readLiveList(QByteArray bytes, QByteArray contentType, WantCards want)
{
    LiveListRead read;
    const std::optional<QJsonObject> body = ReplyReader::object(ApiClient::decodeBody(bytes, contentType));
    if (!body)
        return read;
    read.isObject = true;
    read.success = ReplyReader::success(*body);
    read.error = ReplyReader::error(*body, couldNotLoadLive);
    if (want == WantCards::always || (want == WantCards::whenSucceeded && read.success)) {
        try {
            read.payload = LiveStreamsPayload::fromJson(*body);
        } catch (const JsonReader::TypeError &) {
            // Carried as a value rather than thrown, so the success mark and the error text reach
            // the caller along with it.
            read.wrongShape = std::current_exception();
        }
    }
    return read;
}

// The reply's body read on the live list's thread. The client may go meanwhile, ending its requests:
// the call then ends as a cancelled request, and nothing of the client is touched.
QCoro::Task<LiveListRead> readOffThread(ServiceContext context, ApiReply reply, WantCards want)
{
    // Taken before the wait, because a QPointer turns null when its object is destroyed and so can
    // tell afterwards whether the client is still there.
    const QPointer<ApiClient> client(&context.client());
    // Through the event loop even when the read is done already: a later reply read in a moment
    // still lands after an earlier one whose answer waits there.
    QFutureWatcher<LiveListRead> watcher;
    watcher.setFuture(
        QtConcurrent::run(liveListReader(), readLiveList, reply.bytes, reply.header("Content-Type"), want));
    co_await qCoro(&watcher, &QFutureWatcherBase::finished);
    // On the mobile request this passes through the catch in fetchLivePayload, which finds the
    // client gone too and throws it on.
    if (!client)
        throw NetworkError(NetworkError::Kind::Cancelled, QStringLiteral("request cancelled"));
    co_return watcher.result();
}

} // namespace

// The values come from the parsed `body` and only the order from `bytes`, so both must belong to
// the same reply.
StreamDetail::Qualities StreamReaders::readQualities(const QJsonObject &body, const QByteArray &bytes)
{
    const QJsonValue value = body.value(QLatin1String("qualities"));
    if (!value.isObject())
        return {};
    const QJsonObject map = value.toObject();
    QStringList order = KeyOrderScanner(bytes).keysOfMember(u"qualities");
    // Keys the scan did not deliver follow in QJsonObject's sorted order. If it found 720p and
    // 360p and the map also holds audio, the order is 720p, 360p, audio; if it found nothing, all
    // labels come sorted.
    for (const QString &key : map.keys()) {
        if (!order.contains(key))
            order << key;
    }
    // The text may repeat a key. Its first place counts for the order, while the address is the
    // one the parsed map holds.
    order.removeDuplicates();
    StreamDetail::Qualities qualities;
    for (const QString &label : std::as_const(order)) {
        if (label.isEmpty() || !map.contains(label))
            continue;
        const QString address = JsonReader::textForm(map.value(label)).trimmed();
        if (!address.isEmpty() && WebAddress::isWebAddress(address))
            qualities.append({label, address});
    }
    return qualities;
}

namespace {

// ---- Playlists ------------------------------------------------------------------------------------

// Playlists the service does not proxy yet are wrapped by it; anything going wrong keeps the address.
QCoro::Task<std::optional<QString>> wrapHlsIfNeeded(ServiceContext context, std::optional<QString> src)
{
    // Gives nothing for a missing, blank or non-web address. Otherwise there is always an address:
    // the wrapped one when the service supplies a web address, or else the trimmed original.
    const QString address = src.value_or(QString()).trimmed();
    if (address.isEmpty() || !WebAddress::isWebAddress(address))
        co_return std::nullopt;
    // This one already points at the service's wrapper, so it goes back as it is, without a
    // request.
    if (address.contains(QLatin1String("/api/mobile-hls.php")))
        co_return address;
    std::optional<QString> wrapped;
    try {
        QString action = QStringLiteral("wrap_hls");
        QueryParams query{{QStringLiteral("src"), address}};
        const ApiReply reply = co_await context.client().mobileGet(std::move(action), std::move(query));
        const std::optional<QJsonObject> body = ReplyReader::object(reply);
        if (succeeded(reply, body)) {
            const QString text = JsonReader::optText(*body, u"hls_url").value_or(QString());
            if (!text.isEmpty() && WebAddress::isWebAddress(text))
                wrapped = text;
        }
    } catch (...) {
        // The address as it was, then.
        ZvLog::swallowed(lcDiscovery(), "the stream address was not wrapped");
    }
    co_return wrapped ? *wrapped : address;
}

} // namespace

// The player's start-up data that the channel's live page carries.
std::optional<QString> StreamReaders::playlistFromPage(const QString &page)
{
    // Static, so the pattern is built once. The lazy `.*?` ends at the first closing brace
    // followed by a semicolon, and the option lets the object span several lines. From
    // window.__zvPlayerBoot = {"a": 1}; it captures {"a": 1}.
    static const QRegularExpression boot(QStringLiteral(R"(window\.__zvPlayerBoot\s*=\s*(\{.*?\});)"),
                                         QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = boot.match(page);
    if (!match.hasMatch())
        return std::nullopt;
    QJsonValue data;
    try {
        data = JsonReader::parse(match.captured(1).toUtf8());
    } catch (const JsonReader::FormatError &) {
        ZvLog::swallowed(lcDiscovery(), "the live page's player data is not JSON");
        return std::nullopt;
    }
    if (!data.isObject())
        return std::nullopt;
    const QJsonObject o = data.toObject();
    // Tried in this order, and the first web address wins. An absent, blank or non-web entry moves
    // on to the next key, but a value that is not a string ends the search with nothing.
    for (const QLatin1String key :
         {QLatin1String("directSingle"), QLatin1String("directMulti"), QLatin1String("proxySingle")}) {
        const QJsonValue v = o.value(key);
        if (JsonReader::absent(v))
            continue;
        if (!v.isString())
            return std::nullopt;
        const QString address = v.toString().trimmed();
        if (!address.isEmpty() && WebAddress::isWebAddress(address))
            return address;
    }
    return std::nullopt;
}

namespace {

// Failures of the page request reach the caller of fetchStream.
QCoro::Task<std::optional<QString>> livePagePlaylist(ServiceContext context, QString name)
{
    // QUrl turns "%2E" back into a dot, so "." and ".." would still climb the path: no channel has
    // such a name (nor an empty one), so there is no page to ask for.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        co_return std::nullopt;
    ApiRequest request;
    request.path = livePath(name);
    // The default User-Agent goes along; only what we accept differs.
    request.headers = {{"Accept", "text/html"}};
    // The status is not consulted: whatever the code, a page without player data gives no
    // playlist.
    const ApiReply reply = co_await context.client().send(std::move(request));
    co_return StreamReaders::playlistFromPage(QString::fromUtf8(reply.bytes));
}

// ---- The live check -------------------------------------------------------------------------------

QCoro::Task<std::optional<QJsonObject>> liveCheck(ServiceContext context, QString name)
{
    // Stays empty both when the request fails and when the reply has no `stream` object, so
    // callers cannot tell the two apart. Nothing is thrown to them.
    std::optional<QJsonObject> stream;
    try {
        ApiRequest request;
        request.path = QStringLiteral("/api/streams.php");
        request.query = {{QStringLiteral("action"), QStringLiteral("check_live")}, {QStringLiteral("username"), name}};
        request.headers = SiteRequest::headers(livePath(name));
        request.maxReplyBytes = ApiRequest::maxReplyBytesFor(ReplyKind::Small);
        const ApiReply reply = co_await context.client().send(std::move(request));
        const std::optional<QJsonObject> body = ReplyReader::object(reply);
        if (body && body->value(QLatin1String("stream")).isObject())
            stream = body->value(QLatin1String("stream")).toObject();
    } catch (...) {
        // No metadata.
        ZvLog::swallowed(lcDiscovery(), "the live check did not answer");
    }
    co_return stream;
}

// The older endpoint is loose about its live flag: true, 1 or "true" in any case.
bool checkSaysLive(const QJsonObject &meta)
{
    const QJsonValue v = meta.value(QLatin1String("is_live"));
    // Of the numbers only exactly 1 counts, so 0 and 2 both read as not live.
    return (v.isBool() && v.toBool()) || (v.isDouble() && v.toDouble() == 1.0)
        || JsonReader::textForm(v).toLower() == QLatin1String("true");
}

// The live check's `stream` object with its fields typed. Optional fields stay unset when the
// reply lacks them, which leaves the choice of defaults to fetchStream; missing numbers become 0.
struct LiveMeta
{
    std::optional<QString> title;
    std::optional<QString> category;
    qint64 viewerCount = 0;
    std::optional<QString> displayName;
    std::optional<QString> thumbnail;
    std::optional<QString> avatar;
    qint64 id = 0;
    qint64 userId = 0;
    bool live = false;
};

// A check of the wrong shape counts as no metadata, like a failed check.
std::optional<LiveMeta> readLiveMeta(const std::optional<QJsonObject> &stream)
{
    if (!stream)
        return std::nullopt;
    using namespace JsonReader;
    const QJsonObject &s = *stream;
    // One field of the wrong kind discards the whole record, the live flag included, so no
    // half-read data gets out.
    try {
        LiveMeta m;
        m.title = optText(s, u"title");
        m.category = optText(s, u"category_name");
        m.viewerCount = optInt(s, u"viewer_count").value_or(0);
        m.displayName = optText(s, u"display_name");
        m.thumbnail = optText(s, u"thumbnail");
        // Looked at directly instead of through optText, so an avatar that is not a string is
        // ignored and the rest of the record survives. An empty result from WebAddress::upload
        // leaves it unset as well.
        const QJsonValue avatar = s.value(QLatin1String("avatar"));
        if (avatar.isString() && !avatar.toString().trimmed().isEmpty()) {
            const QString address = WebAddress::upload(avatar.toString(), QStringLiteral("avatars"));
            if (!address.isEmpty())
                m.avatar = address;
        }
        m.id = optInt(s, u"id").value_or(0);
        m.userId = optInt(s, u"user_id").value_or(0);
        m.live = checkSaysLive(s);
        return m;
    } catch (const TypeError &) {
        ZvLog::swallowed(lcDiscovery(), "a live check of the wrong shape");
        return std::nullopt;
    }
}

// ---- Stream details -------------------------------------------------------------------------------

// The mobile details; none on any failure, so that the caller falls back.
QCoro::Task<std::optional<StreamDetail>> mobileDetail(ServiceContext context, QString name)
{
    std::optional<StreamDetail> detail;
    try {
        QString action = QStringLiteral("stream");
        QueryParams query{{QStringLiteral("username"), name}};
        const ApiReply reply = co_await context.client().mobileGet(std::move(action), std::move(query));
        const std::optional<QJsonObject> body = ReplyReader::object(reply);
        if (succeeded(reply, body)) {
            std::optional<QString> given = JsonReader::optText(*body, u"hls_url");
            // Wrapped before the preview is built, so that the preview and the detail are given
            // the same address.
            std::optional<QString> hls = co_await wrapHlsIfNeeded(context, std::move(given));
            StreamPreview preview = StreamPreview::fromStreamReply(*body, name, hls);
            // A successful reply about a channel that is off the air still makes a detail, with
            // the live flag false; fetchStream accepts it and does not go on to the page. `hls` is
            // moved only here, after the preview has used it.
            detail = StreamDetail(std::move(preview), std::move(hls), isTrue(*body, QLatin1String("is_live")),
                                  StreamReaders::readQualities(*body, reply.bytes));
        }
    } catch (...) {
        ZvLog::swallowed(lcDiscovery(), "the stream's detail did not load");
        detail.reset();
    }
    co_return detail;
}

// ---- The prefetch store ---------------------------------------------------------------------------

struct PrefetchEntry
{
    // Made by StreamPreview::channelKey. The store holds at most one entry for a key.
    QString key;
    // Shared by the store, the running prefetch and the takers, so dropping the entry does not
    // destroy an object someone is waiting on.
    std::shared_ptr<PendingDetail> pending;
    // Taken when the prefetch starts, so the time spent loading counts towards its lifetime.
    nanoseconds startedAt;
};

// Empty until setClock fills it; monotonicNow then reads steady_clock.
StreamsService::Clock &clockStorage()
{
    static StreamsService::Clock clock;
    return clock;
}

nanoseconds monotonicNow()
{
    // steady_clock does not follow changes of the system time, so setting the wall clock neither
    // expires an entry nor prolongs it.
    const StreamsService::Clock &clock = clockStorage();
    return clock ? clock() : duration_cast<nanoseconds>(steady_clock::now().time_since_epoch());
}

bool isExpired(const PrefetchEntry &entry)
{
    // An entry exactly prefetchLifetime old is still good; it expires only beyond that.
    return monotonicNow() - entry.startedAt > StreamsService::prefetchLifetime;
}

// Insertion-ordered, shared by every service for the whole run.
QList<PrefetchEntry> &detailCache()
{
    // The list has no lock, so whatever touches the store has to run on one thread.
    static QList<PrefetchEntry> entries;
    return entries;
}

// Gives -1 when the key is not stored. The position holds only until the list changes, as removing
// an entry shifts those behind it.
qsizetype indexOf(const QString &key)
{
    const QList<PrefetchEntry> &entries = detailCache();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries[i].key == key)
            return i;
    }
    return -1;
}

void removeKey(const QString &key)
{
    const qsizetype i = indexOf(key);
    if (i >= 0)
        detailCache().removeAt(i);
}

// The pointer comes by value, so the coroutine keeps the object alive while it waits, even after
// the store has let go of it.
QCoro::Task<StreamDetail> awaitPending(std::shared_ptr<PendingDetail> pending)
{
    // The signal comes only once, so waiting for it after the fact would never end; hence the test
    // first.
    if (!pending->done())
        co_await qCoro(pending.get(), &PendingDetail::settled);
    co_return pending->result();
}

// Fetches the details and settles `pending` with them or with the error. A failed fetch does not
// escape from here: its exception is kept and thrown to whoever takes the result.
QCoro::Task<> runPrefetch(ServiceContext context, QString key, std::shared_ptr<PendingDetail> pending)
{
    std::optional<StreamDetail> detail;
    std::exception_ptr error;
    try {
        QString name = key;
        // The temporary service lives until the whole expression is done, and so through the
        // entire wait.
        detail = co_await StreamsService(context.client()).fetchStream(std::move(name));
    } catch (...) {
        error = std::current_exception();
    }
    // Only details that can play are worth keeping. Removed before the takers hear of it, so one
    // that prefetches again at once is not undone.
    const bool playable = detail && detail->isLive() && !detail->hlsUrl().value_or(QString()).trimmed().isEmpty();
    if (!playable)
        removeKey(key);
    // Takers already waiting get the detail or the error even when the key has just been removed,
    // since they share `pending`.
    pending->settle(std::move(detail), std::move(error));
}

} // namespace

QString toString(StreamSortMode mode)
{
    switch (mode) {
    case StreamSortMode::random:
        return QStringLiteral("StreamSortMode.random");
    case StreamSortMode::low:
        return QStringLiteral("StreamSortMode.low");
    case StreamSortMode::high:
        return QStringLiteral("StreamSortMode.high");
    }
    // Reached only by a value that is none of the enumerators.
    return {};
}

StreamsService::StreamsService(ApiClient &client)
    : m_context(client)
{
}

StreamsService::StreamsService()
    : StreamsService(zvApp().client())
{
}

// Asks the mobile list and, when that gives no page, the older explore endpoint. A blank category
// means no filter. Unless the client goes away, a failure of the mobile list is not seen by the
// caller; one of the older list is.
QCoro::Task<LiveStreamsPayload> StreamsService::fetchLivePayload(std::optional<QString> category, QString platform)
{
    // The lambda captures nothing and gets its inputs as parameters, which are kept in the
    // coroutine's frame across every wait. Captures would belong to the lambda object and last
    // only as long as it does. The other methods here follow the same pattern.
    return m_context.run(
        [](ServiceContext context, std::optional<QString> category, QString platform) -> QCoro::Task<LiveStreamsPayload> {
            const QString cat = category.value_or(QString()).trimmed();

            const QPointer<ApiClient> client(&context.client());
            std::optional<LiveStreamsPayload> page;
            try {
                QueryParams query{{QStringLiteral("platform"), platform}};
                if (!cat.isEmpty())
                    query.append({QStringLiteral("category"), cat});
                ApiRequest mobile = ApiClient::mobileRequest(QStringLiteral("live"), std::move(query));
                // Left as raw bytes, because readLiveList decodes them on its own thread.
                mobile.decodeBody = false;
                const ApiReply reply = co_await context.client().send(std::move(mobile));
                LiveListRead read;
                // With any other status `read` keeps its defaults, neither a success nor a wrong
                // shape, and the older list is asked.
                if (reply.status == 200)
                    read = co_await readOffThread(context, reply, WantCards::whenSucceeded);
                // Thrown for the catch below, so a reply of the wrong shape ends like a failed
                // request: the mobile API is marked off and the older list answers.
                if (read.wrongShape)
                    std::rethrow_exception(read.wrongShape);
                // A success has its payload here: whenSucceeded either built it or set
                // `wrongShape`, which was thrown above.
                if (read.success) {
                    page = std::move(read.payload);
                    context.client().setMobileApi(true);
                } else if (reply.status == 404) {
                    // Of the replies that bring no page, only a 404 turns the flag off here. A
                    // 500, or a 200 whose body reports a failure, leaves it as it was.
                    context.client().setMobileApi(false);
                }
            } catch (...) {
                // The client went while its reply was read: nothing of it to touch.
                if (!client)
                    throw;
                ZvLog::swallowed(lcDiscovery(), "the mobile live list failed; the older one answers");
                page.reset();
                context.client().setMobileApi(false);
            }
            if (page)
                co_return std::move(*page);

            ApiRequest request;
            request.path = QStringLiteral("/api/explore.php");
            request.query = {{QStringLiteral("action"), QStringLiteral("live")}};
            // The older endpoint gets no platform parameter for `all` or an empty platform,
            // whereas the mobile request passes on whatever it was given.
            if (!platform.isEmpty() && platform != QLatin1String("all"))
                request.query.append({QStringLiteral("platform"), platform});
            if (!cat.isEmpty())
                request.query.append({QStringLiteral("category"), cat});
            request.headers = {{"Accept", "application/json"}};
            request.headers << SiteRequest::headers(QStringLiteral("/explore"));
            request.decodeBody = false;
            const ApiReply reply = co_await context.client().send(std::move(request));
            // A refusal is a failure, not an empty directory: "nobody is live" would hide it.
            const bool refused = reply.status >= 400;
            LiveListRead read = co_await readOffThread(context, reply, refused ? WantCards::never : WantCards::always);
            // Tested before the refusal: a 500 with an HTML page gives the general message without
            // a status, while a 500 with a JSON object goes on to report its own error text and
            // the status.
            if (!read.isObject)
                throw ApiException(couldNotLoadLive);
            if (refused)
                throw ApiException(read.error.trimmed(), reply.status);
            // Screens know our two errors; a reply of the wrong shape is told as one of them.
            if (read.wrongShape)
                throw ApiException(couldNotLoadLive, reply.status);
            // The payload is there: for an object, WantCards::always either filled it or set
            // `wrongShape`, and that has thrown above.
            co_return std::move(*read.payload);
        },
        std::move(category), std::move(platform));
}

QCoro::Task<QList<StreamPreview>> StreamsService::fetchLive()
{
    // Passes no category and keeps just the cards of the payload. Failures of fetchLivePayload go
    // on to the caller.
    return m_context.run([](ServiceContext context) -> QCoro::Task<QList<StreamPreview>> {
        std::optional<QString> category;
        QString platform = QStringLiteral("zelo");
        const LiveStreamsPayload payload = co_await StreamsService(context.client()).fetchLivePayload(std::move(category), std::move(platform));
        co_return payload.cards();
    });
}

// Returns the mobile details when they load, and otherwise builds them from the live page's
// playlist and the live check. A failed page request fails the call. A failed wrap only leaves the
// address unwrapped, and a failed check only leaves the defaults, with the stream not live.
QCoro::Task<StreamDetail> StreamsService::fetchStream(QString username)
{
    return m_context.run(
        [](ServiceContext context, QString name) -> QCoro::Task<StreamDetail> {
            // Each step gets its own copy to consume, since `name` is needed again further down.
            QString mobileName = name;
            std::optional<StreamDetail> mobile = co_await mobileDetail(context, std::move(mobileName));
            if (mobile)
                co_return std::move(*mobile);

            QString pageName = name;
            std::optional<QString> found = co_await livePagePlaylist(context, std::move(pageName));
            std::optional<QString> playlist = co_await wrapHlsIfNeeded(context, std::move(found));
            QString checkName = name;
            const std::optional<QJsonObject> stream = co_await liveCheck(context, std::move(checkName));
            const std::optional<LiveMeta> meta = readLiveMeta(stream);

            // Live only on the check's word: a page may still carry the playlist of a stream that ended.
            const bool live = meta && meta->live;
            // An empty title becomes "Live Stream" just like a missing one, but an empty category
            // is kept as sent and only a missing one becomes "Live".
            StreamPreview preview({
                .username = name,
                .title = meta && meta->title && !meta->title->isEmpty() ? *meta->title : QStringLiteral("Live Stream"),
                .category = meta && meta->category ? *meta->category : QStringLiteral("Live"),
                .viewerCount = meta ? meta->viewerCount : 0,
                .displayName = meta ? meta->displayName : std::nullopt,
                .thumbnailUrl = meta ? meta->thumbnail : std::nullopt,
                .avatarUrl = meta ? meta->avatar : std::nullopt,
                .categoryImageUrl = std::nullopt,
                .hlsUrl = playlist,
                .watchUrl = AppConfig::liveUrl(name),
                .isLive = live,
                .isZelvane = true,
                .streamId = meta ? meta->id : 0,
                .userId = meta ? meta->userId : 0,
            });
            // This route knows no quality labels, so the list stays empty. `playlist` is moved
            // only now, after the preview has used it.
            co_return StreamDetail(std::move(preview), std::move(playlist), live);
        },
        std::move(username));
}

// A blank name is false without any request. A successful mobile reply is final, a "no" included;
// only a failed or unsuccessful one leads to the older check.
QCoro::Task<bool> StreamsService::isUserLive(QString username)
{
    return m_context.run(
        [](ServiceContext context, QString username) -> QCoro::Task<bool> {
            const QString name = username.trimmed();
            if (name.isEmpty())
                co_return false;
            // Unset means the mobile API gave no answer, which must stay distinct from an answer
            // of false or the older check would be asked needlessly.
            std::optional<bool> answer;
            try {
                QString action = QStringLiteral("stream");
                QueryParams query{{QStringLiteral("username"), name}};
                const ApiReply reply = co_await context.client().mobileGet(std::move(action), std::move(query));
                const std::optional<QJsonObject> body = ReplyReader::object(reply);
                if (succeeded(reply, body))
                    answer = isTrue(*body, QLatin1String("is_live"));
            } catch (...) {
                ZvLog::swallowed(lcDiscovery(), "the mobile API did not say whether the stream is live");
                answer.reset();
            }
            if (answer)
                co_return *answer;
            QString checkName = name;
            const std::optional<QJsonObject> stream = co_await liveCheck(context, std::move(checkName));
            // When neither endpoint answers, the user counts as not live.
            co_return (stream && checkSaysLive(*stream));
        },
        std::move(username));
}

// Gives 0 when no id is found. The details may come without one, so the live check is then asked
// by itself: with 0 in the details and 42 in the check, the result is 42. A failure of fetchStream
// reaches the caller.
QCoro::Task<qint64> StreamsService::resolveLiveStreamId(QString username)
{
    return m_context.run(
        [](ServiceContext context, QString username) -> QCoro::Task<qint64> {
            QString detailName = username;
            const StreamDetail detail = co_await StreamsService(context.client()).fetchStream(std::move(detailName));
            if (detail.preview().streamId() >= 1)
                co_return detail.preview().streamId();
            QString checkName = username;
            const std::optional<QJsonObject> stream = co_await liveCheck(context, std::move(checkName));
            if (!stream)
                co_return 0;
            // Only the id is read here, so another field of the wrong kind, which would make
            // readLiveMeta discard everything, does not cost us the id.
            try {
                co_return JsonReader::optInt(*stream, u"id").value_or(0);
            } catch (const JsonReader::TypeError &) {
                ZvLog::swallowed(lcDiscovery(), "a live check's id of the wrong shape");
                co_return 0;
            }
        },
        std::move(username));
}

// Draws a new seed on each call; it matters only for the random mode.
QList<StreamPreview> StreamsService::sortStreams(QList<StreamPreview> streams, StreamSortMode mode)
{
    return sortStreams(std::move(streams), mode, QRandomGenerator::global()->generate64());
}

// The seed makes the random order repeatable for the same input. That holds within one standard
// library, as std::shuffle may use the generator differently in another. The list comes by value,
// so the caller's own order is untouched.
QList<StreamPreview> StreamsService::sortStreams(QList<StreamPreview> streams, StreamSortMode mode, quint64 seed)
{
    switch (mode) {
    case StreamSortMode::high:
        // Stable, so equal counts keep the order they came in: of 5, 9, 5 the 9 goes first and the
        // two 5s stay as they were.
        std::stable_sort(streams.begin(), streams.end(),
                         [](const StreamPreview &a, const StreamPreview &b) { return a.viewerCount() > b.viewerCount(); });
        break;
    case StreamSortMode::low:
        std::stable_sort(streams.begin(), streams.end(),
                         [](const StreamPreview &a, const StreamPreview &b) { return a.viewerCount() < b.viewerCount(); });
        break;
    case StreamSortMode::random: {
        std::mt19937_64 random(seed);
        std::shuffle(streams.begin(), streams.end(), random);
        break;
    }
    }
    return streams;
}

// Does nothing while the channel has an unexpired entry, whether still loading or settled, so
// repeated calls start one fetch. An expired entry is fetched again.
void StreamsService::prefetchStream(const QString &username)
{
    const QString key = StreamPreview::channelKey(username);
    if (key.isEmpty())
        return;
    QList<PrefetchEntry> &entries = detailCache();
    qsizetype at = indexOf(key);
    if (at >= 0 && !isExpired(entries[at]))
        return;
    // A full store drops the entry at its front. That shifts the others, so an entry found at 3 is
    // now at 2, and -1 means the dropped one was this channel's own. The dropped entry's fetch is
    // not stopped.
    if (entries.size() >= prefetchCapacity) {
        entries.removeFirst();
        at = indexOf(key);
    }
    auto pending = std::make_shared<PendingDetail>();
    // Has to be in the store before the prefetch starts, since a fetch that ends at once looks for
    // its key there to remove it. The entry keeps one reference to `pending` and runPrefetch gets
    // the other.
    PrefetchEntry entry{key, pending, monotonicNow()};
    // An expired entry of the same channel is replaced where it stands.
    if (at >= 0)
        entries[at] = std::move(entry);
    else
        entries.append(std::move(entry));
    // Runs on by itself; what it finds waits in the store.
    zvStart(runPrefetch(m_context, key, std::move(pending)), lcDiscovery(), "prefetching a stream");
}

// Takes the entry out of the store, so the next call for the channel fetches anew unless it was
// prefetched again. An expired entry is thrown away. The fetch is made with the channel key, not
// with the name as given.
QCoro::Task<StreamDetail> StreamsService::takePrefetchedOrFetch(const QString &username)
{
    QString key = StreamPreview::channelKey(username);
    const qsizetype at = indexOf(key);
    if (at >= 0) {
        const PrefetchEntry entry = detailCache().takeAt(at);
        // An entry still loading is waited for instead of being fetched twice. The taker gets
        // whatever the prefetch ends with, an error included.
        if (!isExpired(entry))
            return awaitPending(entry.pending);
    }
    return fetchStream(std::move(key));
}

// An empty clock brings steady_clock back. Ages are differences between two readings, so entries
// started under another clock no longer have a meaningful age.
void StreamsService::setClock(Clock clock)
{
    clockStorage() = std::move(clock);
}

// Waits without taking the entry and without throwing its error, and returns at once when there is
// none or it has settled. The local pointer keeps the object alive if the prefetch removes its key
// meanwhile.
QCoro::Task<> StreamsService::prefetchSettled(QString username)
{
    const qsizetype at = indexOf(StreamPreview::channelKey(username));
    std::shared_ptr<PendingDetail> pending = at >= 0 ? detailCache()[at].pending : nullptr;
    if (pending && !pending->done())
        co_await qCoro(pending.get(), &PendingDetail::settled);
}

// Expired entries are listed too, as they stay until a prefetch, a take or a clear removes them.
QStringList StreamsService::prefetchedKeys()
{
    QStringList keys;
    for (const PrefetchEntry &entry : std::as_const(detailCache()))
        keys << entry.key;
    return keys;
}

// Fetches under way run on: each still holds its PendingDetail and settles it for those already
// waiting.
void StreamsService::clearPrefetchStore()
{
    detailCache().clear();
}

#include "streamsservice.moc"
