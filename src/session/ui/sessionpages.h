#pragma once

class Navigator;

// The session feature's pages on the app's routes.
void registerSessionPages(Navigator &navigator);
