#pragma once

#include <QHash>
#include <QString>
#include <functional>
#include <optional>

// Endpoints that answer by their `action` query value (/api/mobile.php and its kin): one handler per
// action, a later one for the same action replacing the earlier.
template<typename Reply, typename Request>
class ActionRoutes
{
public:
    using Handler = std::function<Reply(const Request &)>;

    void on(const QString &action, Handler handler) { m_handlers[action] = std::move(handler); }
    void clear() { m_handlers.clear(); }

    // The handler's reply, or none for an action nobody answers.
    std::optional<Reply> dispatch(const QString &action, const Request &request) const
    {
        const auto it = m_handlers.constFind(action);
        if (it == m_handlers.cend() || !*it)
            return std::nullopt;
        return (*it)(request);
    }

private:
    QHash<QString, Handler> m_handlers;
};
