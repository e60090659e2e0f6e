#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariantMap>
#include <optional>

// The choice a viewer makes before cutting a clip from the live: a title, a length of 15 to 60 s
// and how far back from the live edge it ends (0 to 180 s), both in steps of 5 s.
class ClipComposerModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The stream's title the default clip title is made from.
    Q_PROPERTY(QString streamTitle READ streamTitle WRITE setStreamTitle NOTIFY changed)
    Q_PROPERTY(QString defaultTitle READ defaultTitle NOTIFY changed)
    Q_PROPERTY(double duration READ duration WRITE setDuration NOTIFY changed)
    Q_PROPERTY(double offset READ offset WRITE setOffset NOTIFY changed)
    Q_PROPERTY(QString durationText READ durationText NOTIFY changed)
    Q_PROPERTY(QString positionText READ positionText NOTIFY changed)

public:
    static constexpr int minDuration = 15;
    static constexpr int maxDuration = 60;
    static constexpr int maxOffset = 180;
    static constexpr int step = 5;
    static constexpr int titleLimit = 100;

    struct Result
    {
        int duration = 45;
        int endOffset = 0;
        QString title;
    };

    using QObject::QObject;

    QString streamTitle() const { return m_streamTitle; }
    void setStreamTitle(const QString &title);
    // The stream's title and " clip", or "Live clip" for a blank one.
    static QString defaultTitleFor(const QString &streamTitle);
    QString defaultTitle() const { return defaultTitleFor(m_streamTitle); }
    double duration() const { return m_duration; }
    void setDuration(double seconds);
    double offset() const { return m_offset; }
    void setOffset(double seconds);
    // "45s"
    QString durationText() const;
    // "20s ago", or "Live edge" at the edge.
    QString positionText() const;

    // -5s: further back; +5s: nearer the edge.
    Q_INVOKABLE void back5() { setOffset(m_offset + step); }
    Q_INVOKABLE void forward5() { setOffset(m_offset - step); }
    // What the submit button sends, `typedTitle` as the field holds it.
    Result result(const QString &typedTitle) const;
    // The same for QML: duration, endOffset, title.
    Q_INVOKABLE QVariantMap resultFor(const QString &typedTitle) const;

Q_SIGNALS:
    void changed();

private:
    QString m_streamTitle;
    double m_duration = 45;
    double m_offset = 0;
};
