/*
 * Holds one channel's resolved details and offers the quality playlists both by label and as a
 * list of maps for QML.
 */
#include "streamdetail.h"

#include <QVariantMap>

StreamDetail::StreamDetail(StreamPreview preview, std::optional<QString> hlsUrl, bool isLive, Qualities qualities)
    : m_preview(std::move(preview))
    , m_hlsUrl(std::move(hlsUrl))
    , m_isLive(isLive)
    , m_qualities(std::move(qualities))
{
}

std::optional<QString> StreamDetail::quality(const QString &label) const
{
    // Scanned in the service's order, so with a repeated label the first entry wins.
    for (const auto &[name, address] : m_qualities) {
        if (name == label)
            return address;
    }
    return std::nullopt;
}

QVariantList StreamDetail::qualitiesList() const
{
    QVariantList list;
    for (const auto &[label, address] : m_qualities)
        list.append(QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("url"), address}});
    return list;
}
