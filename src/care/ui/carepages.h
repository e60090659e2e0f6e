#pragma once

class Navigator;

// The app-care feature's pages on the app's routes.
void registerCarePages(Navigator &navigator);
