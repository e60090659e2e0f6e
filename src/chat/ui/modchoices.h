#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

#include "chatmoderator.h"
#include "modtoolsmodel.h"

// The fixed choices of the moderation controls, for QML: the time-outs and their labels (1m … 1h)
// and the followers-only entries.
class ModChoices : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QVariantList timeouts READ timeouts CONSTANT)
    Q_PROPERTY(QVariantList followOnly READ followOnly CONSTANT)

public:
    using QObject::QObject;

    static QVariantList timeouts()
    {
        QVariantList out;
        for (const int minutes : ChatModerator::timeoutChoices())
            out << QVariantMap{{QStringLiteral("minutes"), minutes}, {QStringLiteral("label"), ChatModerator::minutesLabel(minutes)}};
        return out;
    }
    static QVariantList followOnly() { return ModToolsModel::followOnlyChoices(); }
};
