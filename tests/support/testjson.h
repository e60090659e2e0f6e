#pragma once

#include "core/json/jsonreader.h"

#include <QByteArray>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QTest>

// JSON for tests. Inline JSON is written with single quotes, which keeps it readable inside C++ strings.
inline QJsonObject testJson(QByteArray json)
{
    json.replace('\'', '"');
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        qFatal("bad JSON in the test: %s", json.constData());
    return doc.object();
}

// The bytes of a file in tests/fixtures/.
inline QByteArray fixtureBytes(const char *name)
{
    QFile file(qEnvironmentVariable("ZELVANE_FIXTURES") + QLatin1Char('/') + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return file.readAll();
}

inline QJsonObject fixtureJson(const char *name)
{
    return QJsonDocument::fromJson(fixtureBytes(name)).object();
}

// Every key of `expected` must hold the same value in `actual`; other keys of `actual` are not looked at.
inline void compareJsonFields(const QJsonObject &actual, const QJsonObject &expected)
{
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        const QJsonValue value = actual.value(it.key());
        if (value != it.value()) {
            QFAIL(qPrintable(QStringLiteral("%1: got %2, want %3")
                                 .arg(it.key(), JsonReader::textForm(value), JsonReader::textForm(it.value()))));
        }
    }
}
