#include "zvbannerdata.h"

ZvBannerData::ZvBannerData(QString title, QString message, QString actionLabel, std::function<void()> onTap)
    : m_title(std::move(title))
    , m_message(std::move(message))
    , m_actionLabel(std::move(actionLabel))
    , m_onTap(std::move(onTap))
{
}

bool ZvBannerData::hasMessage() const
{
    return !m_message.trimmed().isEmpty();
}

bool ZvBannerData::showsAction() const
{
    return !m_actionLabel.trimmed().isEmpty() && bool(m_onTap);
}
