#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The service's replies as its contract writes them, one file per endpoint and case under
// tests/fixtures/service/<endpoint>/<case>.json (the endpoint's file name without ".php"), each
// {"status": <http status>, "body": <reply>} with "headers": {name: value} where a case needs them.
// They are compiled into this library, so the dev service answers with the very replies the tests'
// fake service scripts: the two stand-ins of the service cannot tell different stories.
struct RecordedReply
{
    int status = 200;
    // The reply as sent: an object as a rule, anything JSON can hold where a case says so.
    QJsonValue body;
    QList<QPair<QByteArray, QByteArray>> headers;

    // The body as an object; an empty one for any other body.
    QJsonObject object() const { return body.toObject(); }
    // The body's bytes as the service sends them.
    QByteArray bytes() const;

    // The reply of `endpoint` (e.g. "zelo") for `name` (e.g. "cheer"). A case nobody recorded is a
    // fault of the caller's: the program stops with its name.
    static RecordedReply of(const QString &endpoint, const QString &name);
    // The same reply with `fields` written over its body's (the body must be an object).
    static RecordedReply of(const QString &endpoint, const QString &name, const QJsonObject &fields);
    // The cases recorded for `endpoint`, sorted.
    static QStringList cases(const QString &endpoint);
};
