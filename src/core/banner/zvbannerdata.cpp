/*
 * Sets up a banner with a fixed or computed action label and decides whether its message and its
 * button are worth drawing.
 */
#include "zvbannerdata.h"

ZvBannerData::ZvBannerData(QString title, QString message, QString actionLabel, std::function<void()> onTap)
    : m_title(std::move(title))
    , m_message(std::move(message))
    , m_actionLabel(std::move(actionLabel))
    , m_onTap(std::move(onTap))
{
}

ZvBannerData::ZvBannerData(QString title, QString message, std::function<QString()> actionLabel,
                           std::function<void()> onTap)
    : m_title(std::move(title))
    , m_message(std::move(message))
    , m_labelText(std::move(actionLabel))
    , m_onTap(std::move(onTap))
{
}

bool ZvBannerData::hasMessage() const
{
    return !m_message.trimmed().isEmpty();
}

bool ZvBannerData::showsAction() const
{
    // A missing handler settles it first, so a computed label is then not read at all.
    return bool(m_onTap) && !actionLabel().trimmed().isEmpty();
}
