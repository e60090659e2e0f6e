/*
 * Hands every caller the same function-local static, built on first use.
 */
#include "storyevents.h"

StoryEvents &StoryEvents::instance()
{
    static StoryEvents events;
    return events;
}
