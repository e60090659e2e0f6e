#pragma once

#include "appcontext.h"

// The process's own objects: the one API client, the app's preference store and the one text
// table, each made on first use. The root installs it; it also answers when nothing is installed.
class ProcessAppContext : public AppContext
{
public:
    ApiClient &client() override;
    Preferences &preferences() override;
    S &texts() override;
};
