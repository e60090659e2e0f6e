#include "chateventreader.h"

#include "core/diag/zvlog.h"
#include "core/json/jsonreader.h"

#include <QJsonDocument>
#include <cmath>

namespace ChatEventReader {

namespace {

using Key = ChatMessage::Key;
using Value = ChatMessage::Value;
using Values = ChatMessage::Values;

// The first argument of a "zv" event as far as the chat needs it without a tree.
struct Payload
{
    Values values;
    // The last "data" key's value, when it was an object.
    std::optional<Values> data;
};

class Reader
{
public:
    explicit Reader(QByteArrayView json)
        : m_at(json.data())
        , m_end(json.data() + json.size())
    {
        // A UTF-8 byte order mark before the text is let through (only when more follows it).
        if (m_end - m_at > 3 && uchar(m_at[0]) == 0xef && uchar(m_at[1]) == 0xbb && uchar(m_at[2]) == 0xbf)
            m_at += 3;
    }

    // The event: '[' name (',' value)* ']' and nothing but white space after it. `payload` gets the
    // first argument's keys when the name is "zv" and that argument is an object.
    bool event(bool *isChat, bool *hasPayload, Payload *payload)
    {
        *isChat = false;
        *hasPayload = false;
        if (token() != '[')
            return false;
        if (!enter())
            return false;
        if (!space() || *m_at != '"')
            return false; // an empty list or a name that is no text: no event
        ++m_at;
        const char *nameStart = m_at;
        bool escaped = false;
        if (!scanString(&escaped))
            return false;
        if (!escaped) {
            *isChat = QByteArrayView(nameStart, m_at - 1 - nameStart) == "zv";
        } else {
            QString name;
            decodeEscaped(nameStart, m_at - 1, &name);
            *isChat = name == QLatin1String("zv");
        }
        bool first = true;
        for (;;) {
            const char t = token();
            if (t == ']')
                break;
            if (t != ',' || !space())
                return false;
            if (first && *isChat && *m_at == '{') {
                ++m_at;
                *hasPayload = true;
                if (!object(payload->values, &payload->data))
                    return false;
            } else if (!skipValue()) {
                return false;
            }
            first = false;
        }
        leave();
        space();
        return m_at == m_end;
    }

private:
    bool space()
    {
        while (m_at < m_end && (*m_at == ' ' || *m_at == '\t' || *m_at == '\n' || *m_at == '\r'))
            ++m_at;
        return m_at < m_end;
    }

    // The next structural character (taken), 0 for anything else or the end.
    char token()
    {
        if (!space())
            return 0;
        const char c = *m_at++;
        switch (c) {
        case '[':
        case '{':
        case ':':
        case ',':
        case ']':
        case '}':
        case '"':
            return c;
        default:
            return 0;
        }
    }

    bool enter() { return ++m_depth <= nestingLimit; }
    void leave() { --m_depth; }

    // One UTF-8 sequence as Qt's decoder takes it: no overlong forms, no surrogates, nothing past
    // U+10FFFF, none cut short.
    bool utf8(char32_t *out)
    {
        const auto *p = reinterpret_cast<const uchar *>(m_at);
        const auto *end = reinterpret_cast<const uchar *>(m_end);
        const uchar b = *p;
        if (b < 0x80) {
            *out = b;
            ++m_at;
            return true;
        }
        int more;
        char32_t c;
        char32_t least;
        if (b >= 0xc2 && b <= 0xdf) {
            more = 1;
            c = b & 0x1f;
            least = 0x80;
        } else if (b >= 0xe0 && b <= 0xef) {
            more = 2;
            c = b & 0x0f;
            least = 0x800;
        } else if (b >= 0xf0 && b <= 0xf4) {
            more = 3;
            c = b & 0x07;
            least = 0x10000;
        } else {
            return false;
        }
        if (end - p <= more)
            return false;
        for (int i = 1; i <= more; ++i) {
            if ((p[i] & 0xc0) != 0x80)
                return false;
            c = (c << 6) | (p[i] & 0x3f);
        }
        if (c < least || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff))
            return false;
        *out = c;
        m_at += more + 1;
        return true;
    }

    // Past a string's opening quote: checks it up to and past its closing quote. `escaped` tells
    // whether it holds escapes (its bytes are then no text as they stand).
    bool scanString(bool *escaped)
    {
        *escaped = false;
        while (m_at < m_end) {
            const char c = *m_at;
            if (c == '"') {
                ++m_at;
                return m_at < m_end; // a text is never the last byte of an event
            }
            if (c == '\\') {
                *escaped = true;
                ++m_at;
                if (m_at >= m_end)
                    return false;
                if (*m_at++ == 'u') {
                    if (m_end - m_at < 4)
                        return false;
                    for (int i = 0; i < 4; ++i) {
                        if (!isHex(*m_at++))
                            return false;
                    }
                }
                // Any other escaped byte stands for itself: the next sequence is checked on its own.
                continue;
            }
            if (uchar(c) < 0x80) {
                ++m_at;
                continue;
            }
            char32_t ignored;
            if (!utf8(&ignored))
                return false;
        }
        return false;
    }

    static bool isHex(char c)
    {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    }
    static char32_t hexValue(char c)
    {
        if (c >= '0' && c <= '9')
            return char32_t(c - '0');
        if (c >= 'a' && c <= 'f')
            return char32_t(c - 'a' + 10);
        return char32_t(c - 'A' + 10);
    }

    // The text of checked string bytes [from, to) that hold escapes. A \u escape is one UTF-16 unit,
    // so a pair of them makes one character and a lone one stays the lone unit.
    static void decodeEscaped(const char *from, const char *to, QString *out)
    {
        out->clear();
        out->reserve(to - from);
        const char *p = from;
        while (p < to) {
            const uchar c = uchar(*p);
            if (c == '\\') {
                const char e = p[1];
                p += 2;
                switch (e) {
                case 'b': out->append(QChar(0x08)); break;
                case 'f': out->append(QChar(0x0c)); break;
                case 'n': out->append(QChar(0x0a)); break;
                case 'r': out->append(QChar(0x0d)); break;
                case 't': out->append(QChar(0x09)); break;
                case 'u': {
                    char32_t u = 0;
                    for (int i = 0; i < 4; ++i)
                        u = (u << 4) | hexValue(p[i]);
                    p += 4;
                    out->append(QChar(char16_t(u)));
                    break;
                }
                default:
                    out->append(QChar(char16_t(uchar(e))));
                    break;
                }
                continue;
            }
            if (c < 0x80) {
                out->append(QChar(char16_t(c)));
                ++p;
                continue;
            }
            // Checked already: a whole, valid sequence.
            const int more = c >= 0xf0 ? 3 : c >= 0xe0 ? 2
                                                       : 1;
            char32_t u = c & (0x3f >> more);
            for (int i = 1; i <= more; ++i)
                u = (u << 6) | (uchar(p[i]) & 0x3f);
            p += more + 1;
            if (u >= 0x10000) {
                out->append(QChar::highSurrogate(u));
                out->append(QChar::lowSurrogate(u));
            } else {
                out->append(QChar(char16_t(u)));
            }
        }
    }

    // Past the opening quote: the string's text.
    bool string(QString *out)
    {
        const char *start = m_at;
        bool escaped = false;
        if (!scanString(&escaped))
            return false;
        const char *stop = m_at - 1;
        if (escaped)
            decodeEscaped(start, stop, out);
        else
            *out = QString::fromUtf8(start, stop - start);
        return true;
    }

    // A number as QJsonDocument reads it: it takes the longest run of the number's grammar and then
    // makes it a whole number when it is one (and fits), else a double; one that is neither is refused.
    bool number(QJsonValue *out)
    {
        const char *start = m_at;
        bool whole = true;
        if (m_at < m_end && *m_at == '-')
            ++m_at;
        if (m_at < m_end && *m_at == '0') {
            ++m_at;
        } else {
            while (m_at < m_end && *m_at >= '0' && *m_at <= '9')
                ++m_at;
        }
        if (m_at < m_end && *m_at == '.') {
            ++m_at;
            while (m_at < m_end && *m_at >= '0' && *m_at <= '9') {
                whole = whole && *m_at == '0';
                ++m_at;
            }
        }
        if (m_at < m_end && (*m_at == 'e' || *m_at == 'E')) {
            whole = false;
            ++m_at;
            if (m_at < m_end && (*m_at == '-' || *m_at == '+'))
                ++m_at;
            while (m_at < m_end && *m_at >= '0' && *m_at <= '9')
                ++m_at;
        }
        if (m_at >= m_end)
            return false;
        const QByteArray text = QByteArray::fromRawData(start, m_at - start);
        bool ok = false;
        if (whole) {
            const qlonglong n = text.toLongLong(&ok);
            if (ok) {
                if (out)
                    *out = QJsonValue(qint64(n));
                return true;
            }
        }
        const double d = text.toDouble(&ok);
        if (!ok)
            return false;
        if (out) {
            // A double that is a whole number in range is kept as that integer, as Qt keeps it.
            constexpr double limit = 9223372036854775808.0;
            if (std::trunc(d) == d && d >= -limit && d < limit)
                *out = QJsonValue(qint64(d));
            else
                *out = QJsonValue(d);
        }
        return true;
    }

    // "null", "true", "false" past their first letter, `out` (when given) getting `word`; as Qt, the
    // word must not be the end of the text.
    bool literal(const char *rest, int length, const QJsonValue &word, Value *out)
    {
        if (m_end - m_at < length + 1)
            return false;
        if (memcmp(m_at, rest, size_t(length)) != 0)
            return false;
        m_at += length;
        if (out)
            setOther(out, word);
        return true;
    }

    // Any value, checked and passed over; `out` (when given) gets a scalar as it is, a container as
    // Qt parses it. At the value's first byte (white space eaten).
    bool value(Value *out)
    {
        const char c = *m_at++;
        switch (c) {
        case '"':
            if (!out)
                return skipString();
            out->kind = Value::Text;
            return string(&out->text);
        case 'n':
            return literal("ull", 3, QJsonValue(QJsonValue::Null), out);
        case 't':
            return literal("rue", 3, QJsonValue(true), out);
        case 'f':
            return literal("alse", 4, QJsonValue(false), out);
        case '[':
        case '{': {
            const char *start = m_at - 1;
            if (!(c == '[' ? skipArray() : skipObject()))
                return false;
            if (out) {
                // Rare in a line's own keys (a list where a text belongs): Qt's own value of it.
                const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(start, m_at - start));
                setOther(out, doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object()));
            }
            return true;
        }
        case ',':
        case ']':
        case '}':
            return false;
        default: {
            --m_at;
            if (!out)
                return number(nullptr);
            QJsonValue n;
            if (!number(&n))
                return false;
            setOther(out, n);
            return true;
        }
        }
    }

    static void setOther(Value *out, QJsonValue v)
    {
        out->kind = Value::Other;
        out->text = QString();
        out->other = std::move(v);
    }

    bool skipValue() { return value(nullptr); }

    bool skipString()
    {
        bool escaped = false;
        return scanString(&escaped);
    }

    bool skipArray()
    {
        if (!enter() || !space())
            return false;
        if (*m_at == ']') {
            ++m_at;
            leave();
            return true;
        }
        for (;;) {
            if (!space() || !skipValue())
                return false;
            const char t = token();
            if (t == ']')
                break;
            if (t != ',')
                return false;
        }
        leave();
        return true;
    }

    // Members of an object past its '{'. With `values`, the chat's keys are taken into them (the last
    // of a key wins, as in Qt's object) and, with `data`, an object under "data" into that.
    bool members(Values *values, std::optional<Values> *data)
    {
        if (!enter())
            return false;
        char t = token();
        while (t == '"') {
            const char *keyStart = m_at;
            bool escaped = false;
            if (!scanString(&escaped))
                return false;
            const char *keyEnd = m_at - 1;
            if (token() != ':' || !space())
                return false;
            std::optional<Key> key;
            bool isData = false;
            if (values) {
                QByteArray decoded;
                if (escaped) {
                    QString name;
                    decodeEscaped(keyStart, keyEnd, &name);
                    decoded = name.toUtf8();
                }
                const QByteArrayView name = escaped ? QByteArrayView(decoded) : QByteArrayView(keyStart, keyEnd - keyStart);
                key = ChatMessage::keyOf(name);
                isData = data && name == "data";
            }
            if (key) {
                if (!value(&(*values)[size_t(*key)]))
                    return false;
            } else if (isData) {
                if (*m_at == '{') {
                    ++m_at;
                    data->emplace();
                    if (!members(&**data, nullptr))
                        return false;
                } else {
                    data->reset();
                    if (!skipValue())
                        return false;
                }
            } else if (!skipValue()) {
                return false;
            }
            t = token();
            if (t != ',')
                break;
            t = token();
            if (t == '}')
                return false;
        }
        if (t != '}')
            return false;
        leave();
        return true;
    }

    bool object(Values &values, std::optional<Values> *data) { return members(&values, data); }
    bool skipObject() { return members(nullptr, nullptr); }

    const char *m_at;
    const char *m_end;
    int m_depth = 0;
};

bool looksLikeMessage(const Values &v)
{
    const Value &id = v[size_t(Key::Id)];
    const bool hasId = id.kind == Value::Text || (id.kind == Value::Other && !JsonReader::absent(id.other));
    return v[size_t(Key::Message)].kind == Value::Text && hasId;
}

Event lineOf(Values &&values)
{
    Event e;
    try {
        e.line = ChatMessage::fromValues(std::move(values));
        e.kind = Kind::Line;
    } catch (const JsonReader::TypeError &) {
        ZvLog::swallowed(lcChat(), "a chat line of the wrong shape");
        e.kind = Kind::BadLine;
    }
    return e;
}

} // namespace

Event read(QByteArrayView json)
{
    Reader reader(json);
    Payload payload;
    bool isChat = false;
    bool hasPayload = false;
    if (!reader.event(&isChat, &hasPayload, &payload))
        return {};
    if (!isChat || !hasPayload)
        return {Kind::Ignored, std::nullopt};

    // The event's kind, as the service writes it under "type".
    const Value &typeValue = payload.values[size_t(Key::Type)];
    QString type;
    if (typeValue.kind == Value::Text)
        type = typeValue.text;
    else if (typeValue.kind == Value::Other && !JsonReader::absent(typeValue.other))
        type = JsonReader::textForm(typeValue.other);

    if (type == QLatin1String("pin_message") || type == QLatin1String("delete_message")
        || type == QLatin1String("ai_deleted_message") || type == QLatin1String("purge_user_messages"))
        return {Kind::Moderation, std::nullopt};
    if (type == QLatin1String("message") || type == QLatin1String("chat"))
        return lineOf(std::move(payload.values));
    if (type.isNull() && looksLikeMessage(payload.values))
        return lineOf(std::move(payload.values));
    if (payload.data && looksLikeMessage(*payload.data))
        return lineOf(std::move(*payload.data));
    return {Kind::Ignored, std::nullopt};
}

} // namespace ChatEventReader
