#pragma once

#include "core/storage/preferences.h"

#include <QString>
#include <QStringList>
#include <optional>

// Every key of the preferences store, once: KEY(type, constant, name, default). The name is what the
// store's file keeps, so it never changes (a changed meaning gets a new name); the type is what the
// value is kept as, and the default what a read answers while the store holds none. Readers and writers
// use the constants: `Preferences::get(PreferenceKeys::dataSaver)`.
#define ZV_PREFERENCE_KEYS(KEY)                                                        \
    /* the look and the language */                                                    \
    KEY(QString, themeMode, "zv_theme_mode", "")                                       \
    KEY(QString, locale, "zv_locale", "")                                              \
    KEY(double, glassIntensity, "zv_glass_intensity", 0.4)                             \
    KEY(bool, dataSaver, "zv_data_saver", false)                                       \
    KEY(bool, dataSaverAutoCellular, "zv_data_saver_auto_cellular", true)              \
    /* the chat's text (a colour of 0xAARRGGBB, none: the theme's) */                  \
    KEY(double, chatFontSize, "zv_chat_font_size_v1", 13.5)                            \
    KEY(std::optional<qint64>, chatFontColor, "zv_chat_font_color_v1", std::nullopt)   \
    KEY(bool, chatShowTime, "zv_chat_show_time_v1", false)                             \
    KEY(bool, chatShowModButtons, "zv_chat_show_mod_btns_v1", true)                    \
    /* the local caches, JSON text; the followed channels' name ends in the user id */ \
    KEY(QString, cachedUser, "zv_cached_user_v1", "")                                  \
    KEY(QString, followingCache, "zv_following_cache_v1_", "")                         \
    KEY(QString, recentProfiles, "zv_recent_profiles_v1", "")                          \
    KEY(QStringList, searchRecent, "zv_search_recent_v1", {})                          \
    /* continue watching: the signed-out list; an account's adds "_u" and its id */    \
    KEY(QString, continueWatching, "zv_continue_watching_v1", "")                      \
    KEY(QStringList, storySeenUsers, "zv_story_seen_users_v2", {})                     \
    /* updates, release notes and the presence heartbeat's device id */                \
    KEY(qint64, changelogSeenCode, "zv_changelog_seen_code", 0)                        \
    KEY(qint64, seenBroadcast, "zv_seen_broadcast", 0)                                 \
    KEY(bool, updateYouBadge, "zv_update_you_badge", false)                            \
    KEY(bool, updateSettingsBadge, "zv_update_settings_badge", false)                  \
    KEY(qint64, updateBadgeCode, "zv_update_badge_code", 0)                            \
    KEY(QString, deviceId, "zv_mobile_device_id", "")                                  \
    /* live alerts and their quiet hours (23:00 to 08:00 unless changed) */            \
    KEY(bool, liveNotifications, "zv_live_notifs", true)                               \
    KEY(bool, quietHours, "zv_quiet_hours", false)                                     \
    KEY(qint64, quietStartHour, "zv_quiet_start_h", 23)                                \
    KEY(qint64, quietStartMinute, "zv_quiet_start_m", 0)                               \
    KEY(qint64, quietEndHour, "zv_quiet_end_h", 8)                                     \
    KEY(qint64, quietEndMinute, "zv_quiet_end_m", 0)                                   \
    KEY(qint64, updateNotifiedCode, "zv_update_notif_code", 0)                         \
    KEY(QStringList, liveShownIds, "zv_live_shown_ids", {})                            \
    /* the program's window: x, y, width, height */                                    \
    KEY(QStringList, windowGeometry, "zv_window_geometry", {})                         \
    KEY(bool, windowMaximized, "zv_window_maximized", false)

namespace PreferenceKeys {
#define ZV_PREFERENCE_KEY(type, constant, name, fallback) inline constexpr PreferenceKey<type> constant{name, fallback};
ZV_PREFERENCE_KEYS(ZV_PREFERENCE_KEY)
#undef ZV_PREFERENCE_KEY
} // namespace PreferenceKeys
