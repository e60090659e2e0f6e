#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

// The playlists of one live stream by quality label, in the order they were added: the service's
// labels first, then the screen's own "Auto" entry for the stream's playlist. Every comparison with
// "auto" ignores case, so an "auto" label of the service's own stands for the automatic quality.
class LiveQualities
{
public:
    static inline const QString autoLabel = QStringLiteral("Auto");

    static bool isAuto(const QString &label);
    // 9999 for auto; else the first run of three or four digits ("1080p60" → 1080); none without one.
    static std::optional<int> height(const QString &label);

    void clear()
    {
        m_entries.clear();
        m_ownAuto = false;
    }
    // A service's label; one already there keeps its place and takes the new address.
    void insert(const QString &label, const QString &address);
    // The screen's own "Auto" entry, the stream's playlist: added at the end, or given the new address
    // when it is there already. An auto label of the service's own stays as the service gave it.
    void setOwnAuto(const QString &address);
    bool hasOwnAuto() const { return m_ownAuto; }

    int size() const { return int(m_entries.size()); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    QStringList labels() const;
    std::optional<QString> address(const QString &label) const;
    // The address of the automatic quality, under whichever case its label came.
    std::optional<QString> autoAddress() const;

    // The label of the smallest height; the earlier one between equals; none when no label has one.
    std::optional<QString> lowestLabel() const;
    // The highest label below `label`'s height (below the highest label's when `label` has none).
    std::optional<QString> nextLowerLabel(const QString &label) const;
    // Where a stall steps down to from `current`: from auto to the last 480 label, else the highest below
    // 720, else the lowest; from any other label to the next lower one.
    std::optional<QString> downgradeTarget(const QString &current) const;

private:
    QList<std::pair<QString, QString>> m_entries;
    // The auto entry is the screen's, not the service's.
    bool m_ownAuto = false;
};
