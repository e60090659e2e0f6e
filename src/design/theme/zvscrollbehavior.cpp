#include "zvscrollbehavior.h"

#include "core/diag/zvlog.h"

#include <QQuickItem>

namespace {
// Values of Flickable's enums (its header is private).
constexpr int dragAndOvershootBounds = 3; // Flickable.DragAndOvershootBounds
constexpr int followBoundsBehavior = 1; // Flickable.FollowBoundsBehavior
constexpr int autoFlickDirection = 0x0; // Flickable.AutoFlickDirection
constexpr int autoFlickIfNeeded = 0xc; // Flickable.AutoFlickIfNeeded
constexpr int verticalFlick = 0x2; // Flickable.VerticalFlick
constexpr int horizontalFlick = 0x1; // Flickable.HorizontalFlick

bool isFlickable(const QObject *object)
{
    return object && object->inherits("QQuickFlickable");
}
} // namespace

ZvScrollBehaviorAttached::ZvScrollBehaviorAttached(QObject *attachee)
    : QObject(attachee)
    , m_flickable(isFlickable(attachee) ? static_cast<QQuickItem *>(attachee) : nullptr)
{
    if (!m_flickable && attachee)
        qCWarning(lcDesign, "ZvScrollBehavior: %s is not a Flickable; nothing to do", attachee->metaObject()->className());
}

void ZvScrollBehaviorAttached::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (m_enabled)
        apply();
    Q_EMIT enabledChanged();
}

QInputDevice::DeviceTypes ZvScrollBehaviorAttached::dragDevices()
{
    return QInputDevice::DeviceType::TouchScreen | QInputDevice::DeviceType::Stylus
        | QInputDevice::DeviceType::TouchPad | QInputDevice::DeviceType::Mouse;
}

qreal ZvScrollBehaviorAttached::flickDeceleration()
{
    return ZvScrollBehavior::fastFlickDeceleration;
}

void ZvScrollBehaviorAttached::apply()
{
    if (!m_flickable)
        return;
    m_flickable->setProperty("interactive", true);
    m_flickable->setProperty("boundsBehavior", dragAndOvershootBounds);
    m_flickable->setProperty("boundsMovement", followBoundsBehavior);
    m_flickable->setProperty("flickDeceleration", flickDeceleration());
    keepScrollable();
}

// Flickable's automatic directions let a list move only when its content differs from (or exceeds) the
// view; a short list must still be pulled and spring back, so a list or grid with an automatic direction
// gets its own axis. A plain Flickable keeps what it has: its content decides.
void ZvScrollBehaviorAttached::keepScrollable()
{
    const int direction = m_flickable->property("flickableDirection").toInt();
    if (direction != autoFlickDirection && direction != autoFlickIfNeeded)
        return;
    bool horizontal = false;
    if (m_flickable->inherits("QQuickListView"))
        horizontal = m_flickable->property("orientation").toInt() == Qt::Horizontal;
    else if (m_flickable->inherits("QQuickGridView"))
        horizontal = m_flickable->property("flow").toInt() == 1; // GridView.FlowTopToBottom
    else
        return;
    m_flickable->setProperty("flickableDirection", horizontal ? horizontalFlick : verticalFlick);
}
