/*
 * Holds the app's list of preference keys to a table written out by hand, so that a changed name,
 * stored type or fallback shows up as a mismatch. The list's macro is expanded into entries with
 * type-erased read and write functions, which lets one data-driven test go over keys of different
 * types. One test compares the names alone. The other takes a key through three stores: one with
 * no file, one whose JSON the test writes itself, and one written through the key and then read
 * back as raw JSON.
 */
#include "core/settings/preferencekeys.h"
#include "core/storage/preferences.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

namespace {

// The type a key's value has in the store's file.
template<typename T>
QString fileType()
{
    // The last branch checks nothing: a stored type other than the four named before it comes out
    // as string_list, so a new type needs a branch here.
    if constexpr (std::is_same_v<T, bool>)
        return QStringLiteral("bool");
    else if constexpr (std::is_same_v<T, qint64>)
        return QStringLiteral("int");
    else if constexpr (std::is_same_v<T, double>)
        return QStringLiteral("double");
    else if constexpr (std::is_same_v<T, QString>)
        return QStringLiteral("string");
    else
        return QStringLiteral("string_list");
}

template<typename T>
QVariant asVariant(const T &value)
{
    return QVariant::fromValue(value);
}
// Chosen over the template above for an optional, being the more specialised. An empty one gives
// an invalid QVariant, the same sign the table uses for a key without a fallback.
template<typename T>
QVariant asVariant(const std::optional<T> &value)
{
    return value ? QVariant::fromValue(*value) : QVariant();
}

// A key of the list, read and written through its typed constant.
struct Declared
{
    QString name;
    QString type;
    std::function<QVariant(const Preferences &)> read;
    std::function<bool(Preferences &, const QVariant &)> write;
};

QList<Declared> declared()
{
    QList<Declared> keys;
// The captureless lambdas name their constant at expansion, which hides its type from the caller.
// The fallback argument is left unused: what keys() checks is what a read answers. In write,
// value<>() gives a default value when the variant can't be converted, so the samples must hold
// the stored type.
#define ZV_DECLARED(type, constant, name, fallback)                                                  \
    keys.append({QStringLiteral(name), fileType<PreferenceKey<type>::Stored>(),                      \
                 [](const Preferences &p) { return asVariant(p.get(PreferenceKeys::constant)); },    \
                 [](Preferences &p, const QVariant &v) {                                             \
                     return p.set(PreferenceKeys::constant, v.value<PreferenceKey<type>::Stored>()); \
                 }});
    ZV_PREFERENCE_KEYS(ZV_DECLARED)
#undef ZV_DECLARED
    return keys;
}

Declared find(const QString &name)
{
    for (const Declared &key : declared()) {
        if (key.name == name)
            return key;
    }
    // No match gives an entry whose functions are empty; keys() tests for that before it calls
    // one.
    return {};
}

// The value as the store's file keeps it (whole numbers as text).
QJsonValue fileValue(const QString &type, const QVariant &value)
{
    // A JSON number read as a double is exact only up to 2^53; as text, a 64-bit whole number
    // keeps its last digit.
    if (type == QLatin1String("int"))
        return QString::number(value.toLongLong());
    if (type == QLatin1String("string_list"))
        return QJsonArray::fromStringList(value.toStringList());
    return QJsonValue::fromVariant(value);
}

// A file that can't be opened or parsed gives an empty object, which then fails the comparison in
// keys().
QJsonObject fileValues(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object().value(QLatin1String("values")).toObject();
}

// Every key the app has stored, as its store's files hold it: name, type, what a read answered with
// nothing stored (none: an invalid value), and another value to store.
struct Row
{
    const char *name;
    const char *type;
    QVariant fallback;
    QVariant sample;
};

// A sample must differ from its fallback, or a read that missed the stored value would still pass.
// A null QString is a valid variant, so it stands for an empty answer and not for none.
QList<Row> rows()
{
    // Makes the variant hold a qint64, the type int keys are stored as, where a bare 12 would make
    // it an int.
    const auto n = [](qint64 v) { return QVariant::fromValue(v); };
    const auto list = [](const QStringList &v) { return QVariant(v); };
    return {
        {"zv_theme_mode", "string", QString(), QStringLiteral("light")},
        {"zv_locale", "string", QString(), QStringLiteral("fa")},
        {"zv_glass_intensity", "double", 0.4, 0.75},
        {"zv_data_saver", "bool", false, true},
        {"zv_data_saver_auto_cellular", "bool", true, false},
        {"zv_chat_font_size_v1", "double", 13.5, 17.0},
        {"zv_chat_font_color_v1", "int", QVariant(), n(0xFF336699)},
        {"zv_chat_show_time_v1", "bool", false, true},
        {"zv_chat_show_mod_btns_v1", "bool", true, false},
        {"zv_cached_user_v1", "string", QString(), QStringLiteral("{\"id\":5}")},
        {"zv_following_cache_v1_", "string", QString(), QStringLiteral("[]")},
        {"zv_recent_profiles_v1", "string", QString(), QStringLiteral("[]")},
        {"zv_search_recent_v1", "string_list", list({}), list({"sara"})},
        {"zv_continue_watching_v1", "string", QString(), QStringLiteral("[]")},
        {"zv_story_seen_users_v2", "string_list", list({}), list({"5:1700000000000"})},
        {"zv_changelog_seen_code", "int", n(0), n(12)},
        {"zv_seen_broadcast", "int", n(0), n(12)},
        {"zv_update_you_badge", "bool", false, true},
        {"zv_update_settings_badge", "bool", false, true},
        {"zv_update_badge_code", "int", n(0), n(12)},
        {"zv_mobile_device_id", "string", QString(), QStringLiteral("0123456789abcdef01234567")},
        {"zv_live_notifs", "bool", true, false},
        {"zv_quiet_hours", "bool", false, true},
        {"zv_quiet_start_h", "int", n(23), n(22)},
        {"zv_quiet_start_m", "int", n(0), n(30)},
        {"zv_quiet_end_h", "int", n(8), n(7)},
        {"zv_quiet_end_m", "int", n(0), n(15)},
        {"zv_update_notif_code", "int", n(0), n(12)},
        {"zv_live_shown_ids", "string_list", list({}), list({"3", "9"})},
        {"zv_window_geometry", "string_list", list({}), list({"10", "20", "800", "600"})},
        {"zv_window_maximized", "bool", false, true},
    };
}

} // namespace

class TestPreferenceKeys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The list holds each of these keys once and nothing else.
    void everyKeyOnce()
    {
        // Sorted lists rather than sets: a key listed twice makes the list longer and fails.
        QStringList listed;
        for (const Declared &key : declared())
            listed << key.name;
        QStringList expected;
        for (const Row &row : rows())
            expected << QString::fromLatin1(row.name);
        listed.sort();
        expected.sort();
        QCOMPARE(listed, expected);
    }

    // Of the type its files have; it reads what its reader answered before the list from an empty store
    // and from a file an earlier version left, and a write through it leaves the entry that version wrote.
    void keys_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QVariant>("fallback");
        QTest::addColumn<QVariant>("sample");
        for (const Row &row : rows())
            QTest::newRow(row.name) << QString::fromLatin1(row.name) << QString::fromLatin1(row.type) << row.fallback
                                    << row.sample;
    }
    void keys()
    {
        QFETCH(QString, name);
        QFETCH(QString, type);
        QFETCH(QVariant, fallback);
        QFETCH(QVariant, sample);
        const Declared key = find(name);
        QVERIFY2(key.read, "not in the list");
        QCOMPARE(key.type, type);
        QTemporaryDir dir;
        const QVariant read = key.read(Preferences(dir.filePath(QStringLiteral("empty.json"))));
        QCOMPARE(read.isValid(), fallback.isValid());
        if (fallback.isValid())
            QCOMPARE(read, fallback);

        // Serves twice: as the file the key must read, and as what the key's own write must leave.
        // For zv_quiet_start_h it is type int with value "22".
        const QJsonObject entry{{QStringLiteral("type"), type}, {QStringLiteral("value"), fileValue(type, sample)}};
        const QString earlier = dir.filePath(QStringLiteral("earlier.json"));
        {
            QFile file(earlier);
            QVERIFY(file.open(QIODevice::WriteOnly));
            const QJsonObject root{{QStringLiteral("format"), 1}, {QStringLiteral("values"), QJsonObject{{name, entry}}}};
            file.write(QJsonDocument(root).toJson(QJsonDocument::Compact));
        }
        QCOMPARE(key.read(Preferences(earlier)), sample);

        const QString path = dir.filePath(QStringLiteral("preferences.json"));
        {
            Preferences store(path);
            QVERIFY(key.write(store, sample));
        }
        QVERIFY(Preferences::flush());
        // The whole values object is compared, so an extra entry fails as well.
        QCOMPARE(fileValues(path), (QJsonObject{{name, entry}}));
    }
};

QTEST_GUILESS_MAIN(TestPreferenceKeys)
#include "tst_preferencekeys.moc"
