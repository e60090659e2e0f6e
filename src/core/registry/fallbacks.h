#pragma once

// A screen's dependencies as given, with every listed member the caller left empty taken from
// `fallback` (the app's defaults), so tests set only what they fake.
template<class Deps, class... Members>
Deps withFallbacks(Deps given, const Deps &fallback, Members Deps::*...members)
{
    ((given.*members ? void() : void(given.*members = fallback.*members)), ...);
    return given;
}
