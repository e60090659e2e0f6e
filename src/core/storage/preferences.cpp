/*
 * Keeps typed values in a hash and hands the whole hash to FileCommitQueue as one JSON document
 * when something is set or removed. The constructor drains the queue before it reads the file into
 * m_values; from then on the getters answer from that hash alone. Each value is stored beside a
 * type tag, as in {"type":"int","value":"5"}, and load() takes an entry only when tag and value
 * fit together.
 */
#include "preferences.h"

#include "appdirs.h"
#include "filecommitqueue.h"
#include "privatefile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <memory>
#include <type_traits>

namespace {
std::unique_ptr<Preferences> &appStore()
{
    // The queue is made first so that it goes after the store, which flushes into it as it closes.
    FileCommitQueue::instance();
    static std::unique_ptr<Preferences> store;
    return store;
}

// The index is int(Type), so the order must follow the enum: Type::Double is 2 and gives "double".
// load() compares with the same words, so changing one here would make stored entries unreadable.
const char *typeName(int t)
{
    static const char *names[] = {"bool", "int", "double", "string", "string_list"};
    return names[t];
}

// `read` of the stored value, none when there is none.
template<typename Read>
auto readAs(const std::optional<QVariant> &stored, Read read) -> std::optional<std::invoke_result_t<Read, const QVariant &>>
{
    if (!stored)
        return std::nullopt;
    return read(*stored);
}
} // namespace

Preferences &Preferences::instance()
{
    auto &store = appStore();
    if (!store)
        store = std::make_unique<Preferences>(AppDirs::current().firstAvailable() + QStringLiteral("/preferences.json"));
    return *store;
}

void Preferences::reopen()
{
    // The old store's destructor flushes, so the next instance() reads a finished file. References
    // taken from instance() before this call are no longer valid.
    appStore().reset();
}

Preferences::Preferences(QString path)
    : m_path(std::move(path))
{
    // The file must hold every change made before, by this process's other stores too.
    flush();
    load();
}

Preferences::~Preferences()
{
    flush();
}

// The queue is shared by the process, so this waits for whatever else is queued there too, and it
// resets the queue's failure mark.
bool Preferences::flush()
{
    return FileCommitQueue::instance().flush();
}

void Preferences::load()
{
    // No file, as on a first start, leaves the store empty without marking it damaged.
    const auto bytes = PrivateFile::read(m_path);
    if (!bytes)
        return;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(*bytes, &error);
    // Only a document that can't be parsed or has no "values" object counts as damaged. A single
    // entry that does not fit is passed over below, and the next save leaves it out.
    if (error.error != QJsonParseError::NoError || !doc.isObject()
        || !doc.object().value(QLatin1String("values")).isObject()) {
        m_damaged = true;
        return;
    }
    const QJsonObject values = doc.object().value(QLatin1String("values")).toObject();
    for (auto it = values.begin(); it != values.end(); ++it) {
        // Something other than an object turns into an empty object here, has no type and so
        // matches no branch.
        const QJsonObject e = it.value().toObject();
        const QString type = e.value(QLatin1String("type")).toString();
        const QJsonValue v = e.value(QLatin1String("value"));
        if (type == QLatin1String("bool") && v.isBool()) {
            m_values.insert(it.key(), {Type::Bool, v.toBool()});
        } else if (type == QLatin1String("int") && v.isString()) {
            // Text that is not wholly a number, such as "12x", or that exceeds 64 bits clears ok,
            // and the entry is skipped.
            bool ok = false;
            const qint64 n = v.toString().toLongLong(&ok);
            if (ok)
                m_values.insert(it.key(), {Type::Int, n});
        } else if (type == QLatin1String("double") && v.isDouble()) {
            m_values.insert(it.key(), {Type::Double, v.toDouble()});
        } else if (type == QLatin1String("string") && v.isString()) {
            m_values.insert(it.key(), {Type::String, v.toString()});
        } else if (type == QLatin1String("string_list") && v.isArray()) {
            QStringList list;
            // An element that is not a string becomes an empty one, so the list keeps its length.
            for (const QJsonValue &s : v.toArray())
                list << s.toString();
            m_values.insert(it.key(), {Type::StringList, list});
        }
    }
}

bool Preferences::save()
{
    if (m_damaged && QFile::exists(m_path)) {
        // Keep what could not be read instead of silently writing over it.
        const QString aside = m_path + QStringLiteral(".damaged");
        // QFile::copy does not overwrite, so an earlier copy has to go first.
        QFile::remove(aside);
        QFile::copy(m_path, aside);
    }
    // The document holds every value, not just the changed one. That is why the queue may drop an
    // older document still waiting: after setting a and then b, the second document has both.
    QJsonObject values;
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it) {
        QJsonObject e;
        e.insert(QStringLiteral("type"), QLatin1String(typeName(int(it->type))));
        switch (it->type) {
        case Type::Bool: e.insert(QStringLiteral("value"), it->value.toBool()); break;
        // As text: JSON numbers are doubles to most readers and would lose bits past 2^53.
        case Type::Int: e.insert(QStringLiteral("value"), QString::number(it->value.toLongLong())); break;
        case Type::Double: e.insert(QStringLiteral("value"), it->value.toDouble()); break;
        case Type::String: e.insert(QStringLiteral("value"), it->value.toString()); break;
        case Type::StringList: e.insert(QStringLiteral("value"), QJsonArray::fromStringList(it->value.toStringList())); break;
        }
        values.insert(it.key(), e);
    }
    QJsonObject root;
    root.insert(QStringLiteral("format"), 1);
    root.insert(QStringLiteral("values"), values);
    if (!FileCommitQueue::instance().write(m_path, QJsonDocument(root).toJson(QJsonDocument::Compact)))
        return false;
    // The mark is cleared only once the write has been staged; after a failure the next save sets
    // the damaged file aside again.
    m_damaged = false;
    return true;
}

bool Preferences::set(const QString &key, Type type, QVariant value)
{
    // Memory changes first and stays changed when save() fails: false means the value is not
    // queued for the disk, though getters already answer it. A value of another type under the
    // same key is replaced.
    m_values.insert(key, {type, std::move(value)});
    return save();
}

std::optional<QVariant> Preferences::get(const QString &key, Type type) const
{
    const auto it = m_values.constFind(key);
    // There is no conversion between types: a key set with setInt(5) answers nothing to
    // getDouble().
    if (it == m_values.cend() || it->type != type)
        return std::nullopt;
    return it->value;
}

std::optional<bool> Preferences::getBool(const QString &key) const
{
    return readAs(get(key, Type::Bool), [](const QVariant &v) { return v.toBool(); });
}

std::optional<qint64> Preferences::getInt(const QString &key) const
{
    return readAs(get(key, Type::Int), [](const QVariant &v) { return v.toLongLong(); });
}

std::optional<double> Preferences::getDouble(const QString &key) const
{
    return readAs(get(key, Type::Double), [](const QVariant &v) { return v.toDouble(); });
}

std::optional<QString> Preferences::getString(const QString &key) const
{
    return readAs(get(key, Type::String), [](const QVariant &v) { return v.toString(); });
}

std::optional<QStringList> Preferences::getStringList(const QString &key) const
{
    return readAs(get(key, Type::StringList), [](const QVariant &v) { return v.toStringList(); });
}

// The tag comes from the setter called, not from the QVariant, so it decides which getter finds
// the value later.
bool Preferences::setBool(const QString &key, bool value) { return set(key, Type::Bool, value); }
bool Preferences::setInt(const QString &key, qint64 value) { return set(key, Type::Int, value); }
bool Preferences::setDouble(const QString &key, double value) { return set(key, Type::Double, value); }
bool Preferences::setString(const QString &key, const QString &value) { return set(key, Type::String, value); }
bool Preferences::setStringList(const QString &key, const QStringList &value) { return set(key, Type::StringList, value); }

bool Preferences::remove(const QString &key)
{
    // A key that is not there counts as removed, and nothing is written.
    if (!m_values.remove(key))
        return true;
    return save();
}
