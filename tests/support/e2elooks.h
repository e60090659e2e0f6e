#pragma once

// The looks a screen's screenshots are taken in: both languages and both themes, at the desktop's
// width and at a narrow window's.
namespace E2eLooks {

struct Look
{
    const char *tag;
    bool persian;
    bool dark;
    int width;
};

inline constexpr Look all[] = {
    {"dark-en", false, true, 1280},
    {"light-en", false, false, 1280},
    {"dark-fa", true, true, 1280},
    {"light-fa", true, false, 1280},
    {"dark-en-480", false, true, 480},
    {"light-en-480", false, false, 480},
    {"dark-fa-480", true, true, 480},
    {"light-fa-480", true, false, 480},
};

} // namespace E2eLooks
