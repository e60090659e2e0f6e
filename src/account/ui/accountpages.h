#pragma once

class Navigator;

// The account feature's pages on the app's routes.
void registerAccountPages(Navigator &navigator);
