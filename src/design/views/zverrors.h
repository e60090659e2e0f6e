#pragma once

#include "core/errors/zverror.h"

#include <QJSValue>
#include <QObject>
#include <QQmlEngine>

// Friendly error texts for QML. Screens hand over the ZvError their view-model caught; a text or a
// JavaScript Error thrown in QML is understood too. Bind with the language so the text follows a
// switch: `ZvErrors.friendly(error, S.isPersian)`.
class ZvErrors : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit ZvErrors(QObject *parent = nullptr);

    Q_INVOKABLE static QString friendly(const QJSValue &error);
    Q_INVOKABLE static QString friendly(const QJSValue &error, bool persian);

    // Whatever QML holds as an error, as a ZvError.
    Q_INVOKABLE static ZvError from(const QJSValue &error);

    // Made by hand, for previews and tests. `kind` is the client's kind by name ("connectTimeout",
    // "receiveTimeout", "badResponse", "cancelled", "connectionError", "badCertificate", "other");
    // a status of 0 means none.
    Q_INVOKABLE static ZvError network(const QString &kind, const QString &message = {}, int status = 0);
    Q_INVOKABLE static ZvError api(const QString &message, int status = 0);
    Q_INVOKABLE static ZvError text(const QString &textForm);
};
