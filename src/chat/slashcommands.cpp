/*
 * Keeps the chat's command table and picks from it the entries that fit what has been typed so
 * far. The filter walks the same table that callers get whole, so a row added there is also
 * offered while typing, and nothing here runs a command. Input without a space is matched as a
 * prefix; input with one is matched on its first word as a whole.
 */
#include "slashcommands.h"

#include <QRegularExpression>

const QList<SlashCommand> &slashCommands()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Commands must be stored in lower case, since the filter lowers only the typed text.
    static const QList<SlashCommand> table{
        {QStringLiteral("/mod"), QStringLiteral("Add moderator"), QStringLiteral("افزودن مد")},
        {QStringLiteral("/unmod"), QStringLiteral("Remove moderator"), QStringLiteral("حذف مد")},
        {QStringLiteral("/ban"), QStringLiteral("Ban from chat"), QStringLiteral("بن از چت")},
        {QStringLiteral("/unban"), QStringLiteral("Unban user"), QStringLiteral("برداشتن بن")},
        {QStringLiteral("/time"), QStringLiteral("Timeout (default 10 min)"), QStringLiteral("تایم\u200Cاوت (پیش\u200Cفرض ۱۰ دقیقه)")},
        {QStringLiteral("/untime"), QStringLiteral("Clear timeout"), QStringLiteral("لغو تایم\u200Cاوت")},
        {QStringLiteral("/vip"), QStringLiteral("Grant VIP"), QStringLiteral("VIP کردن")},
        {QStringLiteral("/unvip"), QStringLiteral("Remove VIP"), QStringLiteral("حذف VIP")},
        {QStringLiteral("/title"), QStringLiteral("Change stream title"), QStringLiteral("تغییر عنوان استریم")},
        {QStringLiteral("/game"), QStringLiteral("Set category / game"), QStringLiteral("دسته یا بازی")},
        {QStringLiteral("/category"), QStringLiteral("Same as /game"), QStringLiteral("مثل /game")},
        {QStringLiteral("/onlysubon"), QStringLiteral("Subscribers-only chat on"), QStringLiteral("چت فقط ساب")},
        {QStringLiteral("/onlysuboff"), QStringLiteral("Subscribers-only off"), QStringLiteral("خاموش کردن فقط-ساب")},
        {QStringLiteral("/chatoff"), QStringLiteral("Lock chat"), QStringLiteral("قفل چت")},
        {QStringLiteral("/chaton"), QStringLiteral("Unlock chat"), QStringLiteral("باز کردن چت")},
    };
    return table;
}

QList<SlashCommand> filterSlashCommands(const QString &text)
{
    qsizetype start = 0;
    while (start < text.size() && text.at(start).isSpace())
        ++start;
    const QString typed = text.mid(start);
    QList<SlashCommand> out;
    if (!typed.startsWith(QLatin1Char('/')))
        return out;
    if (typed.contains(QLatin1Char(' '))) {
        static const QRegularExpression blanks(QStringLiteral("\\s+"));
        // "/BAN someone" gives the word "/ban", which equals one row and leaves out "/unban".
        const QString word = typed.split(blanks).first().toLower();
        for (const SlashCommand &c : slashCommands()) {
            if (c.command == word)
                out << c;
        }
        return out;
    }
    // A lone "/" begins every row and so lists the whole table, while "/UN" leaves /unmod, /unban,
    // /untime and /unvip.
    const QString prefix = typed.toLower();
    for (const SlashCommand &c : slashCommands()) {
        if (c.command.startsWith(prefix))
            out << c;
    }
    return out;
}
