#pragma once

#include <QList>
#include <QString>

// A chat command a moderator may type, with its short hint in both languages. The service carries
// the commands out: the client only offers them while the line is typed.
struct SlashCommand
{
    QString command; // with its slash, lower case
    QString descriptionEn;
    QString descriptionFa;

    bool operator==(const SlashCommand &) const = default;
};

// The fixed table, in its order.
const QList<SlashCommand> &slashCommands();

// The commands that match the chat input as typed: none unless it starts with "/" after its leading
// blanks; with a space in it, the command equal to its first word (any case); else every command that
// starts with it (any case). Always in table order.
QList<SlashCommand> filterSlashCommands(const QString &text);
