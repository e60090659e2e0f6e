#pragma once

class Navigator;

// The live feature's pages on the app's routes.
void registerLivePages(Navigator &navigator);
