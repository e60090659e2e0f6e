#pragma once

#include <QString>
#include <QStringView>

// Text from outside (names, chat lines, links, support texts) as it is shown: without the
// directional embeddings, overrides and isolates (U+202A–U+202E, U+2066–U+2069), which would turn
// the text, or what stands after it, around (a link reading as another address), and set apart in
// an isolate of its own where it stands inside a text of ours.
namespace OutsideText {

bool isDirectionControl(char16_t c);
bool hasDirectionControls(QStringView text);
// `text` without those controls.
QString neutralised(const QString &text);
// Neutralised and set apart: a first-strong isolate (its direction taken from its own first letter);
// "" stays "".
QString isolated(const QString &text);
// Neutralised and set apart left to right, as an address or a user name reads.
QString leftToRight(const QString &text);

} // namespace OutsideText
