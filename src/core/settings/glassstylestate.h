#pragma once

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>

// How frosted the glass surfaces look, 0 to 1.
class GlassStyleState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(double intensity READ intensity WRITE setIntensityNow NOTIFY changed)

public:
    static constexpr const char *key = "zv_glass_intensity";
    static constexpr double initialIntensity = 0.35;
    static constexpr double defaultIntensity = 0.4;

    explicit GlassStyleState(QObject *parent = nullptr);
    static GlassStyleState *create(QQmlEngine *engine, QJSEngine *);

    double intensity() const { return m_intensity; }

    QCoro::Task<> load();
    QCoro::Task<> setIntensity(double value);
    void setIntensityNow(double value) { setIntensity(value); }

Q_SIGNALS:
    void changed();

private:
    double m_intensity = initialIntensity;
};

// QML's GlassStyleState is the root's instance. Qt 6.4 default-constructs a singleton whose class has a default
// constructor, ignoring its create(); registering through this wrapper makes QML call create().
struct GlassStyleStateForeign
{
    Q_GADGET
    QML_FOREIGN(GlassStyleState)
    QML_NAMED_ELEMENT(GlassStyleState)
    QML_SINGLETON

public:
    static GlassStyleState *create(QQmlEngine *engine, QJSEngine *js) { return GlassStyleState::create(engine, js); }
};
