#pragma once

class Navigator;

// The discovery feature's pages on the app's routes.
void registerDiscoveryPages(Navigator &navigator);
