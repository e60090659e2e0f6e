#include "glassmenu.h"

#include <algorithm>

GlassMenu::Section GlassMenu::sectionFor(Section given, int shellTab)
{
    if (given != Section::None)
        return given;
    switch (shellTab) {
    case 1: return Section::Explore;
    case 2: return Section::Clips;
    case 3: return Section::Following;
    case 4: return Section::Search;
    default: return Section::Home;
    }
}

qreal GlassMenu::panelHeight(qreal screenHeight)
{
    return std::clamp<qreal>(screenHeight - 24, 320, 720);
}

int GlassMenu::tabOf(Section section)
{
    switch (section) {
    case Section::Home: return 0;
    case Section::Explore: return 1;
    case Section::Clips: return 2;
    case Section::Following: return 3;
    case Section::Search: return 4;
    default: return -1;
    }
}
