#pragma once

#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QString>

// The sample directory: categories and channels from data/catalog.json, with viewer counts drawn
// from a seed so a run with --seed shows the same numbers every time.
struct Category
{
    QString slug;
    QString name; // as the site spells it, in either language
    QString nameEn;
    QString nameFa;
};

struct Channel
{
    QString username;
    QString displayName;
    QString title;
    QString categorySlug;
    QString platform; // "zelo" for our own channels
    QString externalUrl; // watch address on another platform
    qint64 userId = 0;
    qint64 streamId = 0;
    bool live = true;
    QJsonValue verified; // kept as written: the service sends both true and 1
    QJsonValue siteVerifiedStreamer;
    QJsonValue partner;
    QString partnerStatus;
    qint64 baseViewers = 0;
    int hue = 0;
    int poolOffset = 0; // where this channel starts in the looped segment pool

    bool isZelvane() const { return platform == QLatin1String("zelo"); }
    bool isPartner() const;
    bool isVerified() const;
};

// A viewer account that streams nothing: found by the user search only.
struct SampleUser
{
    qint64 id = 0;
    QString username;
    QString displayName;
    bool verified = false;
};

class Catalog
{
public:
    // seeded: counts stay fixed; otherwise they drift a little from minute to minute.
    bool load(const QString &path, quint64 seed, bool seeded, QString *error);

    // Fills the directory up to `total` channels (and a crowd of viewers for the user search) with
    // made-up ones in both languages, the same for the same seed; the biggest categories get the
    // most. Channels of the file come first and stay as written.
    void addSampleChannels(int total, quint64 seed);

    // The user search: streamers and viewers whose user name, display name or (for channels)
    // stream title holds the query, in lower case and with Persian digits read as Latin; at most
    // `limit`, channels first.
    struct Hit
    {
        const Channel *channel = nullptr;
        const SampleUser *user = nullptr;
    };
    QList<Hit> search(const QString &query, int limit) const;
    static QString fold(const QString &text);

    const QList<Category> &categories() const { return m_categories; }
    const QList<Channel> &channels() const { return m_channels; }
    const Channel *find(const QString &username) const; // trimmed, any letter case
    const Category *category(const QString &slug) const;
    // The mod tools change what a channel's stream says it is.
    bool setStreamTitle(qint64 userId, const QString &title);
    bool setStreamCategory(qint64 userId, const QString &slug);
    // Counts every change to the channels after loading: what was made of them before is stale.
    quint64 revision() const { return m_revision; }

    // Live channels of a platform ("all" or empty for every platform), optionally of one category,
    // most watched first.
    QList<const Channel *> live(const QString &platform, const QString &category,
                                const QDateTime &now) const;
    qint64 viewers(const Channel &channel, const QDateTime &now) const;
    // The viewer counts stay the same for every `now` of one period (a minute; always, when seeded).
    qint64 viewersPeriod(const QDateTime &now) const { return m_seeded ? 0 : now.toSecsSinceEpoch() / 60; }
    bool inCategory(const Channel &channel, const QString &category) const;

private:
    QList<Category> m_categories;
    QList<Channel> m_channels;
    QList<SampleUser> m_users;
    bool m_seeded = false;
    quint64 m_revision = 0;
};
