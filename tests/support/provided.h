#pragma once

#include "core/registry/providers.h"

#include <utility>

// An object of the test's own, provided as the app's `As` (as the root provides its own) for as long
// as it lives.
template<typename T, typename As = T>
class Provided
{
public:
    template<typename... Args>
    explicit Provided(Args &&...args)
        : m_object(std::forward<Args>(args)...)
        , m_provided(Providers::provide<As>(&m_object))
    {
    }
    ~Provided() { Providers::withdraw(&m_object); }
    Provided(const Provided &) = delete;
    Provided &operator=(const Provided &) = delete;

    // False when another one is provided already (and this one is not).
    bool provided() const { return m_provided; }
    T &operator*() { return m_object; }
    T *operator->() { return &m_object; }
    T *get() { return &m_object; }

private:
    T m_object;
    bool m_provided;
};
