#pragma once

#include <QNetworkCookieJar>
#include <QString>
#include <memory>

// The cookie jar on disk. It keeps session cookies across runs and honours expiry dates: a cookie
// that has expired is no longer sent, and one the service sends already expired deletes the cookie of
// that name. It holds and hands out cookies of the service's own host only, so no other host ever
// receives the session.
class PersistentCookieJar : public QNetworkCookieJar
{
    Q_OBJECT
public:
    // Opens the jar stored in `directory` (created when missing). A damaged file is ignored and left
    // as it is until the jar next changes. With a `key` (SealedFile), the file is sealed with it: a
    // clear file (an older version's) is read and sealed at once; a sealed one that this key does not
    // open counts as damaged.
    explicit PersistentCookieJar(QString directory, QObject *parent = nullptr, QByteArray key = {});
    // Opens a jar only to read it (an older one being migrated): nothing in `directory` is created,
    // changed or given other permissions, and changes to this jar are never stored.
    static std::unique_ptr<PersistentCookieJar> openReadOnly(const QString &directory);

    QString directory() const { return m_directory; }
    bool loadedFromDamagedFile() const { return m_damaged; }

    QList<QNetworkCookie> cookiesForUrl(const QUrl &url) const override;
    bool setCookiesFromUrl(const QList<QNetworkCookie> &cookies, const QUrl &url) override;
    bool insertCookie(const QNetworkCookie &cookie) override;
    bool deleteCookie(const QNetworkCookie &cookie) override;

    QList<QNetworkCookie> cookiesForSite() const;
    bool saveForSite(const QList<QNetworkCookie> &cookies);
    // Removes every cookie and the stored file's content. Returns false when the file can't be written.
    bool deleteAll();

    static QString fileName() { return QStringLiteral("cookies.json"); }
    // True when `directory` holds a jar file (used to find older jars).
    static bool existsIn(const QString &directory);

protected:
    bool validateCookie(const QNetworkCookie &cookie, const QUrl &url) const override;

private:
    void load();
    bool persist();

    struct ReadOnly
    { };
    PersistentCookieJar(QString directory, ReadOnly);

    QString m_directory;
    QByteArray m_key;
    bool m_damaged = false;
    bool m_readOnly = false;
};
