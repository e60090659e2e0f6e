/*
 * Applies the story limits on width and quality to PickedImage's preparation.
 */
#include "storyimage.h"

#include "platform/picker/pickedimage.h"

std::optional<QString> StoryImage::prepare(const QString &sourcePath)
{
    return PickedImage::prepare(sourcePath, maxWidth, quality, QStringLiteral("zelvane-story"));
}
