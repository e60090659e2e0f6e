/*
 * Keeps label and address pairs in a plain list and searches it afresh on every call, so the order
 * they were added in decides ties. Stored labels match exactly by case, while the automatic entry
 * is found under any spelling of "auto". The step-down choices rank labels by the number read out
 * of their text, and labels without such a number take no part. A flag remembers whether the
 * automatic entry came through setOwnAuto, since only then may its address be replaced there.
 */
#include "livequalities.h"

#include <QRegularExpression>
#include <algorithm>

bool LiveQualities::isAuto(const QString &label)
{
    return label.compare(QLatin1String("auto"), Qt::CaseInsensitive) == 0;
}

std::optional<int> LiveQualities::height(const QString &label)
{
    if (isAuto(label))
        return 9999;
    // Not anchored, so the run may stand anywhere in the label; "90p" has only two digits and gets
    // no height.
    static const QRegularExpression digits(QStringLiteral("(\\d{3,4})"));
    const QRegularExpressionMatch match = digits.match(label);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toInt();
}

void LiveQualities::insert(const QString &label, const QString &address)
{
    // From here the auto entry counts as the service's, so a later setOwnAuto leaves its address
    // alone.
    if (isAuto(label))
        m_ownAuto = false;
    for (auto &entry : m_entries) {
        if (entry.first == label) {
            entry.second = address;
            return;
        }
    }
    m_entries.append({label, address});
}

void LiveQualities::setOwnAuto(const QString &address)
{
    for (auto &entry : m_entries) {
        if (isAuto(entry.first)) {
            if (m_ownAuto)
                entry.second = address;
            return;
        }
    }
    m_entries.append({autoLabel, address});
    m_ownAuto = true;
}

QStringList LiveQualities::labels() const
{
    QStringList labels;
    for (const auto &entry : m_entries)
        labels << entry.first;
    return labels;
}

std::optional<QString> LiveQualities::address(const QString &label) const
{
    for (const auto &entry : m_entries)
        if (entry.first == label)
            return entry.second;
    if (isAuto(label))
        return autoAddress();
    return std::nullopt;
}

std::optional<QString> LiveQualities::autoAddress() const
{
    for (const auto &entry : m_entries)
        if (isAuto(entry.first))
            return entry.second;
    return std::nullopt;
}

std::optional<QString> LiveQualities::lowestLabel() const
{
    std::optional<QString> lowest;
    int lowestHeight = 0;
    for (const auto &entry : m_entries) {
        if (isAuto(entry.first))
            continue;
        const std::optional<int> h = height(entry.first);
        if (h && (!lowest || *h < lowestHeight)) {
            lowest = entry.first;
            lowestHeight = *h;
        }
    }
    return lowest;
}

std::optional<QString> LiveQualities::nextLowerLabel(const QString &label) const
{
    QList<std::pair<QString, int>> ranked;
    for (const auto &entry : m_entries) {
        if (isAuto(entry.first))
            continue;
        if (const std::optional<int> h = height(entry.first))
            ranked.append({entry.first, *h});
    }
    if (ranked.isEmpty())
        return std::nullopt;
    // Stable, so of "720p60" and "720p", both 720, the one added first is the one returned.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    // With 1080p, 720p and 480p, "720p" gives 480p, and a label without a height counts as 1080
    // and gives 720p. The label need not be in the list.
    const int reference = height(label).value_or(ranked.first().second);
    for (const auto &entry : ranked)
        if (entry.second < reference)
            return entry.first;
    return std::nullopt;
}

std::optional<QString> LiveQualities::downgradeTarget(const QString &current) const
{
    if (!isAuto(current))
        return nextLowerLabel(current);
    std::optional<QString> last480;
    for (const auto &entry : m_entries)
        if (!isAuto(entry.first) && height(entry.first) == 480)
            last480 = entry.first;
    if (last480)
        return last480;
    // 1080p, 360p and 240p give 360p here; 1080p and 720p have nothing below 720, so the lowest,
    // 720p, is taken.
    if (std::optional<QString> below720 = nextLowerLabel(QStringLiteral("720p")))
        return below720;
    return lowestLabel();
}
