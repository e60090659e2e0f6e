#include "catalog.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QtMath>

#include <algorithm>

namespace {

bool flag(const QJsonValue &v)
{
    return v.toBool() || (v.isDouble() && v.toDouble() == 1.0);
}

// Stable per name, independent of the seed, so a channel keeps its colour across runs.
quint32 nameHash(const QString &name)
{
    const QByteArray h = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Md5);
    return quint32(quint8(h[0])) << 24 | quint32(quint8(h[1])) << 16 | quint32(quint8(h[2])) << 8
        | quint32(quint8(h[3]));
}

} // namespace

bool Channel::isPartner() const
{
    return flag(partner) || partnerStatus == QLatin1String("approved");
}

bool Channel::isVerified() const
{
    return flag(verified) || flag(siteVerifiedStreamer);
}

bool Catalog::load(const QString &path, quint64 seed, bool seeded, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot open %1").arg(path);
        return false;
    }
    QJsonParseError parseError;
    const QJsonObject root = QJsonDocument::fromJson(file.readAll(), &parseError).object();
    if (parseError.error != QJsonParseError::NoError) {
        *error = QStringLiteral("%1: %2").arg(path, parseError.errorString());
        return false;
    }
    m_seeded = seeded;
    m_categories.clear();
    m_channels.clear();
    for (const QJsonValue &v : root.value(QLatin1String("categories")).toArray()) {
        const QJsonObject o = v.toObject();
        m_categories.append({o.value(QLatin1String("slug")).toString(),
                             o.value(QLatin1String("name")).toString(),
                             o.value(QLatin1String("name_en")).toString(),
                             o.value(QLatin1String("name_fa")).toString()});
    }

    QRandomGenerator random(seed);
    for (const QJsonValue &v : root.value(QLatin1String("channels")).toArray()) {
        const QJsonObject o = v.toObject();
        Channel c;
        c.username = o.value(QLatin1String("username")).toString();
        c.displayName = o.value(QLatin1String("display_name")).toString();
        c.title = o.value(QLatin1String("title")).toString();
        c.categorySlug = o.value(QLatin1String("category")).toString();
        c.platform = o.value(QLatin1String("platform")).toString(QStringLiteral("zelo"));
        c.externalUrl = o.value(QLatin1String("url")).toString();
        c.userId = o.value(QLatin1String("user_id")).toInteger();
        c.live = o.value(QLatin1String("live")).toBool(true);
        c.verified = o.value(QLatin1String("verified"));
        c.siteVerifiedStreamer = o.value(QLatin1String("site_verified_streamer"));
        c.partner = o.value(QLatin1String("partner"));
        c.partnerStatus = o.value(QLatin1String("partner_status")).toString();
        const quint32 h = nameHash(c.username);
        c.hue = int(h % 360);
        c.poolOffset = int(h >> 9);
        // A long tail of small channels and a few big ones; partners draw more.
        const double spread = 2.3 + random.generateDouble() * 5.2 + (c.isPartner() ? 1.2 : 0.0);
        c.baseViewers = c.live ? qint64(qExp(spread)) : 0;
        c.streamId = c.live && c.userId > 0 ? 48000 + c.userId * 7 + random.bounded(5) : 0;
        m_channels.append(c);
    }
    if (m_channels.isEmpty()) {
        *error = QStringLiteral("%1 holds no channels").arg(path);
        return false;
    }
    return true;
}

const Channel *Catalog::find(const QString &username) const
{
    const QString key = username.trimmed();
    for (const Channel &c : m_channels) {
        if (c.username.compare(key, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

const Category *Catalog::category(const QString &slug) const
{
    for (const Category &c : m_categories) {
        if (c.slug == slug)
            return &c;
    }
    return nullptr;
}

bool Catalog::inCategory(const Channel &channel, const QString &wanted) const
{
    const Category *c = category(channel.categorySlug);
    if (!c)
        return false;
    // The app asks with whatever name it showed: the site's, either translation, or the slug.
    for (const QString &name : {c->name, c->nameEn, c->nameFa, c->slug}) {
        if (!name.isEmpty() && name.compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

qint64 Catalog::viewers(const Channel &channel, const QDateTime &now) const
{
    if (!channel.live || m_seeded)
        return channel.baseViewers;
    const double minute = double(now.toSecsSinceEpoch() / 60);
    return qMax<qint64>(1, qRound64(channel.baseViewers * (1.0 + 0.08 * qSin(minute / 3.0 + channel.hue))));
}

QList<const Channel *> Catalog::live(const QString &platform, const QString &category,
                                     const QDateTime &now) const
{
    const bool anyPlatform = platform.isEmpty() || platform.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0;
    QList<const Channel *> out;
    for (const Channel &c : m_channels) {
        if (!c.live)
            continue;
        if (!anyPlatform && c.platform.compare(platform, Qt::CaseInsensitive) != 0)
            continue;
        if (!category.isEmpty() && !inCategory(c, category))
            continue;
        out.append(&c);
    }
    std::stable_sort(out.begin(), out.end(), [&](const Channel *a, const Channel *b) {
        return viewers(*a, now) > viewers(*b, now);
    });
    return out;
}
