#pragma once

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>

// The app's language, English or Persian, and with it the direction of every screen.
class LocaleState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString locale READ locale NOTIFY changed)
    Q_PROPERTY(bool isPersian READ isPersian WRITE setPersianNow NOTIFY changed)
    Q_PROPERTY(Qt::LayoutDirection textDirection READ textDirection NOTIFY changed)

public:
    static constexpr const char *key = "zv_locale";

    explicit LocaleState(QObject *parent = nullptr);
    static LocaleState *create(QQmlEngine *engine, QJSEngine *);

    QString locale() const { return m_persian ? QStringLiteral("fa") : QStringLiteral("en"); }
    bool isPersian() const { return m_persian; }
    Qt::LayoutDirection textDirection() const { return m_persian ? Qt::RightToLeft : Qt::LeftToRight; }

    QCoro::Task<> load();
    QCoro::Task<> setPersian(bool persian);
    void setPersianNow(bool persian) { setPersian(persian); }

Q_SIGNALS:
    void changed();

private:
    bool m_persian = false;
};

// QML's LocaleState is the root's instance. Qt 6.4 default-constructs a singleton whose class has a default
// constructor, ignoring its create(); registering through this wrapper makes QML call create().
struct LocaleStateForeign
{
    Q_GADGET
    QML_FOREIGN(LocaleState)
    QML_NAMED_ELEMENT(LocaleState)
    QML_SINGLETON

public:
    static LocaleState *create(QQmlEngine *engine, QJSEngine *js) { return LocaleState::create(engine, js); }
};
