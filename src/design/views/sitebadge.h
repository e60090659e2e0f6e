#pragma once

#include <QColor>
#include <QList>
#include <QMetaType>
#include <QQmlEngine>
#include <QString>

// One badge the site gives a chat author, read from the packed text a chat message carries.
class SiteBadge
{
    Q_GADGET
    QML_VALUE_TYPE(siteBadge)
    Q_PROPERTY(QString kind READ kind CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QColor color READ color CONSTANT)
    Q_PROPERTY(bool hasColor READ hasColor CONSTANT)
    Q_PROPERTY(QString imageUrl READ imageUrl CONSTANT)

public:
    SiteBadge() = default;
    SiteBadge(QString kind, QString name, QColor color = {}, QString imageUrl = {});

    // Kinds with a look of their own; any other kind is drawn from its colour.
    static constexpr const char *partnerKind = "partner";
    static constexpr const char *streamerKind = "streamer";
    static constexpr const char *verifiedStreamerKind = "verified-streamer";
    static constexpr const char *affiliateKind = "affiliate";

    const QString &kind() const { return m_kind; }
    const QString &name() const { return m_name; }
    // Invalid when the entry gave none.
    QColor color() const { return m_color; }
    bool hasColor() const { return m_color.isValid(); }
    // Empty when the entry has no picture; a site path already carries the site address.
    const QString &imageUrl() const { return m_imageUrl; }

    // Entries are separated by ";;", fields by "|": picture ("img:" + path or address), colour
    // ("#RRGGBB" or "#AARRGGBB"), label and, optionally, kind. A partner badge hides the streamer ones.
    static QList<SiteBadge> parseCsv(const QString &text);
    static bool anyPartner(const QList<SiteBadge> &badges);

    bool operator==(const SiteBadge &other) const;

private:
    QString m_kind;
    QString m_name;
    QColor m_color;
    QString m_imageUrl;
};

Q_DECLARE_METATYPE(SiteBadge)
