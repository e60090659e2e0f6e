#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// A picked picture made ready to go up, in its own format, without its metadata (comments, EXIF, XMP,
// text chunks), into a new upload file (UploadFile: the app's private cache, mode 0600) named after
// `prefix` and ending in its format's suffix. It must read as a picture by its content, whatever its name
// says. A JPEG is written anew: turned as its camera meant, scaled down to `maxWidth` (never up, no height
// limit), of `quality`. A PNG, GIF or WebP keeps every byte of its picture, frames and transparency
// included, and loses only its metadata blocks. Any other format Qt can write is written anew in it, its
// transparency kept. None when the file holds no picture or could not be written. Whoever uploads it
// discards it when the upload ends.
namespace PickedImage {
std::optional<QString> prepare(const QString &sourcePath, int maxWidth, int quality, const QString &prefix);

// The metadata blocks taken out of a file of each kept format; an empty array when the bytes do not
// hold a well-formed file of that format.
QByteArray strippedPng(const QByteArray &bytes);
QByteArray strippedGif(const QByteArray &bytes);
QByteArray strippedWebp(const QByteArray &bytes);
} // namespace PickedImage
