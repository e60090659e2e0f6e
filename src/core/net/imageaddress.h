#pragma once

#include <QString>

// The address a view draws a picture from: the app's image loader (its cache and rules), which lives
// in the App library under a name of its own. The loader hands its rule over when its library
// loads; code below it (the chat's rich text, the shared views) asks here and never names it.
class ImageAddress
{
public:
    // Builds the loader's address of an http(s) address.
    using Builder = QString (*)(const QString &address);
    static void setBuilder(Builder builder);

    // The loader's address of `address` (trimmed), when the loader follows it: an http or https
    // address with a host, nothing a strict reading refuses (a blank or a line break inside).
    // "" otherwise, and while no loader has set its rule.
    static QString of(const QString &address);
};
