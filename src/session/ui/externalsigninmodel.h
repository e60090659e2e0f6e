#pragma once

#include "core/values/zvuser.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

// The external sign-in page's logic. The browser asks about every main-frame navigation; the site's
// finish page is never loaded: its token is claimed (once, however often the page is caught while a
// claim runs) and the user goes into the session. Nothing else from the web pages reaches the app.
class ExternalSignInModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString mode READ mode WRITE setMode NOTIFY modeChanged)
    Q_PROPERTY(QUrl startUrl READ startUrl NOTIFY modeChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool claiming READ claiming NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    // Where the page is, as an address bar shows it (EmbeddedPage::shownPlace): a page from elsewhere
    // cannot pass for the sign-in step.
    Q_PROPERTY(QString place READ place NOTIFY changed)

public:
    struct Dependencies
    {
        // The site whose finish page ends the flow; AppConfig's by default.
        QUrl site;
        // Claims the token and puts the user into the session; by default a new AuthService on the
        // shared client, then the app's AuthState. It outlives the page: a claim that finishes after
        // the page closed still signs the user in.
        std::function<QCoro::Task<>(QString token)> claim;
    };
    static Dependencies defaultDependencies();

    explicit ExternalSignInModel(QObject *parent = nullptr);
    explicit ExternalSignInModel(Dependencies dependencies, QObject *parent = nullptr);

    QString mode() const { return m_mode; }
    void setMode(const QString &mode);
    QUrl startUrl() const;
    bool loading() const { return m_loading; }
    bool claiming() const { return m_claiming; }
    QString error() const { return m_error.value_or(QString()); }
    QString place() const { return m_place; }

    // The browser's question for a navigation of the page (`mainFrame`) or of a frame in it: true to
    // let it load (ExternalSignIn::navigation).
    Q_INVOKABLE bool allowNavigation(const QUrl &url, bool mainFrame = true);
    // The page's address changed.
    Q_INVOKABLE void pageAt(const QUrl &url);
    Q_INVOKABLE void pageStarted();
    Q_INVOKABLE void pageFinished();

    QCoro::Task<> claim(QString token);

Q_SIGNALS:
    void changed();
    void modeChanged();
    // Signed in: the page closes with true.
    void signedIn();

private:
    Dependencies m_deps;
    QString m_mode = QStringLiteral("login");
    bool m_loading = true;
    bool m_claiming = false;
    std::optional<QString> m_error;
    QString m_place;
};
