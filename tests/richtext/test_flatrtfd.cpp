/*
 * Checks that flatrtfd turns trees of files, folders and symlinks into flat bytes and back. Valid
 * input comes from fixtures saved by macOS, from serialize, or from Builder, which lays out bytes
 * by hand and so can also state wrong counts and sizes. Most checks parse such bytes and compare
 * the resulting Node tree with an expected one; the refusal tests expect parse, and in part
 * parseSharing, to return nothing. One test follows the buffer itself, because parseSharing hands
 * out contents that lie inside the input.
 */
#include "flatrtfd.h"

#include <QFile>
#include <QTest>
#include <QtEndian>

#include <algorithm>

using flatrtfd::Entry;
using flatrtfd::Kind;
using flatrtfd::Node;

// Lets a Node travel through addColumn and QFETCH as a column of test data.
Q_DECLARE_METATYPE(flatrtfd::Node)

namespace {

QByteArray fixture(const QString& name)
{
    QFile file(QStringLiteral(QUILLMOTE_TEST_FIXTURES "/flat-rtfd/") + name);
    // qFatal ends the whole run, so a missing fixture can't pass for an empty file, which the
    // refusal tests would accept as properly refused.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

// Entry order in the flat form is not meaningful: compare trees sorted by name.
Node sorted(Node node)
{
    std::sort(node.entries.begin(), node.entries.end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
    // Each folder is sorted in turn, since the order is as arbitrary below the root as in it.
    for (Entry& e : node.entries)
        e.node = sorted(std::move(e.node));
    return node;
}

// Gives one line per entry, indented by depth, so that a failed comparison shows where two trees
// part. Only the first 40 bytes of contents appear and preferredName is left out, so equal
// descriptions don't prove equal trees.
QString describe(const Node& node, int indent = 0)
{
    QString out;
    const QString pad(indent, u' ');
    for (const Entry& e : node.entries) {
        out += pad + e.name + u' ' + QString::number(int(e.node.kind)) + u' ' +
               QString::fromLatin1(e.node.contents.left(40).toHex()) + u'\n';
        if (e.node.kind == Kind::Directory)
            out += describe(e.node, indent + 2);
    }
    return out;
}

Node symlink(QByteArray target)
{
    // A symlink keeps its target in contents, where a file keeps its bytes; only the kind tells
    // them apart.
    Node node = flatrtfd::file(std::move(target));
    node.kind = Kind::Symlink;
    return node;
}

Node named(Node node, const QString& name)
{
    node.preferredName = name;
    return node;
}

// Appends the pieces of the flat form in call order. Numbers are 32-bit little-endian, and a name
// is its byte count followed by its bytes, without a terminator. Nothing is checked against what
// follows, so a test can claim any count or size it likes.
class Builder
{
public:
    Builder& u32(quint32 value)
    {
        char buffer[4];
        qToLittleEndian(value, buffer);
        bytes.append(buffer, 4);
        return *this;
    }
    Builder& raw(QByteArrayView data)
    {
        bytes.append(data);
        return *this;
    }
    Builder& header() { return raw("rtfd").u32(0); }
    Builder& name(QByteArrayView n) { return u32(quint32(n.size())).raw(n); }
    QByteArray bytes;
};

// A root directory holding TXT.rtf and one attachment whose bytes start on a page
// boundary, with the padding macOS puts before them.
QByteArray pageAligned(const QByteArray& picture, quint32 page)
{
    // This text is 9 bytes, so its value takes 8 + 9 = 17: a tag, a length and the bytes.
    const QByteArray rtf = "{\\rtf1 x}";
    Builder b;
    b.header().u32(3).u32(2).name("TXT.rtf").name("big.png");
    const quint32 rtfSize = 8 + quint32(rtf.size());
    // A directory lists all names, then all sizes, then the values. The sizes start at 8 (header)
    // + 8 (tag and count) + 11 + 11 (names) = 38.
    const qsizetype sizesAt = b.bytes.size();
    b.u32(rtfSize).u32(0); // the picture's size is patched below
    b.u32(1).u32(quint32(rtf.size())).raw(rtf);
    const qsizetype valueAt = b.bytes.size();
    // The picture's value opens with four words, 16 bytes in all: the tag, 0x80000000, the size
    // and the padding length. The first value ends at 38 + 8 + 17 = 63, so unpadded data would
    // start at 79.
    const qsizetype dataAt = valueAt + 16;
    // For a page of 4096 this gives 4096 - 79 = 4017. The outer remainder turns a full page of
    // padding into none when the data already starts on a boundary.
    const quint32 pad = quint32((page - dataAt % page) % page);
    b.u32(1).u32(0x80000000u).u32(quint32(picture.size())).u32(pad);
    b.raw(QByteArray(pad, '\0')).raw(picture);
    // An entry's size counts its four words and its padding as well as the picture. It is known
    // only now, and goes into the second size word, 4 bytes after the first.
    qToLittleEndian(quint32(16 + pad + picture.size()), b.bytes.data() + sizesAt + 4);
    Q_ASSERT((b.bytes.size() - picture.size()) % page == 0);
    return b.bytes;
}

Node nested(int depth)
{
    // The innermost directory holds the leaf, so nested(0) is already a root with one file in it.
    Node node = flatrtfd::directory({{QStringLiteral("leaf"), flatrtfd::file("x")}});
    for (int i = 0; i < depth; ++i)
        node = flatrtfd::directory({{QStringLiteral("d"), node}});
    return node;
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data fills the table for the
// slot it is named after, which then runs once per row.
class TestFlatRtfd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsMacSamples_data();
    void readsMacSamples();
    void writesTheDocumentedLayout();
    void roundTripsTrees();
    void readsPageAlignedFiles();
    void sharedContentsStayWhateverHappensToTheSource();
    void refusesFaultyInput_data();
    void refusesFaultyInput();
    void refusesEveryTruncation();
    void limitsNesting();
    void damagedListingKeepsTheFiles();
};

void TestFlatRtfd::readsMacSamples_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<Node>("expected");

    QTest::newRow("tree") << "tree.flatrtfd"
                          << flatrtfd::directory({
                                 {"TXT.rtf", flatrtfd::file("{\\rtf1 hi}")},
                                 {"pic.png", flatrtfd::file("PNGDATA")},
                                 {"lnk", symlink("/tmp/t")},
                                 {"sub", flatrtfd::directory({{"z", flatrtfd::file("Z")}})},
                             });
    QTest::newRow("named directory")
        << "named-directory.flatrtfd"
        << named(flatrtfd::directory({{"q", flatrtfd::file("Q")}}), "doc.rtfd");
    // A lone file is wrapped in a directory as the entry "..".
    QTest::newRow("regular file") << "regular-file.flatrtfd"
                                  << named(flatrtfd::directory({{"..", flatrtfd::file("abc")}}),
                                           "a.txt");
    QTest::newRow("empty directory") << "empty-directory.flatrtfd" << flatrtfd::directory({});
}

void TestFlatRtfd::readsMacSamples()
{
    QFETCH(QString, file);
    QFETCH(Node, expected);
    const std::optional<Node> tree = flatrtfd::parse(fixture(file));
    QVERIFY(tree);
    // The fixture's bytes are a temporary that is gone after this statement, so the comparison
    // below also shows that the shared contents outlive their source variable.
    const std::optional<Node> shared = flatrtfd::parseSharing(fixture(file));
    QVERIFY(shared && *shared == *tree);
    QCOMPARE(tree->kind, Kind::Directory);
    QCOMPARE(tree->preferredName, expected.preferredName);
    // The descriptions go first because they give a readable difference; the full comparison after
    // them catches what they cut off.
    QCOMPARE(describe(sorted(*tree)), describe(sorted(expected)));
    QVERIFY(sorted(*tree) == sorted(expected));
}

void TestFlatRtfd::writesTheDocumentedLayout()
{
    QCOMPARE(flatrtfd::serialize(flatrtfd::directory({}), 0), fixture("empty-directory.flatrtfd"));

    const quint32 time = 0x5f5e1000;
    Builder listing;
    // The listing takes 4 (count) + 11 (name) + 4 + 16 (four words) = 35 bytes. The time must be
    // the one passed to serialize below, or the bytes differ.
    listing.u32(1).name("TXT.rtf").u32(16).u32(time).u32(0644).u32(0).u32(0);
    Builder expected;
    // The listing is an ordinary entry named ".", placed after the real ones. Its value is a file
    // of 8 + 35 = 43 bytes, next to 8 + 2 = 10 for the text.
    expected.header().u32(3).u32(2).name("TXT.rtf").name(".");
    expected.u32(8 + 2).u32(8 + quint32(listing.bytes.size()));
    expected.u32(1).u32(2).raw("hi");
    expected.u32(1).u32(quint32(listing.bytes.size())).raw(listing.bytes);

    const Node root = flatrtfd::directory({{"TXT.rtf", flatrtfd::file("hi")}});
    QCOMPARE(flatrtfd::serialize(root, time).toHex(), expected.bytes.toHex());
}

void TestFlatRtfd::roundTripsTrees()
{
    // All 256 byte values, zero among them, show up any step that treats contents as text or stops
    // at a terminator.
    QByteArray everyByte;
    for (int i = 0; i < 256; ++i)
        everyByte.append(char(i));
    // Takes in the odd cases together: a file without bytes, an empty folder inside another, a
    // name outside ASCII and a relative link target.
    const Node tree = named(flatrtfd::directory({
                                {"TXT.rtf", flatrtfd::file("{\\rtf1 a}")},
                                {"empty", flatrtfd::file({})},
                                {"binary.bin", flatrtfd::file(everyByte)},
                                {"Bild Ä.png", flatrtfd::file("P")},
                                {"link", symlink("../elsewhere")},
                                {"folder", flatrtfd::directory({
                                               {"inner", flatrtfd::file("I")},
                                               {"hollow", flatrtfd::directory({})},
                                           })},
                            }),
                            "Notiz.rtfd");
    const QByteArray flat = flatrtfd::serialize(tree, 1700000000);
    const std::optional<Node> back = flatrtfd::parse(flat);
    QVERIFY(back);
    QVERIFY(*back == tree);
    // Writing again with the same time must give the same bytes; another time would change the
    // listing.
    QCOMPARE(flatrtfd::serialize(*back, 1700000000), flat);

    // Every file of the macOS samples survives our writer too.
    const std::optional<Node> mac = flatrtfd::parse(fixture("tree.flatrtfd"));
    QVERIFY(mac);
    const std::optional<Node> again = flatrtfd::parse(flatrtfd::serialize(*mac, 0));
    QVERIFY(again);
    QVERIFY(sorted(*again) == sorted(*mac));
}

void TestFlatRtfd::readsPageAlignedFiles()
{
    QByteArray picture(20 * 1024, '\0');
    // i * 7 alone repeats every 256 bytes. Adding i / 256 shifts each block by one, so byte 0 is 0
    // and byte 256 is 1, and a read that is off by a whole block doesn't match.
    for (int i = 0; i < picture.size(); ++i)
        picture[i] = char(i * 7 + i / 256);
    for (const quint32 page : {4096u, 16384u}) {
        const std::optional<Node> tree = flatrtfd::parse(pageAligned(picture, page));
        QVERIFY2(tree, qPrintable(QString::number(page)));
        const Node* big = flatrtfd::find(*tree, u"big.png");
        QVERIFY(big);
        QCOMPARE(big->kind, Kind::File);
        QCOMPARE(big->contents, picture);
        QCOMPARE(flatrtfd::find(*tree, u"TXT.rtf")->contents, QByteArray("{\\rtf1 x}"));
    }
}

// Files read with parseSharing point into the flat bytes instead of copying
// them (a note's pictures are held once); they stay as read when the flat
// bytes change or go, and a change to them leaves the flat bytes alone.
void TestFlatRtfd::sharedContentsStayWhateverHappensToTheSource()
{
    QByteArray picture(64 * 1024, Qt::Uninitialized);
    for (int i = 0; i < picture.size(); ++i)
        picture[i] = char(i * 31 + i / 512);
    QByteArray flat =
        flatrtfd::serialize(flatrtfd::directory({{"TXT.rtf", flatrtfd::file("{\\rtf1 x}")},
                                                 {"big.png", flatrtfd::file(picture)}}),
                            0);
    // Built from pointer and size to force a real copy. A plain assignment would share flat's
    // buffer, and a stray write into that buffer would change both sides of the comparison below.
    const QByteArray original = QByteArray(flat.constData(), flat.size());
    std::optional<Node> tree = flatrtfd::parseSharing(flat);
    QVERIFY(tree);
    QByteArray shared = flatrtfd::find(*tree, u"big.png")->contents;
    QCOMPARE(shared, picture);
    // The contents must lie within flat's own buffer, which proves that nothing was copied.
    // constData is used because data() on a non-const QByteArray may detach and move the bytes.
    QVERIFY(shared.constData() > flat.constData() &&
            shared.constData() + shared.size() <= flat.constData() + flat.size());

    QByteArray edited = shared;
    // Writing through the non-const operator has to detach edited first. Flipping a bit ensures
    // that the byte really changes.
    edited[0] = char(edited[0] ^ 1);
    QCOMPARE(flat, original);
    // The source is overwritten, grown and cleared, and the tree dropped, before shared is looked
    // at again; by then shared has to keep the bytes alive by itself.
    flat[flat.size() - 1] = 'x';
    flat.append("more");
    tree.reset();
    flat.clear();
    QCOMPARE(shared, picture);
    QVERIFY(edited != picture);
}

void TestFlatRtfd::refusesFaultyInput_data()
{
    QTest::addColumn<QByteArray>("data");
    const QByteArray sample = fixture("named-directory.flatrtfd");

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("magic only") << QByteArray("rtfd");
    QTest::newRow("wrong magic") << QByteArray("RTFD").append(sample.mid(4));
    // Byte 4 is the low byte of the little-endian word after the magic, so the word goes from 0 to
    // 1.
    QTest::newRow("version 1") << QByteArray(sample).replace(4, 1, "\x01");
    // The older pasteboard form: the same layout without the eight-byte header.
    QTest::newRow("no header") << sample.mid(8);
    QTest::newRow("root is a file") << Builder().header().u32(1).u32(1).raw("x").bytes;
    QTest::newRow("unknown tag") << Builder().header().u32(2).u32(0).bytes;
    QTest::newRow("trailing bytes") << QByteArray(sample).append('\0');
    // Only five bytes follow a count of over four billion, so the count can't be trusted for
    // reserving memory.
    QTest::newRow("huge count") << Builder().header().u32(3).u32(0xFFFFFFFF).u32(1).raw("a").bytes;
    // Read by the layout, the 9 becomes the length of a second name, and the nine bytes after it
    // fill that name exactly. Nothing is left for the sizes.
    QTest::newRow("count beyond data")
        << Builder().header().u32(3).u32(2).name("a").u32(9).u32(1).u32(1).raw("x").bytes;
    // The length fits a signed 32-bit number, but adding the 20 bytes before the name would
    // overflow one.
    QTest::newRow("name beyond data")
        << Builder().header().u32(3).u32(1).u32(0x7FFFFFF0).raw("abc").u32(0).u32(0).u32(0).bytes;
    // The contents start at byte 33, and 33 + 0xFFFFFFF0 wraps to 17 in 32 bits, a place inside
    // the data. The bounds check must not be done in that width.
    QTest::newRow("file beyond data")
        << Builder().header().u32(3).u32(1).name("a").u32(9).u32(1).u32(0xFFFFFFF0).raw("x").bytes;
    // The entry's 17 bytes are the four words and one byte of contents, which leaves no room for
    // any padding.
    QTest::newRow("padding beyond data") << Builder()
                                                .header()
                                                .u32(3)
                                                .u32(1)
                                                .name("a")
                                                .u32(17)
                                                .u32(1)
                                                .u32(0x80000000u)
                                                .u32(1)
                                                .u32(0xFFFFFF00)
                                                .raw("x")
                                                .bytes;
    // The value takes 4 + 4 + 1 = 9 bytes where the entry claims 10.
    QTest::newRow("size does not match value")
        << Builder().header().u32(3).u32(1).name("a").u32(10).u32(1).u32(1).raw("x").bytes;
    // Both values are well formed and their sizes of 9 are right, so the repeated name is the one
    // reason to refuse.
    QTest::newRow("duplicate names") << Builder()
                                            .header()
                                            .u32(3)
                                            .u32(2)
                                            .name("a")
                                            .name("a")
                                            .u32(9)
                                            .u32(9)
                                            .u32(1)
                                            .u32(1)
                                            .raw("x")
                                            .u32(1)
                                            .u32(1)
                                            .raw("y")
                                            .bytes;
    // The size of 8 matches the tag and count of an empty directory, so the refusal rests on the
    // kind of the "." entry.
    QTest::newRow("listing is a directory")
        << Builder().header().u32(3).u32(1).name(".").u32(8).u32(3).u32(0).bytes;
}

void TestFlatRtfd::refusesFaultyInput()
{
    QFETCH(QByteArray, data);
    QVERIFY(!flatrtfd::parse(data));
    QVERIFY(!flatrtfd::parseSharing(data));
}

void TestFlatRtfd::refusesEveryTruncation()
{
    for (const char* name : {"tree.flatrtfd", "named-directory.flatrtfd"}) {
        const QByteArray full = fixture(QString::fromLatin1(name));
        // The whole sample must be accepted first; otherwise every cut would be refused for some
        // other reason and the loop would prove nothing.
        QVERIFY(flatrtfd::parse(full));
        for (qsizetype length = 0; length < full.size(); ++length)
            QVERIFY2(!flatrtfd::parse(full.left(length)), qPrintable(QString::number(length)));
    }
}

void TestFlatRtfd::limitsNesting()
{
    // nested(n) is a chain of n directories below the root.
    QVERIFY(flatrtfd::parse(flatrtfd::serialize(nested(flatrtfd::maxDepth), 0)));
    QVERIFY(!flatrtfd::parse(flatrtfd::serialize(nested(flatrtfd::maxDepth + 1), 0)));

    // A chain of directory headers far deeper than the limit, each claiming one entry.
    Builder deep;
    // Written as raw bytes, so no Node tree of this depth has to be built. At 17 bytes a level
    // this is 1.7 MB, and a parser that recursed without checking the depth could exhaust the
    // stack instead of returning.
    deep.header();
    for (int i = 0; i < 100000; ++i)
        deep.u32(3).u32(1).name("d").u32(0xFFFF);
    QVERIFY(!flatrtfd::parse(deep.bytes));
}

void TestFlatRtfd::damagedListingKeepsTheFiles()
{
    // The "." entry itself is well formed: a file of 9 bytes with the right size of 17. Only what
    // its contents say is wrong, and that must not cost the user the files.
    const Builder listing = Builder().u32(5).name("x"); // claims five entries, holds one
    const QByteArray data = Builder()
                                .header()
                                .u32(3)
                                .u32(2)
                                .name("x")
                                .name(".")
                                .u32(9)
                                .u32(8 + quint32(listing.bytes.size()))
                                .u32(1)
                                .u32(1)
                                .raw("X")
                                .u32(1)
                                .u32(quint32(listing.bytes.size()))
                                .raw(listing.bytes)
                                .bytes;
    const std::optional<Node> tree = flatrtfd::parse(data);
    QVERIFY(tree);
    // The "." entry must not turn up as a file in the tree, even when its contents can't be read.
    QVERIFY(*tree == flatrtfd::directory({{"x", flatrtfd::file("X")}}));
}

// Needs no display, as it creates only a core application. The moc output is included below
// because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_GUILESS_MAIN(TestFlatRtfd)
#include "test_flatrtfd.moc"
