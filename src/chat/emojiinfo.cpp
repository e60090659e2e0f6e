#include "emojiinfo.h"

#include "core/values/variantlist.h"

#include <QUrl>

bool EmojiInfo::animated() const
{
    // The service names its moving emoji by file; the picture's own kind is what tells them apart.
    return QUrl(url).path().endsWith(QLatin1String(".gif"), Qt::CaseInsensitive);
}

QString StreamerEmojiPack::name() const
{
    const QString trimmed = displayName.trimmed();
    return trimmed.isEmpty() ? username : trimmed;
}

QVariantList StreamerEmojiPack::emojiList() const
{
    return toVariantList(emojis);
}
