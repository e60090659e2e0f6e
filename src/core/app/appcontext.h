#pragma once

class ApiClient;
class Preferences;
class S;

// What screens and services reach app-wide: the service's client, the preferences and the text
// table. Code finds them through zvApp(), never through their statics: the root installs the app's
// context, a test one of its own that lends its own objects. With none installed the process's own
// objects answer (ProcessAppContext).
class AppContext
{
public:
    virtual ~AppContext() = default;

    virtual ApiClient &client() = 0;
    virtual Preferences &preferences() = 0;
    virtual S &texts() = 0;

    // zvApp() answers with the newest context installed and not withdrawn (not owned). Whoever
    // installs one withdraws it before it goes, in whatever order: the one before it answers again.
    static void install(AppContext *context);
    static void withdraw(AppContext *context);
};

// The context in force.
AppContext &zvApp();
