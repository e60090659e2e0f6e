#pragma once

#include <QString>

// How a typed query is compared with names and titles: in lower case, with Persian and Arabic-Indic
// digits read as Latin ones, so "۲۰۲۶" finds "2026" and the other way round.
namespace SearchText {
QString fold(const QString &text);
} // namespace SearchText
