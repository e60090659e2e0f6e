#pragma once

#include <QString>
#include <optional>

// Photos for stories go up in their own format without their metadata (PickedImage): a JPEG is
// written anew at quality 85, at most 1440 px wide, turned as its camera meant. Anything that does
// not read as a picture by its content gives none, whatever its name says.
namespace StoryImage {
constexpr int maxWidth = 1440;
constexpr int quality = 85;
// Writes the photo into a new file of the app's own and answers its path.
std::optional<QString> prepare(const QString &sourcePath);
} // namespace StoryImage
