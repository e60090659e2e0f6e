/*
 * Turns the publisher's loosely typed maps into records, turns records into text, and carries the
 * calls to the publisher. invokePublisher makes one call and converts the publisher's own errors
 * to CameraException; availableCameras is built on it. Statistics are read and printed through one
 * shared list of fields, so a key read is also the key printed. A CameraValue changes through
 * copyWith, which returns an altered copy and leaves the original alone.
 */
#include "rtmprecords.h"

#include <cmath>
#include <stdexcept>

namespace RtmpStreaming {

namespace {
// Overload resolution prefers this one for text, which the template's QString::number could not
// take.
QString orNull(const std::optional<QString> &text)
{
    return text ? *text : QStringLiteral("null");
}

template<typename T>
QString orNull(const std::optional<T> &value)
{
    if (!value)
        return QStringLiteral("null");
    // Without this branch a flag would print as 1 or 0.
    if constexpr (std::is_same_v<T, bool>)
        return *value ? QStringLiteral("true") : QStringLiteral("false");
    else
        return QString::number(*value);
}

QString flag(bool on)
{
    return on ? QStringLiteral("true") : QStringLiteral("false");
}

// Reads through double and cuts towards zero: 29.97 gives 29 and -1.5 gives -1. Missing, null or
// non-numeric values give nothing, not 0. Whole numbers are exact up to 2^53.
std::optional<qint64> integer(const QVariantMap &map, const char *key)
{
    const QVariant value = map.value(QLatin1String(key));
    if (value.isNull())
        return std::nullopt;
    bool ok = false;
    const double number = value.toDouble(&ok);
    // Casting NaN or infinity to an integer is undefined, so both are turned away before the cast.
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return qint64(std::trunc(number));
}

// Follows QVariant's conversion: the number 0 and the texts "0" and "false" are false. A missing
// key stays distinct from false.
std::optional<bool> boolean(const QVariantMap &map, const char *key)
{
    const QVariant value = map.value(QLatin1String(key));
    if (value.isNull())
        return std::nullopt;
    return value.toBool();
}

// Calls visit(key, field) for every field of the statistics `s` (const or not), in the order toString
// lists them; the key is the publisher's.
template<typename Statistics, typename Visit>
void forEachStatistic(Statistics &s, Visit &&visit)
{
    visit("cacheSize", s.cacheSize);
    visit("sentAudioFrames", s.sentAudioFrames);
    visit("sentVideoFrames", s.sentVideoFrames);
    visit("droppedAudioFrames", s.droppedAudioFrames);
    visit("droppedVideoFrames", s.droppedVideoFrames);
    visit("isAudioMuted", s.isAudioMuted);
    visit("isVideoMuted", s.isVideoMuted);
    visit("bitrate", s.bitrate);
    visit("width", s.width);
    visit("height", s.height);
    visit("fps", s.fps);
    visit("rttMicros", s.rttMicros);
    visit("bytesSend", s.bytesSend);
}
} // namespace

QString eventChannel(qint64 eventId)
{
    return QStringLiteral("com.rtmp_streaming.eventchannel/") + QString::number(eventId);
}

QString toString(CameraLensDirection direction)
{
    switch (direction) {
    case CameraLensDirection::front:
        return QStringLiteral("CameraLensDirection.front");
    case CameraLensDirection::back:
        return QStringLiteral("CameraLensDirection.back");
    case CameraLensDirection::external:
        // Leaves the switch for the shared return below, which also answers for a value outside
        // the enum.
        break;
    }
    return QStringLiteral("CameraLensDirection.external");
}

QString toString(ResolutionPreset)
{
    return QStringLiteral("ResolutionPreset.high");
}

QString toString(StreamingProtocol)
{
    return QStringLiteral("StreamingProtocol.rtmp");
}

// "unspecified" is folded into external, so the way back through toString does not restore it.
// Other words, and a missing one, throw std::invalid_argument and not CameraException.
CameraLensDirection lensDirectionFromWire(const QString &lensFacing)
{
    if (lensFacing == QLatin1String("front"))
        return CameraLensDirection::front;
    if (lensFacing == QLatin1String("back"))
        return CameraLensDirection::back;
    if (lensFacing == QLatin1String("external") || lensFacing == QLatin1String("unspecified"))
        return CameraLensDirection::external;
    throw std::invalid_argument("Unknown CameraLensDirection value");
}

// A nameless back camera turned by 90 reads "CameraDescription(null, CameraLensDirection.back,
// 90)". The free toString needs its namespace here because the member of the same name hides it.
QString CameraDescription::toString() const
{
    return QStringLiteral("CameraDescription(") + orNull(name) + QStringLiteral(", ")
        + RtmpStreaming::toString(lensDirection) + QStringLiteral(", ") + orNull(sensorOrientation)
        + QStringLiteral(")");
}

// m_what is filled by toString, which reads the other two members, so they must be declared before
// it.
CameraException::CameraException(QString code, std::optional<QString> description)
    : m_code(std::move(code))
    , m_description(std::move(description))
    , m_what(toString().toUtf8())
{
}

QString CameraException::toString() const
{
    return QStringLiteral("CameraException(") + m_code + QStringLiteral(", ") + orNull(m_description)
        + QStringLiteral(")");
}

StreamStatistics StreamStatistics::fromMap(const QVariantMap &map)
{
    StreamStatistics s;
    // The field's type picks the reader at compile time. From {"fps": 29.97, "isAudioMuted": null}
    // fps becomes 29, while isAudioMuted and the keys not sent stay empty.
    forEachStatistic(s, [&map](const char *key, auto &field) {
        if constexpr (std::is_same_v<std::decay_t<decltype(field)>, std::optional<bool>>)
            field = boolean(map, key);
        else
            field = integer(map, key);
    });
    return s;
}

QString StreamStatistics::toString() const
{
    QStringList fields;
    forEachStatistic(*this, [&fields](const char *key, const auto &field) {
        fields.append(QLatin1String(key) + QStringLiteral(": ") + orNull(field));
    });
    return QStringLiteral("StreamStatistics{") + fields.join(QStringLiteral(", ")) + QStringLiteral("}");
}

// An unset optional in `changes` means "keep the old value", so setting a flag to false has to be
// said explicitly.
CameraValue CameraValue::copyWith(const Changes &changes) const
{
    CameraValue next = *this;
    if (changes.isInitialized)
        next.isInitialized = *changes.isInitialized;
    if (changes.isRecordingVideo)
        next.isRecordingVideo = *changes.isRecordingVideo;
    if (changes.isStreamingVideoRtmp)
        next.isStreamingVideoRtmp = *changes.isStreamingVideoRtmp;
    if (changes.previewSize)
        next.previewSize = changes.previewSize;
    if (changes.previewQuarterTurns)
        next.previewQuarterTurns = *changes.previewQuarterTurns;
    // Since an unset protocol means "keep", emptying it takes a flag of its own, and that flag
    // wins over a protocol given in the same change.
    if (changes.clearStreamingProtocol)
        next.streamingProtocol.reset();
    else if (changes.streamingProtocol)
        next.streamingProtocol = changes.streamingProtocol;
    // Taken over without a test, unlike the fields above: a change that names no error or event
    // clears the previous ones. After an event with an error, the next plain change leaves
    // errorDescription empty.
    next.errorDescription = changes.errorDescription;
    next.event = changes.event;
    return next;
}

QString CameraValue::toString() const
{
    // One decimal is printed even for whole sizes: 1280 by 720 reads "Size(1280.0, 720.0)".
    const QString size = previewSize ? QStringLiteral("Size(%1, %2)")
                                           .arg(QString::number(previewSize->width(), 'f', 1),
                                                QString::number(previewSize->height(), 'f', 1))
                                     : QStringLiteral("null");
    const QStringList fields{
        QStringLiteral("isRecordingVideo: ") + flag(isRecordingVideo),
        QStringLiteral("isRecordingPaused: ") + flag(isRecordingPaused),
        QStringLiteral("isStreamingPaused: ") + flag(isStreamingPaused),
        QStringLiteral("isTakingPicture: ") + flag(isTakingPicture),
        QStringLiteral("isInitialized: ") + flag(isInitialized),
        QStringLiteral("errorDescription: ") + orNull(errorDescription),
        QStringLiteral("previewSize: ") + size,
        QStringLiteral("previewQuarterTurns: ") + QString::number(previewQuarterTurns),
        QStringLiteral("isStreamingVideoRtmp: ") + flag(isStreamingVideoRtmp),
        QStringLiteral("streamingProtocol: ")
            + (streamingProtocol ? RtmpStreaming::toString(*streamingProtocol) : QStringLiteral("null")),
    };
    return QStringLiteral("CameraValue(") + fields.join(QStringLiteral(", ")) + QStringLiteral(")");
}

// Only an upright preview is turned: with previewQuarterTurns 1, a size of 720 by 1280 gives 1,
// while 1280 by 720 or a square gives 0. Before the camera is open, or without a size, it is 0.
int previewTurns(const CameraValue &value)
{
    if (!value.isInitialized || !value.previewSize)
        return 0;
    const QSizeF size = *value.previewSize;
    // A size that is not a number compares false and shows unturned.
    return size.width() < size.height() ? value.previewQuarterTurns : 0;
}

QCoro::Task<QVariant> invokePublisher(ChannelMessenger *messenger, QString method, QVariant arguments)
{
    MethodChannel channel(methodChannel, messenger);
    std::optional<ChannelException> refused;
    try {
        co_return co_await channel.invokeMethod(std::move(method), std::move(arguments));
    } catch (const ChannelException &e) {
        // Only errors the publisher itself reported are converted; other channel failures pass
        // through as ChannelException.
        if (e.kind() != ChannelException::Kind::PlatformError)
            throw;
        refused = e;
    }
    // Reached only by way of the catch above, so `refused` is set.
    throw CameraException(refused->code(), refused->message());
}

// Builds the exception and leaves throwing to the caller. For initialize it has the code "noReply"
// and the text "initialize answered nothing".
CameraException missingReply(const QString &method)
{
    return CameraException(QStringLiteral("noReply"), method + QStringLiteral(" answered nothing"));
}

// An empty list is a valid answer and gives no cameras; only a null reply is an error. A name or
// orientation that the publisher leaves out stays unset.
QCoro::Task<QList<CameraDescription>> availableCameras(ChannelMessenger *messenger)
{
    QCoro::Task<QVariant> calling = invokePublisher(messenger, QStringLiteral("availableCameras"));
    const QVariant reply = co_await std::move(calling);
    if (reply.isNull())
        throw missingReply(QStringLiteral("availableCameras"));
    QList<CameraDescription> cameras;
    const QVariantList list = reply.toList();
    for (const QVariant &item : list) {
        const QVariantMap map = item.toMap();
        CameraDescription camera;
        const QVariant name = map.value(QStringLiteral("name"));
        if (!name.isNull())
            camera.name = name.toString();
        // One camera with an unknown lens direction throws here and so fails the whole listing.
        camera.lensDirection = lensDirectionFromWire(map.value(QStringLiteral("lensFacing")).toString());
        const QVariant orientation = map.value(QStringLiteral("sensorOrientation"));
        if (!orientation.isNull())
            camera.sensorOrientation = orientation.toInt();
        cameras.append(std::move(camera));
    }
    co_return cameras;
}

} // namespace RtmpStreaming
