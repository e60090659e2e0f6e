#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

// The key of a preference whose name a file keeps as a C string.
inline QString preferenceKey(const char *name)
{
    return QString::fromLatin1(name);
}

// The key-value preferences store. Values keep their exact type (bool, int, double, string, string
// list): asking for another type than the one stored answers nothing. Reads answer from memory, so they
// see every change at once. Every change is written at once to a temporary file only the user can read;
// a thread of its own syncs it and renames it over the store's file (atomically, in the order of the
// changes), so no disk stall holds up the caller. `flush` waits for that, and it happens by itself when
// a store closes and when the application ends. A damaged file is ignored (and kept aside as
// "<file>.damaged" before the first write replaces it), never fatal.
class Preferences
{
public:
    // The app's store, in the private data directory; made on first use.
    static Preferences &instance();
    // Drops the app's store so the next use reads the file again, as a new start would.
    static void reopen();

    explicit Preferences(QString path);
    ~Preferences();
    Preferences(const Preferences &) = delete;
    Preferences &operator=(const Preferences &) = delete;

    // Waits until every change made so far (by any store) is on disk; answers whether all of them got
    // there since the last flush.
    static bool flush();

    QString path() const { return m_path; }
    bool wasDamaged() const { return m_damaged; }

    std::optional<bool> getBool(const QString &key) const;
    std::optional<qint64> getInt(const QString &key) const;
    std::optional<double> getDouble(const QString &key) const;
    std::optional<QString> getString(const QString &key) const;
    std::optional<QStringList> getStringList(const QString &key) const;

    // Each answers whether the change could be written (false: the file can't be written where it is).
    bool setBool(const QString &key, bool value);
    bool setInt(const QString &key, qint64 value);
    bool setDouble(const QString &key, double value);
    bool setString(const QString &key, const QString &value);
    bool setStringList(const QString &key, const QStringList &value);
    bool remove(const QString &key);

    bool contains(const QString &key) const { return m_values.contains(key); }
    QStringList keys() const { return m_values.keys(); }

private:
    enum class Type {
        Bool,
        Int,
        Double,
        String,
        StringList
    };
    struct Entry
    {
        Type type;
        QVariant value;
    };

    void load();
    bool save();
    bool set(const QString &key, Type type, QVariant value);
    std::optional<QVariant> get(const QString &key, Type type) const;

    QString m_path;
    QHash<QString, Entry> m_values;
    bool m_damaged = false;
};
