#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <type_traits>

// How a key's default is written in the list of keys (core/settings/preferencekeys.h): the value itself,
// Latin-1 text for a string, nothing for a list (an empty one).
template<typename T>
struct PreferenceDefault
{
    using Type = T;
    static T value(Type fallback) { return fallback; }
};
template<>
struct PreferenceDefault<QString>
{
    using Type = const char *;
    static QString value(Type fallback) { return QString::fromLatin1(fallback); }
};
template<>
struct PreferenceDefault<QStringList>
{
    struct Type
    {
    };
    static QStringList value(Type) { return {}; }
};

template<typename T>
struct PreferenceStored
{
    using Type = T;
};
template<typename V>
struct PreferenceStored<std::optional<V>>
{
    using Type = V;
};

// A key of the preferences store with the type its value is kept as. A read answers the key's default
// while the store holds no value of that type; a key of type std::optional<V> keeps a V and has none.
template<typename T>
struct PreferenceKey
{
    // What the store keeps: T, or V for std::optional<V>.
    using Stored = typename PreferenceStored<T>::Type;

    const char *name;
    typename PreferenceDefault<T>::Type fallback;

    QString key() const { return QString::fromLatin1(name); }
    T defaultValue() const { return PreferenceDefault<T>::value(fallback); }
};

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

    // The same through a key of the list, typed: what is stored, or the key's default.
    template<typename T>
    T get(const PreferenceKey<T> &key) const;
    template<typename T>
    bool set(const PreferenceKey<T> &key, const typename PreferenceKey<T>::Stored &value);
    template<typename T>
    bool remove(const PreferenceKey<T> &key)
    {
        return remove(key.key());
    }
    template<typename T>
    bool contains(const PreferenceKey<T> &key) const
    {
        return contains(key.key());
    }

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

template<typename T>
T Preferences::get(const PreferenceKey<T> &key) const
{
    using Stored = typename PreferenceKey<T>::Stored;
    std::optional<Stored> stored;
    if constexpr (std::is_same_v<Stored, bool>)
        stored = getBool(key.key());
    else if constexpr (std::is_same_v<Stored, qint64>)
        stored = getInt(key.key());
    else if constexpr (std::is_same_v<Stored, double>)
        stored = getDouble(key.key());
    else if constexpr (std::is_same_v<Stored, QString>)
        stored = getString(key.key());
    else
        stored = getStringList(key.key());
    if (stored)
        return T(*stored);
    return key.defaultValue();
}

template<typename T>
bool Preferences::set(const PreferenceKey<T> &key, const typename PreferenceKey<T>::Stored &value)
{
    using Stored = typename PreferenceKey<T>::Stored;
    if constexpr (std::is_same_v<Stored, bool>)
        return setBool(key.key(), value);
    else if constexpr (std::is_same_v<Stored, qint64>)
        return setInt(key.key(), value);
    else if constexpr (std::is_same_v<Stored, double>)
        return setDouble(key.key(), value);
    else if constexpr (std::is_same_v<Stored, QString>)
        return setString(key.key(), value);
    else
        return setStringList(key.key(), value);
}
