#pragma once

class Navigator;

// The stories' pages on the app's routes.
void registerStoryPages(Navigator &navigator);
