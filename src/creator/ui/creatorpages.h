#pragma once

class Navigator;

// The creator studio's pages on the app's routes.
void registerCreatorPages(Navigator &navigator);
