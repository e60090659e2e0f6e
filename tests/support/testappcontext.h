#pragma once

#include "core/app/processappcontext.h"

// The app's context for one test: the client, preferences and text table the test lends it, the
// process's own for any it does not. Installed for as long as it lives.
class TestAppContext : public AppContext
{
public:
    TestAppContext() { AppContext::install(this); }
    ~TestAppContext() override { AppContext::withdraw(this); }
    TestAppContext(const TestAppContext &) = delete;
    TestAppContext &operator=(const TestAppContext &) = delete;

    // Not owned; null for the process's own.
    void setClient(ApiClient *client) { m_client = client; }
    void setPreferences(Preferences *preferences) { m_preferences = preferences; }
    void setTexts(S *texts) { m_texts = texts; }

    ApiClient &client() override { return m_client ? *m_client : m_process.client(); }
    Preferences &preferences() override { return m_preferences ? *m_preferences : m_process.preferences(); }
    S &texts() override { return m_texts ? *m_texts : m_process.texts(); }

private:
    ProcessAppContext m_process;
    ApiClient *m_client = nullptr;
    Preferences *m_preferences = nullptr;
    S *m_texts = nullptr;
};
