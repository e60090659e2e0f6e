/*
 * Reads one category from a JSON object, using an empty name and a count of 0 where those fields
 * are missing.
 */
#include "streamcategory.h"

#include "core/json/jsonreader.h"

StreamCategory::StreamCategory(QString name, qint64 count, std::optional<QString> imageUrl)
    : m_name(std::move(name))
    , m_count(count)
    , m_imageUrl(std::move(imageUrl))
{
}

StreamCategory StreamCategory::fromJson(const QJsonObject &json)
{
    using namespace JsonReader;
    std::optional<QString> image = optText(json, u"image");
    // An empty `image` counts as missing: {"image": "", "image_url": "a.png"} gives a.png.
    if (!image || image->isEmpty())
        image = optText(json, u"image_url");
    return StreamCategory(optText(json, u"name").value_or(QString()), optInt(json, u"count").value_or(0),
                          std::move(image));
}
