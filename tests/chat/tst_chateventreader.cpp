/*
 * Holds ChatEventReader::read to the outcome of ChatEventReference::read, which is taken as the
 * truth here. Both get the same bytes, and ChatEventReference::describe turns each resulting event
 * into text, so one string comparison covers all that describe writes out. A table of named rows
 * pins down single cases together with the kind each must have. A seeded Generator then makes
 * random events, and a damaged copy of each goes through the same comparison. Counters at the end
 * make the random part fail if it yields too few lines or refusals to mean anything.
 */
#include "chat/chateventreader.h"
#include "support/chateventreference.h"

#include <QRandomGenerator>
#include <QTest>

using ChatEventReader::Kind;

namespace {

// A line's JSON text in single quotes (readable in C++), as the event the socket carries.
QByteArray zvEvent(QByteArray line)
{
    // Replaces every single quote, so a row built this way can't hold an apostrophe in its text.
    // Rows that need one, or that use backslash escapes, spell out the whole event instead.
    line.replace('\'', '"');
    return "[\"zv\"," + line + "]";
}

// Puts `levels` nested brackets under a key of an otherwise good line: deep(2, '[', ']') ends in
// "extra":[[]]}]. The event's own list and the line's object add two levels of their own, which
// callers must count in.
QByteArray deep(int levels, char open, char close)
{
    return "[\"zv\",{\"id\":1,\"message\":\"x\",\"extra\":" + QByteArray(levels, open) + QByteArray(levels, close) + "}]";
}

// Random events made of what the reader has to get right: every key the chat reads and some it does
// not, in any order and twice, values of every JSON type in every key, texts with escapes, surrogates
// (paired, lone, escaped and not), control characters and multi-byte characters, numbers in every
// form, nested unknown values, white space anywhere.
class Generator
{
public:
    // The same seed gives the same run of events, so a failure comes back on the next run.
    explicit Generator(quint32 seed)
        : m_random(seed)
    {
    }

    // Builds one whole event as well-formed brackets, commas and quotes around random content;
    // plainly broken syntax is left to mutate(). The result is never empty, which mutate() relies
    // on.
    QByteArray event()
    {
        QByteArray out;
        ws(out);
        out += '[';
        ws(out);
        // Seven in eight events are named "zv" outright. The rest split evenly between the same
        // name with its v escaped, which must still match once decoded, and a name the chat has no
        // use for.
        out += pick(8) ? "\"zv\"" : pick(2) ? "\"z\\u0076\""
                                            : "\"other\"";
        // Five in six events have exactly one argument; the others have none, one or two.
        const int args = pick(6) ? 1 : int(m_random.bounded(3));
        for (int i = 0; i < args; ++i) {
            ws(out);
            out += ',';
            ws(out);
            // Nine in ten arguments are objects shaped like a chat line, the rest a value of any
            // type.
            if (pick(10))
                object(out, 0, true);
            else
                value(out, 1);
        }
        ws(out);
        out += ']';
        ws(out);
        return out;
    }

    // A byte changed, dropped or put in somewhere: mostly text that is no JSON any more.
    QByteArray mutate(QByteArray text)
    {
        // Quotes, brackets, digits and letters of the literals upset the syntax; the bytes from
        // \x80 up upset the UTF-8.
        static const char bytes[] = "\"\\[]{},:0-.eE+nutfl \x01\x7f\x80\xc3\xed\xf0\xff";
        // Needs a text that isn't empty, as there must be a byte to choose. The position is that
        // of an existing byte, so an insertion lands before it and never after the last one.
        const int at = int(m_random.bounded(int(text.size())));
        // The 1 taken off sizeof leaves out the string's closing zero byte.
        const char b = bytes[m_random.bounded(int(sizeof bytes - 1))];
        switch (m_random.bounded(3)) {
        case 0:
            // The new byte may equal the old one, or fall inside a text, so a mutated event can
            // still be valid. That is why the test asks the reference for the outcome rather than
            // expecting a refusal.
            text[at] = b;
            break;
        case 1:
            text.remove(at, 1);
            break;
        default:
            text.insert(at, b);
            break;
        }
        return text;
    }

private:
    // True in all but one of `outOf` cases: pick(8) holds seven times in eight and pick(2) is an
    // even coin. It is not a one-in-n chance, so a larger number makes the true branch more
    // common.
    bool pick(int outOf) { return m_random.bounded(outOf) != 0; }

    // Adds a single white space character one time in five, otherwise nothing. Called only between
    // tokens, where JSON allows it.
    void ws(QByteArray &out)
    {
        static const char spaces[] = " \t\n\r";
        if (m_random.bounded(5) == 0)
            out += spaces[m_random.bounded(4)];
    }

    // With `line` set, the object gets the fields of a chat line and values mostly of the fitting
    // type; without it, the same keys carry anything. `depth` counts the nesting so far and keeps
    // the recursion finite.
    void object(QByteArray &out, int depth, bool line)
    {
        // The keys with the kind of value each mostly holds: t a text, n an id, f a flag, - anything.
        static const std::pair<const char *, char> keys[] = {
            {"id", 'n'},
            {"message_id", 'n'},
            {"message", 't'},
            {"username", 't'},
            {"external_nickname", 't'},
            {"display_name", 't'},
            {"user_id", 'n'},
            {"avatar", 't'},
            {"is_streamer", 'f'},
            {"is_mod", 'f'},
            {"show_admin_badge", 'f'},
            {"is_vip", 'f'},
            {"is_subscriber", 'f'},
            {"sub_badge_filename", 't'},
            {"channel_sub_badge", 't'},
            {"site_badges", 't'},
            {"created_at", 't'},
            {"reply_to_id", 'n'},
            {"reply_message", 't'},
            {"reply_username", 't'},
            {"reply_display_name", 't'},
            {"message_type", 't'},
            {"type", 't'},
            {"data", '-'},
            {"extra", '-'},
            {"i\\u0064", 'n'},
            {"Id", '-'},
            {"message ", '-'},
            {"\\u0074ype", 't'},
        };
        out += '{';
        // Up to eleven random keys for a line and up to three for other objects, on top of the
        // fixed start below.
        int count = line ? int(m_random.bounded(12)) : int(m_random.bounded(4));
        if (line && pick(4)) {
            // Most lines carry what makes them one.
            out += pick(4) ? "\"type\":\"chat\"," : "";
            // Three in four of these starts also name a type, so untyped lines, known only by id
            // and message, come up as well.
            out += "\"id\":";
            number(out);
            out += ",\"message\":";
            text(out);
            // The comma is due only when a key follows; without the check, a count of 0 would
            // leave a trailing comma and the event would be refused.
            if (count > 0)
                out += ',';
        }
        for (int i = 0; i < count; ++i) {
            if (i > 0)
                out += ',';
            ws(out);
            // Drawn with replacement, so a key can repeat, also one from the fixed start. This is
            // what exercises the rule that the last value given wins.
            const auto &[key, kind] = keys[m_random.bounded(int(std::size(keys)))];
            out += '"';
            out += key;
            out += '"';
            ws(out);
            out += ':';
            ws(out);
            // A fitting value is likely but not certain. On a miss the chain goes on to a nested
            // object, one time in eight and only below depth 2, and else to a value of any type. A
            // nested object under "data" is built as a line again, which gives lines wrapped in an
            // envelope.
            if (line && kind == 't' && pick(6))
                text(out);
            else if (line && kind == 'n' && pick(4))
                number(out);
            else if (line && kind == 'f' && pick(4))
                out += pick(2) ? "1" : "true";
            else if (depth < 2 && m_random.bounded(8) == 0)
                object(out, depth + 1, line && std::string_view(key) == "data");
            else
                value(out, depth + 1);
            ws(out);
        }
        out += '}';
    }

    void value(QByteArray &out, int depth)
    {
        // Numbers 8 and 9 are the list and the object, the two cases that recurse. Past depth 3
        // the draw stops at 7, so only plain values are left and the nesting ends.
        switch (m_random.bounded(depth > 3 ? 8 : 10)) {
        case 0:
        case 1:
        case 2:
            text(out);
            break;
        case 3:
            out += m_random.bounded(2) ? "true" : "false";
            break;
        case 4:
            out += "null";
            break;
        case 5:
        case 6:
        case 7:
            number(out);
            break;
        case 8:
            out += '[';
            // Zero to two elements, so empty lists occur too.
            for (int i = 0, n = int(m_random.bounded(3)); i < n; ++i) {
                if (i > 0)
                    out += ',';
                value(out, depth + 1);
            }
            out += ']';
            break;
        default:
            object(out, depth + 1, false);
            break;
        }
    }

    void number(QByteArray &out)
    {
        // Each is legal JSON; malformed numbers come from mutate() and the table. Many sit at an
        // edge: 9007199254740993 is 2^53 + 1, which a double can't hold, 9223372036854775808 is
        // one past the largest 64-bit integer, 4294967297 would become 1 if cut to 32 bits, and
        // 1e-400 is too small for a double.
        static const char *const numbers[] = {
            "0",
            "-0",
            "1",
            "-1",
            "7",
            "42",
            "1.0",
            "1.5",
            "-7.9",
            "0.0001",
            "1e3",
            "1E+2",
            "2e-1",
            "1.0e0",
            "10e-1",
            "9007199254740993",
            "9223372036854775807",
            "9223372036854775808",
            "-9223372036854775808",
            "-9223372036854775809",
            "99999999999999999999",
            "1e308",
            "1e-400",
            "0.1e1",
            "123456789012",
            "1.00000000000000001",
            "4294967297",
            "2147483648",
            "-2147483649",
        };
        out += numbers[m_random.bounded(int(std::size(numbers)))];
    }

    void text(QByteArray &out)
    {
        static const char *const pieces[] = {
            "salam",
            " ",
            "  padded  ",
            "\\n",
            "\\\"",
            "\\\\",
            "\\/",
            "\\b\\f\\r\\t",
            "\\u0041",
            "\\u00e9",
            "\\u06a9",
            "\\ud83d\\ude00",
            "\\ud83d",
            "\\ude00",
            "\\uDBFF\\uDFFF",
            "\\q",
            "\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85",
            "\xf0\x9f\x98\x80",
            "\xef\xbf\xbe",
            "\xef\xb7\x90",
            "\x01\x1f",
            "\t",
            "chat",
            "MESSAGE",
            "Chat_Message",
            "zelo",
            "message",
            "pin_message",
            "12",
            " 34 ",
            "+5",
            "-6",
            "7.5",
            "",
            "\\u0000",
            "https://x.example/a b.png",
        };
        out += '"';
        // Zero to three pieces, so an empty text is common.
        for (int i = 0, n = int(m_random.bounded(4)); i < n; ++i)
            out += pieces[m_random.bounded(int(std::size(pieces)))];
        out += '"';
    }

    // Each choice draws from this one sequence, so adding, dropping or reordering a single draw
    // changes all the events after it.
    QRandomGenerator m_random;
};

} // namespace

class TestChatEventReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row: the reader takes the event as QJsonDocument and the chat's old rules took it.
    void sameAsTheParsedEvent_data()
    {
        // The kind travels as an int, and the test casts the reference's kind the same way before
        // comparing.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("kind");
        const int refused = int(Kind::Refused), ignored = int(Kind::Ignored), line = int(Kind::Line),
                  bad = int(Kind::BadLine), moderation = int(Kind::Moderation);

        QTest::newRow("plain line") << zvEvent("{'type':'message','id':5,'message':'salam','username':'ali'}") << line;
        QTest::newRow("keys in another order, white space")
            << QByteArray(" \r\n[ \"zv\" ,\t{ \"message\" : \"x\" , \"id\" : 9 ,\"type\":\"chat\" } ] \n") << line;
        // The three bytes of a UTF-8 byte order mark ahead of the list don't make the event
        // refused.
        QTest::newRow("byte order mark") << (QByteArray("\xef\xbb\xbf") + zvEvent("{'type':'chat','id':1,'message':'x'}")) << line;
        QTest::newRow("escapes") << QByteArray("[\"zv\",{\"type\":\"chat\",\"id\":1,\"message\":\"a\\nb\\\"c\\\\d\\/e\\tf\\b\\f\\r\"}]") << line;
        QTest::newRow("escaped surrogate pair")
            << QByteArray("[\"zv\",{\"type\":\"chat\",\"id\":1,\"message\":\"\\ud83d\\ude00 \\u06a9\"}]") << line;
        // Half a surrogate pair is kept as part of a line when escaped; as raw UTF-8 bytes it is
        // refused, see "UTF-8 surrogate".
        QTest::newRow("lone surrogates")
            << QByteArray("[\"zv\",{\"type\":\"chat\",\"id\":1,\"message\":\"a\\ud83d b\\ude00 c\\udbff\"}]") << line;
        QTest::newRow("unknown escape stands for itself")
            << QByteArray("[\"zv\",{\"type\":\"chat\",\"id\":1,\"message\":\"\\q\\a\"}]") << line;
        QTest::newRow("escaped key") << QByteArray("[\"zv\",{\"\\u0074ype\":\"chat\",\"i\\u0064\":3,\"message\":\"x\"}]") << line;
        // The tab between \x1f and b matters to C++: a \x escape takes in every hex digit that
        // follows, and b is one.
        QTest::newRow("raw control characters in a text")
            << QByteArray("[\"zv\",{\"type\":\"chat\",\"id\":1,\"message\":\"a\x01\x1f\tb\"}]") << line;
        // U+FFFE and U+FDD0: valid UTF-8, though Unicode sets them aside as non-characters.
        QTest::newRow("non-characters") << QByteArray("[\"zv\",{\"type\":\"chat\",\"id\":1,\"message\":\"\xef\xbf\xbe\xef\xb7\x90\"}]") << line;
        QTest::newRow("Persian and emoji")
            << QByteArray("[\"zv\",{\"type\":\"chat\",\"id\":1,\"message\":\"\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85 \xf0\x9f\x98\x80\"}]") << line;
        QTest::newRow("id beyond 2^53") << zvEvent("{'type':'chat','id':9007199254740993,'message':'x'}") << line;
        // 2^63 doesn't fit a signed 64-bit id, yet the event stays a line; the comparison with the
        // reference settles which id it gets.
        QTest::newRow("id beyond 2^63") << zvEvent("{'type':'chat','id':9223372036854775808,'message':'x'}") << line;
        QTest::newRow("negative and fractional ids")
            << zvEvent("{'type':'chat','id':-7.9,'user_id':-3,'reply_to_id':2.5e1,'message':'x'}") << line;
        QTest::newRow("exponent ids") << zvEvent("{'type':'chat','id':1e3,'message_id':2E+2,'user_id':1.0e2,'message':'x'}") << line;
        QTest::newRow("ids as texts") << zvEvent("{'type':'chat','id':' 12 ','user_id':'+5','reply_to_id':'7.5','message':'x'}") << line;
        // The kind is the same however the flags come out, so only the described events show a
        // flag read wrongly. 1.0 and 10e-1 are both the number 1 in other spellings.
        QTest::newRow("flags of every kind")
            << zvEvent("{'type':'chat','id':1,'message':'x','is_mod':1.0,'is_vip':'1','is_streamer':true,'is_subscriber':10e-1,'show_admin_badge':2}") << line;
        QTest::newRow("nulls where texts go")
            << zvEvent("{'type':'chat','id':1,'message':null,'username':null,'avatar':null,'created_at':null,'reply_message':null}") << line;
        // Unlike null in the rows above, a value of the wrong type spoils the line: the JSON is
        // sound, so it is a bad line and not a refusal.
        QTest::newRow("a number where a text goes") << zvEvent("{'type':'chat','id':1,'message':'x','username':5}") << bad;
        QTest::newRow("a list where a text goes") << zvEvent("{'type':'chat','id':1,'message':'x','avatar':[1,{'a':2}]}") << bad;
        QTest::newRow("unknown keys with nested values")
            << zvEvent("{'type':'chat','extra':{'a':[1,2,{'b':null}],'c':'d'},'id':1,'more':[[],{}],'message':'x'}") << line;
        QTest::newRow("last of a twice-given key wins") << zvEvent("{'type':'chat','id':1,'id':2,'message':'a','message':'b'}") << line;
        // A later value replaces an earlier one even when it is of the wrong type, so the good
        // text doesn't save the line.
        QTest::newRow("text then number: the number wins") << zvEvent("{'type':'chat','id':1,'message':'x','username':'a','username':3}") << bad;
        QTest::newRow("untyped line") << zvEvent("{'id':4,'message':'x'}") << line;
        QTest::newRow("untyped without id") << zvEvent("{'message':'x'}") << ignored;
        // An empty type is not the same as no type: the untyped row above with the same id and
        // message is a line.
        QTest::newRow("empty type") << zvEvent("{'type':'','id':4,'message':'x'}") << ignored;
        QTest::newRow("line under data") << zvEvent("{'type':'new','data':{'id':4,'message':'x','data':{'id':9}}}") << line;
        // The second data replaces the first, and the 5 leaves no object to read a line from.
        QTest::newRow("data given twice, last not an object")
            << zvEvent("{'type':'new','data':{'id':4,'message':'x'},'data':5}") << ignored;
        QTest::newRow("object type") << zvEvent("{'type':{'a':1},'data':{'id':4,'message':'x','type':{'k':[1]}}}") << line;
        QTest::newRow("numeric type") << zvEvent("{'type':7,'message_type':1e2,'data':{'id':4,'message':'x','type':2.5}}") << line;
        QTest::newRow("pin") << zvEvent("{'type':'pin_message','pinned':{'id':1,'message':'x'}}") << moderation;
        QTest::newRow("delete") << zvEvent("{'type':'delete_message','message_id':3}") << moderation;
        QTest::newRow("purge") << zvEvent("{'type':'purge_user_messages','user_id':3}") << moderation;
        QTest::newRow("other event name") << QByteArray("[\"viewers\",{\"type\":\"chat\",\"id\":1,\"message\":\"x\"}]") << ignored;
        QTest::newRow("escaped event name") << QByteArray("[\"z\\u0076\",{\"type\":\"chat\",\"id\":1,\"message\":\"x\"}]") << line;
        // Only the first argument counts; the good line in second place is not looked for.
        QTest::newRow("argument no object") << QByteArray("[\"zv\",\"x\",{\"type\":\"chat\",\"id\":1,\"message\":\"x\"}]") << ignored;
        QTest::newRow("no argument") << QByteArray("[\"zv\"]") << ignored;
        QTest::newRow("more arguments") << QByteArray("[\"zv\",{\"type\":\"chat\",\"id\":1,\"message\":\"x\"},[1],{\"a\":\"b\"},null]") << line;
        // The list and the object around the brackets take two levels, so nestingLimit - 2
        // brackets reach the limit exactly, and the next row goes one past it.
        QTest::newRow("deep, at the limit") << deep(ChatEventReader::nestingLimit - 2, '[', ']') << line;
        QTest::newRow("deep, past the limit") << deep(ChatEventReader::nestingLimit - 1, '[', ']') << refused;

        // Refused as a whole: nothing of the line is taken.
        QTest::newRow("empty") << QByteArray() << refused;
        QTest::newRow("white space only") << QByteArray(" \n") << refused;
        QTest::newRow("an object, no list") << QByteArray("{\"type\":\"chat\",\"id\":1,\"message\":\"x\"}") << refused;
        QTest::newRow("empty list") << QByteArray("[]") << refused;
        // A name that isn't a text refuses the event, whereas an unknown name only has it ignored.
        QTest::newRow("name no text") << QByteArray("[1,{\"type\":\"chat\",\"id\":1,\"message\":\"x\"}]") << refused;
        QTest::newRow("cut short") << QByteArray("[\"zv\",{\"type\":\"chat\",\"id\":1,\"message\":\"x\"") << refused;
        QTest::newRow("cut in a text") << QByteArray("[\"zv\",{\"type\":\"chat\",\"id\":1,\"message\":\"x") << refused;
        QTest::newRow("garbage after") << (zvEvent("{'type':'chat','id':1,'message':'x'}") + "x") << refused;
        QTest::newRow("trailing comma in object") << zvEvent("{'type':'chat','id':1,'message':'x',}") << refused;
        QTest::newRow("trailing comma in list") << QByteArray("[\"zv\",{\"type\":\"chat\",\"id\":1,\"message\":\"x\"},]") << refused;
        QTest::newRow("missing colon") << zvEvent("{'type':'chat','id' 1,'message':'x'}") << refused;
        // Spelled out in full because zvEvent() would turn the single quotes into double ones.
        QTest::newRow("single quotes") << QByteArray("[\"zv\",{'type':'chat'}]") << refused;
        QTest::newRow("bad escape") << QByteArray("[\"zv\",{\"type\":\"chat\",\"id\":1,\"message\":\"\\u12G4\"}]") << refused;
        QTest::newRow("short \\u") << QByteArray("[\"zv\",{\"type\":\"chat\",\"id\":1,\"message\":\"\\u12\"}]") << refused;
        // C0 AF is a two-byte spelling of the slash, which UTF-8 allows only as one byte. The next
        // rows hold U+D800, then U+110000, then the first two bytes of a three-byte character.
        QTest::newRow("overlong UTF-8") << QByteArray("[\"zv\",{\"type\":\"chat\",\"id\":1,\"message\":\"\xc0\xaf\"}]") << refused;
        QTest::newRow("UTF-8 surrogate") << QByteArray("[\"zv\",{\"type\":\"chat\",\"id\":1,\"message\":\"\xed\xa0\x80\"}]") << refused;
        QTest::newRow("UTF-8 past U+10FFFF") << QByteArray("[\"zv\",{\"type\":\"chat\",\"id\":1,\"message\":\"\xf4\x90\x80\x80\"}]") << refused;
        QTest::newRow("UTF-8 cut") << QByteArray("[\"zv\",{\"type\":\"chat\",\"id\":1,\"message\":\"\xe2\x82\"}]") << refused;
        // Values under keys the chat doesn't read are still checked, so a broken one refuses the
        // whole event.
        QTest::newRow("bad UTF-8 in a skipped key") << QByteArray("[\"zv\",{\"type\":\"chat\",\"id\":1,\"message\":\"x\",\"x\":\"\xff\"}]") << refused;
        QTest::newRow("bad number in a skipped key") << zvEvent("{'type':'chat','id':1,'message':'x','x':-}") << refused;
        QTest::newRow("leading plus") << zvEvent("{'type':'chat','id':+1,'message':'x'}") << refused;
        QTest::newRow("leading zero") << zvEvent("{'type':'chat','id':01,'message':'x'}") << refused;
        // 1e400 is beyond the range of a double.
        QTest::newRow("huge exponent") << zvEvent("{'type':'chat','id':1e400,'message':'x'}") << refused;
        QTest::newRow("bare dot, taken as Qt takes it") << zvEvent("{'type':'chat','id':1.,'message':'x'}") << line;
        QTest::newRow("bad literal") << zvEvent("{'type':'chat','id':1,'message':'x','x':nul}") << refused;
        QTest::newRow("capital literal") << zvEvent("{'type':'chat','id':1,'message':'x','x':True}") << refused;
    }

    void sameAsTheParsedEvent()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, kind);
        const ChatEventReader::Event reference = ChatEventReference::read(json);
        // The row's own expectation, so that a row keeps testing what it names.
        QCOMPARE(int(reference.kind), kind);
        // Comparing descriptions rather than kinds also covers the fields, and a failure prints
        // both events.
        QCOMPARE(ChatEventReference::describe(ChatEventReader::read(json)), ChatEventReference::describe(reference));
    }

    // Generated events and broken copies of them: the same outcome, line for line.
    void sameOnGeneratedEvents()
    {
        Generator gen(20261216);
        int lines = 0;
        int refused = 0;
        for (int i = 0; i < 20000; ++i) {
            const QByteArray json = gen.event();
            // The mutated copy is made from the same event, and json itself stays as it was, since
            // mutate() works on its own copy.
            for (const QByteArray &text : {json, gen.mutate(json)}) {
                const ChatEventReader::Event reference = ChatEventReference::read(text);
                lines += reference.kind == Kind::Line;
                refused += reference.kind == Kind::Refused;
                const QString got = ChatEventReference::describe(ChatEventReader::read(text));
                // Checked first so that the long message is built only on a mismatch. The event is
                // added to both sides alike, percent-encoded to keep control characters and broken
                // UTF-8 readable, so the failure shows the input without changing the verdict.
                if (got != ChatEventReference::describe(reference))
                    QCOMPARE(got + QLatin1String(" for ") + QString::fromUtf8(text.toPercentEncoding(" []{}\":,")),
                             ChatEventReference::describe(reference) + QLatin1String(" for ")
                                 + QString::fromUtf8(text.toPercentEncoding(" []{}\":,")));
            }
        }
        // The generator reaches every outcome that matters often enough to tell.
        QVERIFY2(lines > 2000, qPrintable(QString::number(lines)));
        // The loop reads 40000 texts, so each bound asks for more than one in twenty. A change to
        // the generator's odds that starves either outcome fails here instead of passing with
        // little tested.
        QVERIFY2(refused > 2000, qPrintable(QString::number(refused)));
    }
};

// Runs on a QCoreApplication, so no display is needed. The moc file is included below because the
// Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestChatEventReader)
#include "tst_chateventreader.moc"
