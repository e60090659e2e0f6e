#include "navigator.h"

#include <QLoggingCategory>
#include <QMetaEnum>

Q_LOGGING_CATEGORY(lcNav, "zelvane.nav", QtWarningMsg)

namespace {
QByteArray routeName(int route)
{
    const char *key = QMetaEnum::fromType<Routes::Route>().valueToKey(route);
    return key ? QByteArray(key) : QByteArray::number(route);
}
} // namespace

Navigator::Navigator(QObject *parent)
    : QObject(parent)
{
}

void Navigator::registerPage(Routes::Route route, const QUrl &page)
{
    m_pages.insert(route, page);
}

void Navigator::onOpening(Routes::Route route, std::function<void(const QVariantMap &)> hook)
{
    m_openingHooks.insert(route, std::move(hook));
}

bool Navigator::open(int route, const QVariantMap &arguments)
{
    // The shell's tabs and the menu aren't pages: they live in the app view itself.
    switch (route) {
    case Routes::Tab:
        popToShell();
        Q_EMIT tabRequested(arguments.value(QStringLiteral("index")).toInt());
        return true;
    case Routes::Menu:
        openMenu(arguments.value(QStringLiteral("section")).toInt());
        return true;
    default:
        break;
    }
    const QUrl page = m_pages.value(route);
    if (page.isEmpty()) {
        qCWarning(lcNav) << "no page for route" << routeName(route).constData();
        return false;
    }
    qCDebug(lcNav) << "open" << routeName(route).constData();
    if (const auto hook = m_openingHooks.value(route))
        hook(arguments);
    Q_EMIT pushRequested(page, arguments);
    return true;
}

bool Navigator::back()
{
    if (m_depth == 0)
        return false;
    Q_EMIT backRequested();
    return true;
}

void Navigator::popToShell()
{
    if (m_depth > 0)
        Q_EMIT popToShellRequested();
}

void Navigator::openMenu(int section)
{
    Q_EMIT menuOpenRequested(section);
}

void Navigator::closeMenu()
{
    Q_EMIT menuCloseRequested();
}

void Navigator::setDepth(int depth)
{
    depth = qMax(0, depth);
    if (depth == m_depth)
        return;
    m_depth = depth;
    Q_EMIT depthChanged();
}
