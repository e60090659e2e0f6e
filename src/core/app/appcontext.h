#pragma once

class ApiClient;
class Preferences;
class S;

// What screens and services reach app-wide: the service's client, the preferences and the text
// table. Code finds them through zvApp(), never through their statics: the root installs the app's
// context, a test one of its own that lends its own objects. With none installed the process's own
// objects answer (ProcessAppContext), as they did before there was a context.
class AppContext
{
public:
    virtual ~AppContext() = default;

    virtual ApiClient &client() = 0;
    virtual Preferences &preferences() = 0;
    virtual S &texts() = 0;

    // Makes `context` (not owned; null for the process's own) the one zvApp() answers with, and
    // returns the one it replaces, which whoever installed it puts back when it goes.
    static AppContext *install(AppContext *context);
};

// The context in force.
AppContext &zvApp();
