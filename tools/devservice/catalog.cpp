/*
 * Builds a directory of categories and channels from a JSON file, can pad it with made-up channels
 * and viewers, and answers lookups, live lists and searches from memory. Call load first, since
 * addSampleChannels draws on its categories and appends to its channels. Random numbers come from
 * generators seeded by the caller, so the order of the draws is part of the result. find, live and
 * search hand out pointers into the stored lists; loading or adding channels can move those, so
 * don't keep them across either. Title and category edits happen in place and raise the revision.
 */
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

// Reads a loosely typed JSON value: true and the number 1 count as set. A missing value, 2 or the
// string "1" does not.
bool flag(const QJsonValue &v)
{
    return v.toBool() || (v.isDouble() && v.toDouble() == 1.0);
}

// Stable per name, independent of the seed, so a channel keeps its colour across runs.
quint32 nameHash(const QString &name)
{
    // A fixed digest is used because Qt's own qHash can be salted differently in each process.
    const QByteArray h = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Md5);
    // The first four digest bytes, highest first. char may be signed, so without the quint8 casts
    // a byte such as 0xF0 would set all the bits above it.
    return quint32(quint8(h[0])) << 24 | quint32(quint8(h[1])) << 16 | quint32(quint8(h[2])) << 8
        | quint32(quint8(h[3]));
}

} // namespace

namespace {

// Pieces of made-up names and titles; every generated channel draws one of each.
const char *const latinFirst[] = {"ali", "sara", "reza", "mina", "omid", "niloo", "kaveh", "shirin", "babak", "yas",
                                  "arash", "neda", "farid", "taraneh", "pouya", "leila", "sina", "roya", "hamed", "ava"};
const char *const latinTail[] = {"plays", "live", "gg", "tv", "_fa", "official", "stream", "x", "pro", "zone"};
// Runs parallel to latinFirst: one index picks the same name in both scripts, so keep the two
// arrays equal in length and order.
const char16_t *const persianFirst[] = {u"علی", u"سارا", u"رضا", u"مینا", u"امید", u"نیلوفر", u"کاوه", u"شیرین", u"بابک", u"یاس",
                                        u"آرش", u"ندا", u"فرید", u"ترانه", u"پویا", u"لیلا", u"سینا", u"رویا", u"حامد", u"آوا"};
const char16_t *const persianLast[] = {u"احمدی", u"کریمی", u"رضایی", u"حسینی", u"موسوی", u"نوری", u"صادقی", u"جعفری",
                                       u"تهرانی", u"شیرازی"};
const char *const englishTitles[] = {"Chill %1 session, come hang out", "Ranked %1 grind until sunrise", "%1 with viewers: day %2",
                                     "First time trying %1!", "Late night %1 and questions", "%1 tournament practice, round %2"};
// Needs as many entries as englishTitles, since an index drawn from that array's size is used for
// either.
const char16_t *const persianTitles[] = {u"استریم آروم %1، بیاید گپ بزنیم", u"رنک‌آپ %1 تا صبح", u"%1 با بیننده‌ها: روز %2",
                                         u"اولین بار %1!", u"%1 آخر شب و پرسش و پاسخ", u"تمرین مسابقه‌ی %1، دور %2"};

template<typename T, std::size_t N>
constexpr std::size_t count(T (&)[N]) { return N; }

// Shifts each decimal digit to the block at U+06F0, so 207 becomes U+06F2 U+06F0 U+06F7. n must
// not be negative, as the minus sign would be shifted too.
QString persianDigits(qint64 n)
{
    QString out = QString::number(n);
    for (QChar &c : out)
        c = QChar(u'\u06F0' + (c.unicode() - u'0'));
    return out;
}

// A title template with the category for %1 and, where it has one, the day for %2.
QString fill(QString pattern, const QString &category, const QString &day)
{
    // "%1 with viewers: day %2" with Chess and 12 gives "Chess with viewers: day 12"; a pattern
    // without %2 just drops the day.
    return pattern.replace(QLatin1String("%1"), category).replace(QLatin1String("%2"), day);
}

} // namespace

// Either source is enough: the partner field, or a status spelled exactly "approved".
bool Channel::isPartner() const
{
    return flag(partner) || partnerStatus == QLatin1String("approved");
}

bool Channel::isVerified() const
{
    return flag(verified) || flag(siteVerifiedStreamer);
}

// On failure returns false with a message in *error, which must not be null. A file that can't be
// opened or parsed leaves the previous contents alone, because the lists are cleared after both
// checks; one without channels has already replaced them.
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

    // Draws are taken in file order: a spread for each channel, then a stream id offset just for
    // live ones with a user id. Adding a channel or changing its live state can therefore shift
    // the figures of those after it, even with the same seed.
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
        // A missing field counts as live.
        c.live = o.value(QLatin1String("live")).toBool(true);
        c.verified = o.value(QLatin1String("verified"));
        c.siteVerifiedStreamer = o.value(QLatin1String("site_verified_streamer"));
        c.partner = o.value(QLatin1String("partner"));
        c.partnerStatus = o.value(QLatin1String("partner_status")).toString();
        const quint32 h = nameHash(c.username);
        c.hue = int(h % 360);
        // Dropping nine bits leaves at most 8388607, so the offset fits an int and is never
        // negative.
        c.poolOffset = int(h >> 9);
        // A long tail of small channels and a few big ones; partners draw more.
        const double spread = 2.3 + random.generateDouble() * 5.2 + (c.isPartner() ? 1.2 : 0.0);
        // The exponential skews an even spread: 2.3 gives 9 viewers and just under 7.5 about 1800.
        // A partner's extra 1.2 multiplies the count by about 3.3.
        c.baseViewers = c.live ? qint64(qExp(spread)) : 0;
        // Ids lie 7 apart per user and the offset is at most 4, so two users don't share one: user
        // 10 gets 48070 to 48074, user 11 starts at 48077. 0 means no stream.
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

// A channel whose slug names no known category matches nothing.
bool Catalog::inCategory(const Channel &channel, const QString &wanted) const
{
    const Category *c = category(channel.categorySlug);
    if (!c)
        return false;
    // The app asks with whatever name it showed: the site's, either translation, or the slug.
    for (const QString &name : {c->name, c->nameEn, c->nameFa, c->slug}) {
        // Skipping empty names keeps a category without a translation from matching an empty
        // request.
        if (!name.isEmpty() && name.compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

qint64 Catalog::viewers(const Channel &channel, const QDateTime &now) const
{
    if (!channel.live || m_seeded)
        return channel.baseViewers;
    const double minute = double(viewersPeriod(now));
    // A slow wave of 8 percent either way: a base of 100 moves between 92 and 108 over about 19
    // minutes. The hue shifts the phase from channel to channel, and a live channel shows at least
    // 1.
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
    // Both counts use the same now, which keeps the comparison consistent during the sort; equal
    // counts stay in directory order.
    std::stable_sort(out.begin(), out.end(), [&](const Channel *a, const Channel *b) {
        return viewers(*a, now) > viewers(*b, now);
    });
    return out;
}

void Catalog::addSampleChannels(int total, quint64 seed)
{
    // The XOR starts this generator elsewhere than the one in load, which takes the plain seed.
    QRandomGenerator random(seed ^ 0x5a17e11aULL);
    // The first three categories are the busy ones.
    QList<int> weighted;
    for (int i = 0; i < m_categories.size(); ++i) {
        // Six entries against one: ten categories make a list of 18 + 7 = 25, so each of the first
        // three is drawn 6 times in 25.
        for (int w = 0; w < (i < 3 ? 6 : 1); ++w)
            weighted.append(i);
    }
    if (weighted.isEmpty())
        return;
    qint64 nextId = 5001;
    // total includes the channels already there, so none are added once they reach it. n counts
    // attempts, not channels.
    for (int n = 0; m_channels.size() < total; ++n) {
        Channel c;
        const int first = n % int(count(latinFirst));
        // The tail moves on after each round of the 20 first names: n = 0 gives aliplays, n = 20
        // alilive. After all 200 pairs a number follows, so n = 200 gives aliplays1.
        const int tail = (n / int(count(latinFirst))) % int(count(latinTail));
        c.username = QString::fromLatin1(latinFirst[first]) + QString::fromLatin1(latinTail[tail]);
        if (n >= int(count(latinFirst) * count(latinTail)))
            c.username += QString::number(n / int(count(latinFirst) * count(latinTail)));
        // A taken name is skipped before any random draw, and the next n brings another one.
        if (find(c.username))
            continue;
        // Two in three are Persian.
        const bool persian = n % 3 != 2;
        const Category &cat = m_categories.at(weighted.at(int(random.bounded(qsizetype(weighted.size())))));
        const int pick = int(random.bounded(int(count(englishTitles))));
        const qint64 day = 1 + random.bounded(300);
        if (persian) {
            c.displayName = QString::fromUtf16(persianFirst[first]) + QLatin1Char(' ')
                + QString::fromUtf16(persianLast[int(random.bounded(int(count(persianLast))))]);
            c.title = fill(QString::fromUtf16(persianTitles[pick]), cat.nameFa, persianDigits(day));
        } else {
            QString name = QString::fromLatin1(latinFirst[first]);
            name[0] = name[0].toUpper();
            c.displayName = name + QStringLiteral(" | ") + QString::fromLatin1(latinTail[tail]).remove(QLatin1Char('_'));
            c.title = fill(QString::fromLatin1(englishTitles[pick]), cat.nameEn, QString::number(day));
        }
        c.categorySlug = cat.slug;
        c.platform = QStringLiteral("zelo");
        c.userId = nextId++;
        c.live = random.bounded(5) != 0;
        c.verified = QJsonValue(random.bounded(6) == 0);
        c.partner = QJsonValue(random.bounded(12) == 0);
        const quint32 h = nameHash(c.username);
        c.hue = int(h % 360);
        c.poolOffset = int(h >> 9);
        const double spread = 1.5 + random.generateDouble() * 4.5 + (c.isPartner() ? 1.2 : 0.0);
        c.baseViewers = c.live ? qint64(qExp(spread)) : 0;
        c.streamId = c.live ? 48000 + c.userId * 7 + random.bounded(5) : 0;
        m_channels.append(c);
    }
    // Viewers: about one for every two channels.
    m_users.clear();
    // Everything about a viewer follows from n alone, so the crowd is the same for every seed.
    const int viewers = std::max(40, total / 2);
    for (int n = 0; n < viewers; ++n) {
        SampleUser u;
        u.id = 9001 + n;
        // 7 shares no factor with 20, so the steps 0, 7, 14, 1 and so on visit every first name
        // before repeating.
        const int first = (n * 7) % int(count(latinFirst));
        const int last = n % int(count(persianLast));
        u.username = QString::fromLatin1(latinFirst[first]) + QStringLiteral("_viewer") + QString::number(n + 1);
        // Even n gets a Persian name, odd n a Latin one with a number: n = 1 picks shirin, giving
        // shirin_viewer2 and "Shirin 1991".
        u.displayName = n % 2 == 0
            ? QString::fromUtf16(persianFirst[first]) + QLatin1Char(' ') + QString::fromUtf16(persianLast[last])
            : QString::fromLatin1(latinFirst[first]).toUpper().left(1) + QString::fromLatin1(latinFirst[first]).mid(1)
                + QStringLiteral(" ") + QString::number(1990 + n % 30);
        u.verified = n % 17 == 0;
        m_users.append(u);
    }
}

// Maps the digits at U+06F0 and the Arabic ones at U+0660 to 0 to 9. Query and text must both pass
// through here, or "12" would miss a title holding U+06F1 U+06F2.
QString Catalog::fold(const QString &text)
{
    QString folded = text.toLower();
    for (QChar &c : folded) {
        const char16_t u = c.unicode();
        if (u >= 0x06F0 && u <= 0x06F9)
            c = QChar(u'0' + (u - 0x06F0));
        else if (u >= 0x0660 && u <= 0x0669)
            c = QChar(u'0' + (u - 0x0660));
    }
    return folded;
}

QList<Catalog::Hit> Catalog::search(const QString &query, int limit) const
{
    const QString q = fold(query.trimmed());
    QList<Hit> hits;
    // Every string contains the empty one, so a blank query would otherwise match everybody.
    if (q.isEmpty())
        return hits;
    for (const Channel &c : m_channels) {
        if (hits.size() >= limit)
            return hits;
        if (c.userId > 0 && c.isZelvane()
            && (fold(c.username).contains(q) || fold(c.displayName).contains(q) || fold(c.title).contains(q)))
            hits.append({&c, nullptr});
    }
    for (const SampleUser &u : m_users) {
        // Channels fill the limit first; viewers get the places left.
        if (hits.size() >= limit)
            break;
        if (fold(u.username).contains(q) || fold(u.displayName).contains(q))
            hits.append({nullptr, &u});
    }
    return hits;
}

// Changes the first channel with this id, or returns false when there is none. The revision rises
// even if the title is the same as before.
bool Catalog::setStreamTitle(qint64 userId, const QString &title)
{
    for (Channel &c : m_channels) {
        if (c.userId == userId) {
            c.title = title;
            ++m_revision;
            return true;
        }
    }
    return false;
}

// The slug is stored as given; inCategory finds the channel only when category knows that slug.
bool Catalog::setStreamCategory(qint64 userId, const QString &slug)
{
    for (Channel &c : m_channels) {
        if (c.userId == userId) {
            c.categorySlug = slug;
            ++m_revision;
            return true;
        }
    }
    return false;
}
