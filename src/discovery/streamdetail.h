#pragma once

#include "core/values/streampreview.h"

#include <QList>
#include <QMetaType>
#include <QQmlEngine>
#include <QVariantList>
#include <optional>
#include <utility>

// One channel as the streams service resolved it: the preview as the service reports it now, the
// playlist to play, whether it is live, and the playlists by quality label.
class StreamDetail
{
    Q_GADGET
    QML_VALUE_TYPE(streamDetail)
    Q_PROPERTY(StreamPreview preview READ preview CONSTANT)
    Q_PROPERTY(QString hlsUrl READ hlsUrlText CONSTANT)
    Q_PROPERTY(bool isLive READ isLive CONSTANT)
    // [{label, url}] in the service's order.
    Q_PROPERTY(QVariantList qualities READ qualitiesList CONSTANT)

public:
    // Label to playlist address, in the order the service sent them.
    using Qualities = QList<std::pair<QString, QString>>;

    StreamDetail() = default;
    StreamDetail(StreamPreview preview, std::optional<QString> hlsUrl, bool isLive, Qualities qualities = {});

    const StreamPreview &preview() const { return m_preview; }
    const std::optional<QString> &hlsUrl() const { return m_hlsUrl; }
    bool isLive() const { return m_isLive; }
    const Qualities &qualities() const { return m_qualities; }
    // The address of one label, or none.
    std::optional<QString> quality(const QString &label) const;

private:
    QString hlsUrlText() const { return m_hlsUrl.value_or(QString()); }
    QVariantList qualitiesList() const;

    StreamPreview m_preview;
    std::optional<QString> m_hlsUrl;
    bool m_isLive = false;
    Qualities m_qualities;
};

Q_DECLARE_METATYPE(StreamDetail)
