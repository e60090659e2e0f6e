#include "storyimage.h"

#include "platform/picker/pickedimage.h"

std::optional<QString> StoryImage::prepare(const QString &sourcePath)
{
    return PickedImage::reencode(sourcePath, maxWidth, quality, QStringLiteral("zelvane-story"));
}
