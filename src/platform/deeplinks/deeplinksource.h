#pragma once

#include <QMetaMethod>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

// Where `zelvane:` links (and site links) reach the app: the one that started the program, and the
// ones later starts hand over while it runs. The host fills it; the app root reads it.
class DeepLinkSource : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *registryKey = "deep_links";

    using QObject::QObject;

    void setInitialLink(std::optional<QString> link) { m_initial = std::move(link); }
    // The link the program was started with, if any.
    std::optional<QString> initialLink() const { return m_initial; }
    // A link that arrived while the app runs. One that comes before the app listens (a second start
    // during the first one's boot) waits for it; the oldest go past `pendingLimit`.
    void deliver(const QString &link)
    {
        if (isSignalConnected(QMetaMethod::fromSignal(&DeepLinkSource::linkReceived))) {
            Q_EMIT linkReceived(link);
            return;
        }
        m_pending << link;
        while (m_pending.size() > pendingLimit)
            m_pending.removeFirst();
    }
    // The links that came before anyone listened, oldest first; they are handed over once.
    QStringList takePending() { return std::exchange(m_pending, {}); }

    static constexpr int pendingLimit = 8;

Q_SIGNALS:
    void linkReceived(const QString &link);

private:
    std::optional<QString> m_initial;
    QStringList m_pending;
};
