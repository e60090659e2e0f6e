#pragma once

#include "core/values/zvuser.h"

#include <QString>
#include <optional>

// A channel's account as the signed-in viewer sees it: the user, whether the viewer follows it, its
// follower count and its external donation address. An immutable value.
class ChannelProfile
{
public:
    ChannelProfile() = default;
    ChannelProfile(ZvUser user, bool isFollowing, qint64 followerCount, std::optional<QString> donateLink)
        : m_user(std::move(user))
        , m_isFollowing(isFollowing)
        , m_followerCount(followerCount)
        , m_donateLink(std::move(donateLink))
    {
    }

    // The profile a loaded (or seed) user describes by itself.
    static ChannelProfile ofUser(const ZvUser &user)
    {
        return ChannelProfile(user, user.isFollowing(), user.followerCount(), user.donateLink());
    }

    const ZvUser &user() const { return m_user; }
    bool isFollowing() const { return m_isFollowing; }
    qint64 followerCount() const { return m_followerCount; }
    const std::optional<QString> &donateLink() const { return m_donateLink; }

private:
    ZvUser m_user;
    bool m_isFollowing = false;
    qint64 m_followerCount = 0;
    std::optional<QString> m_donateLink;
};
