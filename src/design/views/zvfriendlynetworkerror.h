#pragma once

#include <QString>
#include <exception>

class S;
class ZvError;

// One short sentence in the language of `s` for any failure a request raised; never a raw exception.
// The client's errors are told apart by their kind, the service's refusals show their message, and
// anything else shows its text only when it is short and names no network failure.
QString zvFriendlyNetworkError(const ZvError &error, const S &s);
QString zvFriendlyNetworkError(std::exception_ptr error, const S &s);
// The same in a language of the caller's choice, whatever the app's language is.
QString zvFriendlyNetworkError(const ZvError &error, bool persian);

// Whether `text` is written in the Persian (Arabic) script.
bool zvInPersianScript(const QString &text);
// The service answers in a language of its own: its `text` when that is the app's language
// (`persian` or not), else `otherwise`, a text the user can read.
QString zvInAppLanguage(const QString &text, bool persian, const QString &otherwise);
