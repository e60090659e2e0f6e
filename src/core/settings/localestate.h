/*
 * One flag is the whole state: `locale` and `textDirection` are worked out from it on each read,
 * so they cannot disagree, and one signal refreshes all three properties. QML can write only
 * `isPersian`.
 */
#pragma once

#include "core/async/zvstart.h"
#include "core/registry/providers.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>

// The app's language, English or Persian, and with it the direction of every screen.
class LocaleState : public QObject, public ProvidedSingleton<LocaleState>
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString locale READ locale NOTIFY changed)
    Q_PROPERTY(bool isPersian READ isPersian WRITE setPersianNow NOTIFY changed)
    Q_PROPERTY(Qt::LayoutDirection textDirection READ textDirection NOTIFY changed)

public:
    explicit LocaleState(QObject *parent);

    // `setPersian` stores this same text and `load` compares against "fa", so the codes must match
    // on both sides.
    QString locale() const { return m_persian ? QStringLiteral("fa") : QStringLiteral("en"); }
    bool isPersian() const { return m_persian; }
    Qt::LayoutDirection textDirection() const { return m_persian ? Qt::RightToLeft : Qt::LeftToRight; }

    QCoro::Task<> load();
    QCoro::Task<> setPersian(bool persian);
    void setPersianNow(bool persian) { zvStart(setPersian(persian), lcStorage(), "keeping the language"); }

Q_SIGNALS:
    void changed();

private:
    bool m_persian = false;
};
