#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QQmlEngine>
#include <QString>
#include <optional>

// One entry of the category strip: a name, how many channels are live in it, a cover picture.
class StreamCategory
{
    Q_GADGET
    QML_VALUE_TYPE(streamCategory)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(qint64 count READ count CONSTANT)
    Q_PROPERTY(QString imageUrl READ imageUrlText CONSTANT)

public:
    StreamCategory() = default;
    StreamCategory(QString name, qint64 count, std::optional<QString> imageUrl);

    // Throws JsonReader::TypeError when a value has the wrong kind.
    static StreamCategory fromJson(const QJsonObject &json);

    const QString &name() const { return m_name; }
    qint64 count() const { return m_count; }
    const std::optional<QString> &imageUrl() const { return m_imageUrl; }

private:
    QString imageUrlText() const { return m_imageUrl.value_or(QString()); }

    QString m_name;
    qint64 m_count = 0;
    std::optional<QString> m_imageUrl;
};

Q_DECLARE_METATYPE(StreamCategory)
