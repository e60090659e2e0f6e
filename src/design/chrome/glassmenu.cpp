/*
 * Maps between menu sections and shell tabs and sizes the panel, without keeping state.
 */
#include "glassmenu.h"

#include "core/navigation/routes.h"

#include <algorithm>

GlassMenu::Section GlassMenu::sectionFor(Section given, int shellTab)
{
    if (given != Section::None)
        return given;
    switch (shellTab) {
    case Routes::ExploreTab: return Section::Explore;
    case Routes::ClipsTab: return Section::Clips;
    case Routes::FollowingTab: return Section::Following;
    case Routes::SearchTab: return Section::Search;
    // Covers the home tab and any number that is not a known tab.
    default: return Section::Home;
    }
}

qreal GlassMenu::panelHeight(qreal screenHeight)
{
    // A height of 600 gives 576, 1080 is cut to 720, and 300 is raised to 320.
    return std::clamp<qreal>(screenHeight - 24, 320, 720);
}

// Reverses sectionFor() for the five tab sections; everything else, None included, gives -1.
int GlassMenu::tabOf(Section section)
{
    switch (section) {
    case Section::Home: return Routes::HomeTab;
    case Section::Explore: return Routes::ExploreTab;
    case Section::Clips: return Routes::ClipsTab;
    case Section::Following: return Routes::FollowingTab;
    case Section::Search: return Routes::SearchTab;
    default: return -1;
    }
}
