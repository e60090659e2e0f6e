#pragma once

#include "streamdetail.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>

// The streams service's readers of what the service sends, on their own so they can be driven with
// any bytes: neither throws, whatever the input.
namespace StreamReaders {

// The playlists of the mobile "stream" reply by quality label, in the order the reply's raw `bytes`
// list them (QJsonObject sorts its keys); only labels whose address is a web address.
StreamDetail::Qualities readQualities(const QJsonObject &body, const QByteArray &bytes);

// The playlist address in the player's start-up data of a channel's live page, if any.
std::optional<QString> playlistFromPage(const QString &page);

} // namespace StreamReaders
