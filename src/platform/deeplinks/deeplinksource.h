#pragma once

#include <QObject>
#include <QString>
#include <optional>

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
    // A link that arrived while the app runs.
    void deliver(const QString &link) { Q_EMIT linkReceived(link); }

Q_SIGNALS:
    void linkReceived(const QString &link);

private:
    std::optional<QString> m_initial;
};
