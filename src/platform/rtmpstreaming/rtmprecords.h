#pragma once

#include "core/channels/methodchannel.h"

#include <QCoroTask>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QVariantMap>
#include <exception>
#include <optional>

// The camera publisher as the App library speaks to it: every operation is a call on one method
// channel to a native publisher, and each opened camera reports on an event channel of its own.
// This desktop registers no publisher and does not publish over RTMP.
namespace RtmpStreaming {

inline const QString methodChannel = QStringLiteral("com.rtmp_streaming");
// The event channel of the camera that "initialize" answered with `eventId`.
QString eventChannel(qint64 eventId);

enum class CameraLensDirection {
    front,
    back,
    external
};
enum class ResolutionPreset {
    high
};
enum class StreamingProtocol {
    rtmp
};

QString toString(CameraLensDirection direction);
QString toString(ResolutionPreset preset);
QString toString(StreamingProtocol protocol);
// The publisher's `lensFacing`; raises std::invalid_argument for a value it does not know.
CameraLensDirection lensDirectionFromWire(const QString &lensFacing);

struct CameraDescription
{
    std::optional<QString> name;
    CameraLensDirection lensDirection = CameraLensDirection::external;
    std::optional<int> sensorOrientation;

    // Equal by name and lens direction.
    bool operator==(const CameraDescription &other) const
    {
        return name == other.name && lensDirection == other.lensDirection;
    }
    QString toString() const;
};

// What a publisher operation raised: the native side's error, or a call the controller refused.
class CameraException : public std::exception
{
public:
    CameraException(QString code, std::optional<QString> description);

    const QString &code() const { return m_code; }
    const std::optional<QString> &description() const { return m_description; }
    // "CameraException(code, description)".
    QString toString() const;
    const char *what() const noexcept override { return m_what.constData(); }

    // The codes the controller itself raises.
    static constexpr const char *uninitialized = "Uninitialized CameraController";
    static constexpr const char *unsupportedProtocol = "unsupportedProtocol";

private:
    QString m_code;
    std::optional<QString> m_description;
    QByteArray m_what;
};

struct StreamStatistics
{
    std::optional<qint64> cacheSize;
    std::optional<qint64> sentAudioFrames;
    std::optional<qint64> sentVideoFrames;
    std::optional<qint64> droppedAudioFrames;
    std::optional<qint64> droppedVideoFrames;
    std::optional<bool> isAudioMuted;
    std::optional<bool> isVideoMuted;
    std::optional<qint64> bitrate;
    std::optional<qint64> width;
    std::optional<qint64> height;
    std::optional<qint64> fps;
    std::optional<qint64> rttMicros;
    std::optional<qint64> bytesSend;

    // The publisher's reply; an absent key gives none, a number of any kind is cut to its integer.
    static StreamStatistics fromMap(const QVariantMap &map);
    QString toString() const;
};

// The state of one opened camera.
struct CameraValue
{
    bool isInitialized = false;
    // Never set in this system; cleared by the operations that touch them.
    bool isTakingPicture = false;
    bool isRecordingVideo = false;
    bool isRecordingPaused = false;
    bool isStreamingPaused = false;
    bool isStreamingVideoRtmp = false;
    std::optional<StreamingProtocol> streamingProtocol;
    std::optional<QString> errorDescription;
    std::optional<QSizeF> previewSize;
    int previewQuarterTurns = 0;
    // The last event: {eventType, errorDescription}.
    std::optional<QVariantMap> event;

    // What the next value changes. The flags, preview size and turns keep their old values unless
    // given; the error description and the event are always replaced (none when not given).
    struct Changes
    {
        std::optional<bool> isInitialized;
        std::optional<bool> isRecordingVideo;
        std::optional<bool> isStreamingVideoRtmp;
        std::optional<QSizeF> previewSize;
        std::optional<int> previewQuarterTurns;
        std::optional<StreamingProtocol> streamingProtocol;
        bool clearStreamingProtocol = false;
        std::optional<QString> errorDescription;
        std::optional<QVariantMap> event;
    };
    CameraValue copyWith(const Changes &changes) const;
    QString toString() const;
};

// The quarter turns the preview of `value` is drawn with: its own turns for a portrait preview, none
// for a landscape or square one (or one whose size is not a number).
int previewTurns(const CameraValue &value);

// One call of the publisher's method channel; an error the native side reports comes out as
// CameraException (its code and message), any other failure (no handler at all) as it was.
QCoro::Task<QVariant> invokePublisher(ChannelMessenger *messenger, QString method, QVariant arguments = {});
// A reply that must hold something and holds nothing.
CameraException missingReply(const QString &method);

// The cameras the publisher offers. Raises CameraException for the publisher's error and
// std::invalid_argument ("Unknown CameraLensDirection value") for a lens it does not name rightly.
QCoro::Task<QList<CameraDescription>> availableCameras(ChannelMessenger *messenger = &ChannelMessenger::instance());

} // namespace RtmpStreaming
