/*
 * Drives the storejson functions with hand-built JSON text and checks what comes back, row by row.
 * The helpers keep one sound note in two forms, raw JSON members and a NoteData, so a row can swap
 * a single member in the text and make the matching edit in the expected value. The tests fix two
 * degrees of strictness: faulty JSON or a faulty basic member costs the whole file, while a
 * misshapen history, reminder, window choice or deletion costs just itself. Other tests encode
 * values, compare exact bytes and decode them again, so the reader and the writer are held to each
 * other.
 */
#include "storejson.h"

#include <QMap>
#include <QSet>
#include <QTest>

#include <functional>
#include <limits>

using namespace Qt::StringLiterals;

// Columns made with QTest::addColumn and read with QFETCH go through Qt's meta-type system, which
// these declarations enter both types into.
Q_DECLARE_METATYPE(NoteData)
Q_DECLARE_METATYPE(StoreFile)

namespace {

// Must spell the same id as the "id" text in soundMembers(), since notes decoded from that text
// are compared with soundNote().
const QString soundId = u"6F9619FF-8B86-D011-B42D-00C04FC964FF"_s;

// Raw JSON text of each member of a sound note object.
QMap<QString, QByteArray> soundMembers()
{
    // Values are raw JSON, so strings carry their own quotes. These nine members are the required
    // ones: decodeRejects_data() loops over the keys and expects a file to be refused when one is
    // missing or null. An optional member added here would make those rows fail.
    return {
        {u"id"_s, "\"6F9619FF-8B86-D011-B42D-00C04FC964FF\""},
        {u"text"_s, "\"hi\""},
        {u"x"_s, "1.5"},
        {u"y"_s, "2"},
        {u"w"_s, "240"},
        {u"h"_s, "220"},
        {u"colorIndex"_s, "3"},
        {u"fontName"_s, "\"Menlo\""},
        {u"fontSize"_s, "14"},
    };
}

// The decoded twin of soundMembers(). A value changed in one has to be changed in the other, or
// the accepting rows compare against the wrong note.
NoteData soundNote()
{
    NoteData note;
    note.id = QUuid::fromString(soundId);
    note.text = u"hi"_s;
    note.x = 1.5;
    note.y = 2;
    note.w = 240;
    note.h = 220;
    note.colorIndex = 3;
    note.fontName = u"Menlo"_s;
    note.fontSize = 14;
    return note;
}

// The sound note with `changes` applied; an empty value removes the member.
QByteArray noteObject(const QMap<QString, QByteArray>& changes)
{
    // QMap iterates in key order, so the object lists its members sorted by key whatever order a
    // row names its changes in.
    QMap<QString, QByteArray> members = soundMembers();
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        // Because empty means removal, an empty JSON string has to be passed as its two quote
        // characters, as the "id empty" row does.
        if (it.value().isEmpty())
            members.remove(it.key());
        else
            members.insert(it.key(), it.value());
    }
    QByteArray out = "{";
    for (auto it = members.begin(); it != members.end(); ++it) {
        // A size above 1 means a member already follows the opening brace, so the first member
        // gets no comma, even when others were removed.
        if (out.size() > 1)
            out += ',';
        // Key and value are spliced in without escaping or checking. That is what lets rows insert
        // broken numbers, bad UTF-8 or even a second member hidden inside a value.
        out += '"' + it.key().toUtf8() + "\":" + it.value();
    }
    return out + '}';
}

// The version is raw JSON text too, so a row can pass null, a quoted string or a fraction.
QByteArray fileWithNotes(const QByteArrayList& notes, const QByteArray& version = "1")
{
    return "{\"notes\":[" + notes.join(',') + "],\"version\":" + version + '}';
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data runs before its
// namesake and fills the table that the namesake reads with QFETCH, once per row.
class TestStoreJson final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decodeRejects_data();
    void decodeRejects();
    void decodeAccepts_data();
    void decodeAccepts();
    void encodeLayout();
    void roundTrip_data();
    void roundTrip();
    void encodeRefusesNonFinite_data();
    void encodeRefusesNonFinite();
    void historiesAndDeletionsRoundTrip();
    void historyOfAnotherShapeIsDropped_data();
    void historyOfAnotherShapeIsDropped();
    void addedMemberOfAnotherShapeIsDropped_data();
    void addedMemberOfAnotherShapeIsDropped();
    void newerMembersAreWrittenBack();
    void notesSharingAnIdAreAllKept();
};

void TestStoreJson::decodeRejects_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // With no changes this is the plain sound note. It comes first in the rows below, so a decoder
    // that returned the notes read before the fault would be caught.
    const QByteArray sound = noteObject({});
    // A faulty note after a sound one: nothing of the file may be taken.
    auto addNote = [&](const char* name, const QMap<QString, QByteArray>& changes) {
        QTest::newRow(name) << fileWithNotes({sound, noteObject(changes)});
    };

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not JSON") << QByteArray("notes: []");
    // Cuts off the closing brace, leaving everything before it intact.
    QTest::newRow("truncated") << fileWithNotes({sound}).chopped(1);
    QTest::newRow("garbage after") << fileWithNotes({sound}) + "x";
    QTest::newRow("top level array") << "[" + fileWithNotes({sound}) + "]";
    // The byte 0xFF cannot occur anywhere in UTF-8.
    QTest::newRow("invalid UTF-8") << fileWithNotes({noteObject({{u"text"_s, "\"\xff\""}})});

    // JSON grammar: what a lenient parser would let through.
    addNote("leading zero", {{u"x"_s, "01"}});
    addNote("plus sign", {{u"x"_s, "+1"}});
    addNote("bare fraction", {{u"x"_s, ".5"}});
    addNote("trailing point", {{u"x"_s, "1."}});
    addNote("empty exponent", {{u"x"_s, "1e"}});
    addNote("NaN", {{u"x"_s, "NaN"}});
    addNote("Infinity", {{u"x"_s, "Infinity"}});
    addNote("hex number", {{u"x"_s, "0x10"}});
    addNote("single quotes", {{u"text"_s, "'hi'"}});
    // The C++ escape puts a real tab byte between the quotes. JSON wants control characters inside
    // strings escaped.
    addNote("raw control character", {{u"text"_s, "\"a\tb\""}});
    addNote("unknown escape", {{u"text"_s, "\"a\\xb\""}});
    addNote("short unicode escape", {{u"text"_s, "\"\\u12\""}});
    // These three bytes would decode to U+D800, half of a surrogate pair, which UTF-8 does not
    // allow.
    addNote("UTF-8 surrogate", {{u"text"_s, "\"\xed\xa0\x80\""}});
    // C0 AF spells '/' (0x2F) in two bytes although one is enough; UTF-8 forbids such longer
    // forms.
    addNote("overlong UTF-8", {{u"text"_s, "\"\xc0\xaf\""}});
    // E2 announces a three-byte sequence, but the closing quote comes after two.
    addNote("truncated UTF-8", {{u"text"_s, "\"\xe2\x82\""}});
    addNote("capitalised literal", {{u"collapsed"_s, "True"}});
    QTest::newRow("trailing comma in array") << "{\"notes\":[" + sound + ",],\"version\":1}";
    QTest::newRow("trailing comma in object") << QByteArray("{\"notes\":[],\"version\":1,}");
    QTest::newRow("missing colon") << QByteArray("{\"notes\" [],\"version\":1}");
    QTest::newRow("missing comma") << QByteArray("{\"notes\":[] \"version\":1}");
    QTest::newRow("comment") << QByteArray("{\"notes\":[],/* */\"version\":1}");
    QTest::newRow("unquoted key") << QByteArray("{notes:[],\"version\":1}");
    QTest::newRow("two documents") << QByteArray("{\"notes\":[],\"version\":1}{}");
    // The brackets balance and the member is an unknown one, so depth is the ground for refusal. A
    // parser recursing once per level with no limit could exhaust the stack on 100000 levels.
    QTest::newRow("deeply nested unknown member") << "{\"deep\":" + QByteArray(100000, '[') +
                                                         QByteArray(100000, ']') +
                                                         ",\"notes\":[],\"version\":1}";

    QTest::newRow("no version") << QByteArray("{\"notes\":[]}");
    QTest::newRow("version null") << fileWithNotes({}, "null");
    QTest::newRow("version string") << fileWithNotes({}, "\"1\"");
    // A whole number with a fraction part, such as 2.0, is accepted; see the "version 2.0" row of
    // decodeAccepts_data().
    QTest::newRow("version fraction") << fileWithNotes({}, "1.5");
    // This is 2^63, one more than the largest qint64.
    QTest::newRow("version beyond int64") << fileWithNotes({}, "9223372036854775808");
    QTest::newRow("no notes") << QByteArray("{\"version\":1}");
    QTest::newRow("notes null") << QByteArray("{\"notes\":null,\"version\":1}");
    QTest::newRow("notes object") << QByteArray("{\"notes\":{},\"version\":1}");
    QTest::newRow("note not object") << fileWithNotes({sound, "7"});

    // Two rows per required member: an empty value makes noteObject() leave it out, and null shows
    // that null does not count as a value here. For optional members null is accepted.
    for (const QString& key : soundMembers().keys()) {
        QTest::addRow("missing %s", qPrintable(key))
            << fileWithNotes({sound, noteObject({{key, QByteArray()}})});
        QTest::addRow("null %s", qPrintable(key))
            << fileWithNotes({sound, noteObject({{key, "null"}})});
    }
    addNote("text number", {{u"text"_s, "5"}});
    addNote("fontName bool", {{u"fontName"_s, "true"}});
    addNote("x string", {{u"x"_s, "\"1\""}});
    addNote("fontSize array", {{u"fontSize"_s, "[14]"}});
    // The largest double is about 1.8e308, so this overflows. It has to be refused, not read as
    // infinity, which encode() would then refuse to write.
    addNote("x beyond double", {{u"x"_s, "1e400"}});
    addNote("colorIndex fraction", {{u"colorIndex"_s, "2.5"}});
    // 1e19 is a whole number but lies above the qint64 maximum of about 9.22e18.
    addNote("colorIndex beyond int64", {{u"colorIndex"_s, "1e19"}});
    addNote("colorIndex string", {{u"colorIndex"_s, "\"2\""}});

    addNote("id number", {{u"id"_s, "12"}});
    // QUuid::fromString() by itself takes the braced form, so the expected shape of an id is
    // narrower than what that parser allows.
    addNote("id braces", {{u"id"_s, "\"{6F9619FF-8B86-D011-B42D-00C04FC964FF}\""}});
    addNote("id without hyphens", {{u"id"_s, "\"6F9619FF8B86D011B42D00C04FC964FF\""}});
    // Still 36 characters with four hyphens, but grouped 7-5-4-4-12 instead of 8-4-4-4-12, so
    // checking length and hyphen count would not be enough.
    addNote("id hyphen moved", {{u"id"_s, "\"6F9619F-F8B86-D011-B42D-00C04FC964FF\""}});
    addNote("id not hex", {{u"id"_s, "\"6F9619FG-8B86-D011-B42D-00C04FC964FF\""}});
    addNote("id short", {{u"id"_s, "\"6F9619FF-8B86-D011-B42D-00C04FC964F\""}});
    addNote("id empty", {{u"id"_s, "\"\""}});

    // The rtfd rows hold the reader to strict base64: the standard alphabet, padding at the end
    // and nothing between the groups. A lenient decoder would skip the bad characters and yield
    // altered bytes without notice.
    addNote("rtfd number", {{u"rtfd"_s, "1"}});
    addNote("rtfd bad character", {{u"rtfd"_s, "\"QU*D\""}});
    addNote("rtfd url alphabet", {{u"rtfd"_s, "\"-_8=\""}});
    addNote("rtfd no padding", {{u"rtfd"_s, "\"QUI\""}});
    addNote("rtfd padding inside", {{u"rtfd"_s, "\"QUI=QUJD\""}});
    // The JSON escape is valid and turns into a line feed between two complete groups, so the
    // fault shows up after unescaping.
    addNote("rtfd line break", {{u"rtfd"_s, "\"QUJD\\nQUJD\""}});
    addNote("rtfd non-ASCII", {{u"rtfd"_s, "\"QUJ\xc3\xa9\""}});
    // These optional members may be null or absent, but a value of the wrong type still costs the
    // file, unlike the reminder and window members in addedMemberOfAnotherShapeIsDropped().
    addNote("translucent string", {{u"translucent"_s, "\"true\""}});
    addNote("collapsed number", {{u"collapsed"_s, "1"}});
    addNote("expandedHeight string", {{u"expandedHeight"_s, "\"5\""}});
    addNote("expandedHeight beyond double", {{u"expandedHeight"_s, "-1e999"}});
}

void TestStoreJson::decodeRejects()
{
    QFETCH(QByteArray, bytes);
    QVERIFY(!storejson::decode(bytes).has_value());
}

void TestStoreJson::decodeAccepts_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<StoreFile>("expected");

    const NoteData sound = soundNote();
    // Each row's note follows a sound one of another id.
    NoteData before = sound;
    // The id has to differ from soundId, because decode() gives the later of two notes with one id
    // a new id and the comparison would then fail. The text in beforeObject must carry this same
    // id.
    before.id = QUuid::fromString(u"00000000-0000-4000-8000-0000000000AA"_s);
    const QByteArray beforeObject =
        noteObject({{u"id"_s, "\"00000000-0000-4000-8000-0000000000AA\""}});
    // A row states its case twice: `changes` alters the JSON text and `edit` makes the matching
    // change to the expected note. An empty edit says that the changed text must still read as the
    // plain sound note.
    auto row = [&](const char* name, const QMap<QString, QByteArray>& changes,
                   const std::function<void(NoteData&)>& edit) {
        NoteData note = sound;
        edit(note);
        QTest::newRow(name) << fileWithNotes({beforeObject, noteObject(changes)})
                            << StoreFile{1, {before, note}};
    };

    QTest::newRow("no notes") << fileWithNotes({}) << StoreFile{1, {}};
    // A version above 1 does not stop the reading, and the number is handed on as it stands.
    QTest::newRow("version 7") << fileWithNotes({noteObject({})}, "7") << StoreFile{7, {sound}};
    QTest::newRow("version 2.0") << fileWithNotes({}, "2.0") << StoreFile{2, {}};
    NoteData pinned = sound;
    // Members the reader does not know are kept as raw text. The space inside {"a": 1} below shows
    // that they are not parsed and written anew.
    pinned.otherMembers = {{u"pinned"_s, "[null]"}};
    QTest::newRow("unknown members kept as they are")
        << QByteArray("{\"extra\":{\"a\": 1},\"notes\":[" + noteObject({{u"pinned"_s, "[null]"}}) +
                      "],\"version\":1}")
        << StoreFile{1, {pinned}, {}, {{u"extra"_s, "{\"a\": 1}"}}};
    QTest::newRow("byte order mark") << "\xef\xbb\xbf" + fileWithNotes({}) << StoreFile{1, {}};
    QTest::newRow("spaced layout")
        << "\n{ \"version\" : 1 ,\r\n\t\"notes\" : [ " + noteObject({}) + " ] }\n"
        << StoreFile{1, {sound}};

    row("required only", {}, [](NoteData&) {});
    row("optionals null",
        {{u"rtfd"_s, "null"},
         {u"translucent"_s, "null"},
         {u"collapsed"_s, "null"},
         {u"expandedHeight"_s, "null"}},
        [](NoteData&) {});
    row("optionals present",
        {{u"rtfd"_s, "\"QUJD\""},
         {u"translucent"_s, "false"},
         {u"collapsed"_s, "true"},
         {u"expandedHeight"_s, "180.25"}},
        [](NoteData& n) {
            // QUJD is the base64 form of the three bytes ABC.
            n.rtfd = QByteArray("ABC");
            n.translucent = false;
            n.collapsed = true;
            n.expandedHeight = 180.25;
        });
    // The unknown "later" inside the reminder does not spoil it; the expected Reminder holds no
    // trace of it.
    row("reminder",
        {{u"reminder"_s, "{\"done\": false, \"due\": \"2026-03-29T02:30:00\", \"later\": [1], "
                         "\"repeat\": \"weekdays\", \"zone\": \"Asia/Kolkata\"}"}},
        [](NoteData& n) {
            n.reminder = Reminder{QDate(2026, 3, 29), QTime(2, 30), "Asia/Kolkata",
                                  Repeat::Weekdays,   false,        {}};
        });
    row("window choices",
        {{u"allWorkspaces"_s, "true"}, {u"windowLevel"_s, "\"below\""}, {u"textLocked"_s, "false"}},
        [](NoteData& n) {
            n.allWorkspaces = true;
            n.windowLevel = WindowLevel::Below;
            n.textLocked = false;
        });
    row("window choices null",
        {{u"allWorkspaces"_s, "null"}, {u"windowLevel"_s, "null"}, {u"textLocked"_s, "null"}},
        [](NoteData&) {});
    row("rtfd empty", {{u"rtfd"_s, "\"\""}}, [](NoteData& n) { n.rtfd = QByteArray(); });
    row("rtfd one padding", {{u"rtfd"_s, "\"QUI=\""}}, [](NoteData& n) { n.rtfd = "AB"; });
    // Case makes no difference when reading an id, though encodeLayout() expects upper case when
    // writing.
    row("lower-case id", {{u"id"_s, "\"6f9619ff-8b86-d011-b42d-00c04fc964ff\""}}, [](NoteData&) {});
    row("colorIndex 2.0", {{u"colorIndex"_s, "2.0"}}, [](NoteData& n) { n.colorIndex = 2; });
    // The index is stored as read, with no clamping to a valid colour.
    row("colorIndex out of palette", {{u"colorIndex"_s, "-40"}},
        [](NoteData& n) { n.colorIndex = -40; });
    // The magnitude 9223372036854775808 does not fit a qint64 without its minus sign, so parsing
    // the digits first and negating afterwards would overflow.
    row("colorIndex int64 limits", {{u"colorIndex"_s, "-9223372036854775808"}},
        [](NoteData& n) { n.colorIndex = std::numeric_limits<qint64>::min(); });
    row("numbers in exponent form", {{u"x"_s, "-2.5e2"}, {u"fontSize"_s, "1E1"}}, [](NoteData& n) {
        n.x = -250;
        n.fontSize = 10;
    });
    row("escaped text", {{u"text"_s, "\"a\\\"b\\\\c\\/d\\n\\u00e9\\ud83d\\ude00\""}},
        [](NoteData& n) { n.text = u"a\"b\\c/d\n\u00e9\U0001F600"_s; });
    // JSON allows '/' to be written as \/, so escapes have to be undone before the base64 check
    // sees the text.
    row("rtfd with escaped slashes", {{u"rtfd"_s, "\"ab\\/+\\/w==\""}},
        [](NoteData& n) { n.rtfd = QByteArray::fromBase64("ab/+/w=="); });
    // Underflow is treated differently from overflow: 1e-400 is nearer to zero than a double can
    // hold and becomes zero, while 1e400 costs the file.
    row("too small a number is zero", {{u"x"_s, "-1e-400"}, {u"y"_s, "0.5e-999"}}, [](NoteData& n) {
        n.x = -0.0;
        n.y = 0;
    });
    // A map can hold one "rtfd", so the second is carried inside the first one's value. The text
    // reads "rtfd":"QUJD", "rtfd": null, and the closing null leaves the note without rtfd.
    row("duplicate member, last wins", {{u"rtfd"_s, "\"QUJD\", \"rtfd\": null"}}, [](NoteData&) {});
    row("negative size kept", {{u"w"_s, "-5"}, {u"h"_s, "0"}}, [](NoteData& n) {
        n.w = -5;
        n.h = 0;
    });
}

void TestStoreJson::decodeAccepts()
{
    QFETCH(QByteArray, bytes);
    QFETCH(StoreFile, expected);
    const auto decoded = storejson::decode(bytes);
    QVERIFY(decoded.has_value());
    QCOMPARE(decoded->version, expected.version);
    // Must come before the loop: a failed QCOMPARE returns from the test, which keeps notes[i]
    // within range.
    QCOMPARE(decoded->notes.size(), expected.notes.size());
    for (std::size_t i = 0; i < expected.notes.size(); ++i)
        QVERIFY2(decoded->notes[i] == expected.notes[i], qPrintable(u"note %1"_s.arg(i)));
    QVERIFY(decoded->otherMembers == expected.otherMembers);
}

void TestStoreJson::encodeLayout()
{
    NoteData plain = soundNote();
    // Parsed from lower case, yet expected in upper case below, so the writer has to fix the case
    // itself.
    plain.id = QUuid::fromString(u"6f9619ff-8b86-d011-b42d-00c04fc964ff"_s);
    // In the expected text the tab, quotes and line feed are escaped, while the é stands as plain
    // UTF-8.
    plain.text = u"Tab\there \"q\" \u00e9\n"_s;
    NoteData full = soundNote();
    full.text = QString();
    full.x = 0.1;
    full.y = -3;
    full.colorIndex = -1;
    full.rtfd = QByteArray("ABCD");
    // An optional set to false is still written. The first note, which leaves its optionals unset,
    // shows that unset ones produce no member at all.
    full.translucent = false;
    full.collapsed = false;
    full.expandedHeight = 1e300;
    // On this date Berlin clocks jump from 02:00 to 03:00, so 02:30 does not occur there. The due
    // time must come out as the given date and time, not shifted through the zone. The snooze end
    // is different: it is a point in time, written in UTC with a Z.
    full.reminder =
        Reminder{QDate(2026, 3, 29),
                 QTime(2, 30),
                 "Europe/Berlin",
                 Repeat::Weekly,
                 true,
                 QDateTime(QDate(2026, 3, 29), QTime(1, 10), QTimeZone::utc()).toSecsSinceEpoch()};
    full.allWorkspaces = true;
    full.windowLevel = WindowLevel::Above;
    full.textLocked = true;

    // Compared byte for byte: keys in alphabetical order, four spaces per level, numbers in short
    // form (0.1, 1e+300) and a line feed at the end.
    const QByteArray expected = R"({
    "notes": [
        {
            "colorIndex": 3,
            "fontName": "Menlo",
            "fontSize": 14,
            "h": 220,
            "id": "6F9619FF-8B86-D011-B42D-00C04FC964FF",
            "text": "Tab\there \"q\" é\n",
            "w": 240,
            "x": 1.5,
            "y": 2
        },
        {
            "allWorkspaces": true,
            "collapsed": false,
            "colorIndex": -1,
            "expandedHeight": 1e+300,
            "fontName": "Menlo",
            "fontSize": 14,
            "h": 220,
            "id": "6F9619FF-8B86-D011-B42D-00C04FC964FF",
            "reminder": {
                "done": true,
                "due": "2026-03-29T02:30:00",
                "repeat": "weekly",
                "snoozedUntil": "2026-03-29T01:10:00Z",
                "zone": "Europe/Berlin"
            },
            "rtfd": "QUJDRA==",
            "text": "",
            "textLocked": true,
            "translucent": false,
            "w": 240,
            "windowLevel": "above",
            "x": 0.1,
            "y": -3
        }
    ],
    "version": 1
}
)";
    const auto bytes = storejson::encode(StoreFile{1, {plain, full}});
    QVERIFY(bytes.has_value());
    QCOMPARE(*bytes, expected);
    // A default StoreFile has version 1, and its empty note list is written as [] on one line. No
    // "deleted" member appears when there are no deletions.
    QCOMPARE(*storejson::encode(StoreFile{}),
             QByteArray("{\n    \"notes\": [],\n    \"version\": 1\n}\n"));
}

void TestStoreJson::roundTrip_data()
{
    QTest::addColumn<NoteData>("note");

    NoteData note;
    QTest::newRow("defaults") << note;

    // Values easily mistaken for "not set", such as false, 0 and empty data, which have to come
    // back as set.
    note.rtfd = QByteArray();
    note.translucent = true;
    note.collapsed = false;
    note.expandedHeight = 0;
    QTest::newRow("optionals present") << note;

    // The two flags vary along with the level, so both are tried as true and as false:
    // allWorkspaces is false for Above alone, textLocked true for Below alone.
    for (const WindowLevel level : {WindowLevel::Normal, WindowLevel::Above, WindowLevel::Below}) {
        NoteData chosen;
        chosen.allWorkspaces = level != WindowLevel::Above;
        chosen.windowLevel = level;
        chosen.textLocked = level == WindowLevel::Below;
        QTest::addRow("window level %d", int(level)) << chosen;
    }

    note = NoteData();
    QByteArray binary(1000, '\0');
    // 7 shares no factor with 256, so the first 256 bytes already take every byte value once. A
    // length of 1000 leaves one byte after 333 groups of three, which needs two padding
    // characters.
    for (int i = 0; i < binary.size(); ++i)
        binary[i] = char(i * 7);
    note.rtfd = binary;
    QTest::newRow("binary rtfd") << note;

    note = NoteData();
    note.text = u"ctl \x01\x1f\x7f nul "_s + QChar(0) + u" bmp \u4e2d\uffff astral \U0001F600"_s;
    note.fontName = u"\"Quoted\\Font/\""_s;
    QTest::newRow("text escapes") << note;

    note.text = QString(QChar(0xd800)) + u"lone"_s + QChar(0xdc00) + QChar(0xdbff);
    QTest::newRow("lone surrogates") << note;

    note = NoteData();
    // The sum is 0.30000000000000004, which needs 17 significant digits to come back as the same
    // double.
    note.x = 0.1 + 0.2;
    // The smallest positive double must not be taken for an underflow to zero on the way back.
    note.y = std::numeric_limits<double>::denorm_min();
    note.w = std::numeric_limits<double>::max();
    note.h = -std::numeric_limits<double>::min();
    note.fontSize = 9007199254740993.0;
    note.expandedHeight = 1.0 / 3.0;
    // 2^63 - 1 has no exact double, so a whole number passed through a double would come back
    // changed.
    note.colorIndex = std::numeric_limits<qint64>::max();
    QTest::newRow("extreme numbers") << note;

    note = NoteData();
    for (const Repeat repeat : {Repeat::Never, Repeat::Daily, Repeat::Weekdays, Repeat::Weekly}) {
        note.reminder = Reminder{QDate(1, 1, 1), QTime(23, 59, 59), "UTC", repeat, false, {}};
        QTest::addRow("reminder repeat %d", int(repeat)) << note;
    }
    // The snooze end of -1 is one second before 1970 and a genuine value, so -1 cannot serve as a
    // mark for "not snoozed".
    note.reminder = Reminder{QDate(2026, 12, 31), QTime(0, 0), "", Repeat::Never, true, -1};
    QTest::newRow("reminder done and snoozed") << note;
}

void TestStoreJson::roundTrip()
{
    QFETCH(NoteData, note);
    // The second note checks that the tested one, whatever bytes it holds, does not upset what
    // follows it.
    const auto bytes = storejson::encode(StoreFile{1, {note, NoteData()}});
    QVERIFY(bytes.has_value());
    const auto decoded = storejson::decode(*bytes);
    QVERIFY(decoded.has_value());
    QCOMPARE(decoded->notes.size(), std::size_t(2));
    const NoteData& back = decoded->notes.front();
    // The text fields are compared one by one first because QCOMPARE reports both values; the full
    // comparison at the end covers the remaining members.
    QCOMPARE(back.text, note.text);
    QCOMPARE(back.fontName, note.fontName);
    QCOMPARE(back.rtfd, note.rtfd);
    QVERIFY(back == note);
}

void TestStoreJson::encodeRefusesNonFinite_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<double>("value");
    const double values[] = {std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()};
    // Six fields with three values give 18 rows. JSON has no way to write NaN or infinity.
    for (const char* field : {"x", "y", "w", "h", "fontSize", "expandedHeight"}) {
        for (const double value : values)
            QTest::addRow("%s %g", field, value) << QString::fromLatin1(field) << value;
    }
}

void TestStoreJson::encodeRefusesNonFinite()
{
    QFETCH(QString, field);
    QFETCH(double, value);
    NoteData note;
    // Picks the field to spoil by name. A name outside the first five ends at expandedHeight,
    // where emplace() makes the optional hold a value, since an unset one would have nothing to
    // refuse.
    double* const target = field == u"x"_s          ? &note.x
                           : field == u"y"_s        ? &note.y
                           : field == u"w"_s        ? &note.w
                           : field == u"h"_s        ? &note.h
                           : field == u"fontSize"_s ? &note.fontSize
                                                    : &note.expandedHeight.emplace();
    *target = value;
    // The faulty note last: no partial text may come out.
    QVERIFY(!storejson::encode(StoreFile{1, {NoteData(), note}}).has_value());
}

void TestStoreJson::historiesAndDeletionsRoundTrip()
{
    NoteData note = soundNote();
    NoteHistory history;
    // The sample mixes the cases: a change at the newest count (b 7), one at an older count (a 2
    // of 3), and a set-aside entry for c, which `versions` does not mention.
    history.versions = {{u"a"_s, 3}, {u"b"_s, 7}};
    history.changes = {{u"text"_s, Dot{u"b"_s, 7}}, {u"frame"_s, Dot{u"a"_s, 2}}};
    history.besideOf = QUuid::fromString(u"00000000-0000-4000-8000-000000000001"_s);
    history.besideFrom = {{u"a"_s, 3}};
    history.setAside = {Dot{u"a"_s, 1}, Dot{u"c"_s, 4}};
    note.history = history;
    NoteData untouched = soundNote();
    // Needs an id of its own, or decode() would rename this second copy and the comparison would
    // fail.
    untouched.id = QUuid::fromString(u"00000000-0000-4000-8000-000000000002"_s);
    // An empty history is not the same as none: it has to come back as set.
    untouched.history = NoteHistory{}; // read from a file without histories, unchanged since
    const StoreFile file(1, {note, untouched},
                         {Tombstone{QUuid::fromString(u"00000000-0000-4000-8000-000000000003"_s),
                                    {{u"a"_s, 5}},
                                    {Dot{u"b"_s, 2}},
                                    1797552079248}});
    const std::optional<QByteArray> bytes = storejson::encode(file);
    QVERIFY(bytes);
    const std::optional<StoreFile> back = storejson::decode(*bytes);
    QVERIFY(back);
    QCOMPARE(*back, file);
}

void TestStoreJson::historyOfAnotherShapeIsDropped_data()
{
    QTest::addColumn<QByteArray>("history");
    QTest::newRow("not an object") << QByteArray("[1]");
    QTest::newRow("count not a number") << QByteArray(R"({"versions": {"a": "3"}})");
    QTest::newRow("count below one") << QByteArray(R"({"versions": {"a": 0}})");
    // A change names a single computer and count; two entries leave it unclear which one made the
    // change.
    QTest::newRow("change of two computers")
        << QByteArray(R"({"changes": {"text": {"a": 1, "b": 2}}, "versions": {"a": 1}})");
    QTest::newRow("beside id not a uuid")
        << QByteArray(R"({"beside": {"id": "nope", "versions": {}}, "versions": {"a": 1}})");
    QTest::newRow("set aside not a list")
        << QByteArray(R"({"setAside": {"a": 1}, "versions": {"a": 1}})");
}

// What this program adds beside the stored form never costs the file: a
// history of another shape is dropped, the note kept.
void TestStoreJson::historyOfAnotherShapeIsDropped()
{
    QFETCH(QByteArray, history);
    const std::optional<StoreFile> read =
        storejson::decode(fileWithNotes({noteObject({{u"history"_s, history}})}));
    QVERIFY(read);
    QCOMPARE(read->notes.size(), 1u);
    // Dropped as a whole: several rows hold a valid "versions" beside the faulty part, and that
    // does not survive either.
    QVERIFY(!read->notes.front().history);
    QCOMPARE(read->notes.front().text, u"hi"_s);
    // A deletion without a readable id is dropped the same way.
    const QByteArray file =
        R"({"deleted": [{"at": 1, "id": 7, "versions": {"a": 1}}], "notes": [], "version": 1})";
    // The id is a number here, so the one deletion in the list goes and the file is still read.
    const std::optional<StoreFile> stones = storejson::decode(file);
    QVERIFY(stones);
    QVERIFY(stones->tombstones.empty());
}

void TestStoreJson::addedMemberOfAnotherShapeIsDropped_data()
{
    QTest::addColumn<QString>("member");
    QTest::addColumn<QByteArray>("value");
    // Both pieces lack braces, so the rows can join them with other members into one object.
    const QByteArray zone = "\"zone\": \"Europe/Berlin\"";
    const QByteArray due = "\"due\": \"2026-12-16T09:00:00\"";
    QTest::newRow("reminder string") << u"reminder"_s << QByteArray("\"2026-12-16T09:00:00\"");
    QTest::newRow("reminder without zone") << u"reminder"_s << QByteArray("{" + due + "}");
    QTest::newRow("reminder without due") << u"reminder"_s << QByteArray("{" + zone + "}");
    // A due time is local to the named zone, so an offset of its own is another shape and costs
    // the reminder.
    QTest::newRow("reminder due with offset")
        << u"reminder"_s << QByteArray("{\"due\": \"2026-12-16T09:00:00+01:00\", " + zone + "}");
    // The right layout is not enough: month 13 makes it no date.
    QTest::newRow("reminder due not a date")
        << u"reminder"_s << QByteArray("{\"due\": \"2026-13-16T09:00:00\", " + zone + "}");
    QTest::newRow("reminder unknown repeat")
        << u"reminder"_s << QByteArray("{" + due + ", \"repeat\": \"hourly\", " + zone + "}");
    QTest::newRow("reminder done string")
        << u"reminder"_s << QByteArray("{\"done\": \"yes\", " + due + ", " + zone + "}");
    QTest::newRow("allWorkspaces number") << u"allWorkspaces"_s << QByteArray("1");
    QTest::newRow("textLocked string") << u"textLocked"_s << QByteArray("\"true\"");
    QTest::newRow("windowLevel unknown name") << u"windowLevel"_s << QByteArray("\"desktop\"");
    // Level names are matched with their case; "below" is the form that is read.
    QTest::newRow("windowLevel upper case") << u"windowLevel"_s << QByteArray("\"Below\"");
    QTest::newRow("windowLevel boolean") << u"windowLevel"_s << QByteArray("true");
    // The snooze end must say that it is UTC. Without the Z the whole reminder goes, not just the
    // snooze.
    QTest::newRow("reminder snooze without Z")
        << u"reminder"_s
        << QByteArray("{" + due + ", \"snoozedUntil\": \"2026-12-16T09:10:00\", " + zone + "}");
}

// Like the history, a reminder or a window choice of another shape (a newer
// program's) costs only itself: the note and the file are read.
void TestStoreJson::addedMemberOfAnotherShapeIsDropped()
{
    QFETCH(QString, member);
    QFETCH(QByteArray, value);
    const std::optional<StoreFile> read =
        storejson::decode(fileWithNotes({noteObject({{member, value}})}));
    QVERIFY(read);
    QCOMPARE(read->notes.size(), 1u);
    // Comparing against the plain sound note also catches a reminder that was only half read.
    QVERIFY(read->notes.front() == soundNote());
    // A JSON fault inside it is still a fault of the file.
    QVERIFY(!storejson::decode(fileWithNotes({noteObject({{member, "{\"due\": }"}})})));
}

// A newer program's members, of the file and of each note, come back byte for
// byte where they stood, whichever way the file is written.
void TestStoreJson::newerMembersAreWrittenBack()
{
    const QByteArray written = R"({
    "aFirst": true,
    "deleted": [
        {
            "at": 5,
            "id": "00000000-0000-4000-8000-000000000003",
            "versions": {"a": 1}
        }
    ],
    "layout": {
        "grid": [1, 2.50, "x"]
    },
    "notes": [
        {
            "alarm": {"at": "2026-12-24T09:00", "repeat": null},
            "colorIndex": 3,
            "fontName": "Menlo",
            "fontSize": 14,
            "h": 220,
            "id": "6F9619FF-8B86-D011-B42D-00C04FC964FF",
            "recurrence": 1e3,
            "text": "hi",
            "w": 240,
            "w\"eird": "\ud83d\ude00",
            "x": 1.5,
            "y": 2,
            "zz": []
        }
    ],
    "version": 1,
    "zLast": null
}
)";
    const std::optional<StoreFile> read = storejson::decode(written);
    QVERIFY(read);
    QCOMPARE(read->notes.size(), 1u);
    QCOMPARE(read->notes.front().text, u"hi"_s);
    // The four are alarm, recurrence, w"eird and zz; the file's own three are aFirst, layout and
    // zLast.
    QCOMPARE(read->notes.front().otherMembers.size(), 4u);
    QCOMPARE(read->otherMembers.size(), 3u);
    // A failed encode turns into empty bytes, so it shows up as a mismatch instead of reading an
    // empty optional.
    QCOMPARE(storejson::encode(*read).value_or(QByteArray()), written);

    // The way a save writes it: each note on its own, then the file around them.
    std::vector<QByteArray> notes;
    // encodeNote() and assemble() together have to produce the same bytes as encode(), so a change
    // to the layout must reach both ways of writing.
    for (const NoteData& note : read->notes)
        notes.push_back(storejson::encodeNote(note).value_or(QByteArray()));
    QCOMPARE(storejson::assemble(read->version, notes, read->tombstones, read->otherMembers),
             written);
}

// Two notes with one id would become one at the next merge: the later ones
// get ids of their own, the same ones on every computer reading the file.
void TestStoreJson::notesSharingAnIdAreAllKept()
{
    const QUuid first = QUuid::fromString(soundId);
    // A note that already has the id the second copy would get.
    const QUuid taken = QUuid::createUuidV5(first, u"copy 2"_s);
    // Three notes share soundId and the last already holds `taken`. The second note must therefore
    // avoid an id that appears further down the file, so ids have to be known before new ones are
    // handed out.
    const QByteArray bytes = fileWithNotes(
        {noteObject({{u"text"_s, "\"one\""}}), noteObject({{u"text"_s, "\"two\""}}),
         noteObject({{u"text"_s, "\"three\""}}),
         noteObject({{u"text"_s, "\"four\""},
                     {u"id"_s, '"' + taken.toByteArray(QUuid::WithoutBraces) + '"'}})});
    const std::optional<StoreFile> read = storejson::decode(bytes);
    QVERIFY(read);
    QCOMPARE(read->notes.size(), 4u);
    QSet<QUuid> ids;
    QStringList texts;
    for (const NoteData& note : read->notes) {
        ids.insert(note.id);
        texts.append(note.text);
    }
    QCOMPARE(texts, QStringList({u"one"_s, u"two"_s, u"three"_s, u"four"_s}));
    QCOMPARE(ids.size(), 4);
    // The first holder keeps the shared id, and the fourth keeps its own although the second
    // note's derived id would match it.
    QCOMPARE(read->notes[0].id, first);
    QCOMPARE(read->notes[3].id, taken);
    // Reading the same bytes again must give the renamed notes the same ids.
    const std::optional<StoreFile> again = storejson::decode(bytes);
    QVERIFY(again);
    QCOMPARE(again->notes[1].id, read->notes[1].id);
    QCOMPARE(again->notes[2].id, read->notes[2].id);
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc include below belongs
// in this file because the Q_OBJECT class is defined here and not in a header.
QTEST_GUILESS_MAIN(TestStoreJson)
#include "tst_storejson.moc"
