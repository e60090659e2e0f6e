#pragma once

#include <QString>
#include <optional>

// A picked picture made ready to go up: read as a picture by its content (whatever its name says),
// turned as its camera meant, scaled down to `maxWidth` (never up, no height limit) and written as a
// JPEG of `quality`, without its metadata (comments, EXIF), into a new upload file (UploadFile: the
// app's private cache, mode 0600), named after `prefix`. None when the file holds no picture or
// could not be written. Whoever uploads it discards it when the upload ends.
namespace PickedImage {
std::optional<QString> reencode(const QString &sourcePath, int maxWidth, int quality, const QString &prefix);
}
