/*
 * Reads prepared home folders of other note programs and checks what an import would get from
 * them: notes, colours, frames, formatting, lists and stable ids. Most tests follow one path: a
 * fixture folder goes through rootsUnder() and findAll(), and the resulting notes are compared
 * with table rows or loaded into a text document to inspect their format. Further tests cover
 * colour matching, skipping what was already imported, and two programs that share a folder. The
 * fixtures are read in place, so reading must leave them unchanged.
 */
#include "docbuilder.h"
#include "otherstores.h"
#include "palette.h"
#include "palettematch.h"
#include "richtext.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

using namespace otherstores;
using namespace Qt::StringLiterals;

namespace {

QString fixtureHome(const QString& program)
{
    // The fixture path is a macro joined to "/import/" by the compiler, so it has to be a string
    // literal. For "xpad" the result ends in /import/xpad/home.
    return QStringLiteral(QUILLMOTE_TEST_FIXTURES "/import/") + program + u"/home"_s;
}

// The expected frames below are turned over with the 1080 of the first rectangle. The second one
// is 30 shorter, which leaves a strip where no window belongs.
const Screen screen{QRectF(0, 0, 1920, 1080), QRectF(0, 0, 1920, 1050)};

// Every file under folder with its hash, to show reading changed nothing.
QMap<QString, QByteArray> hashes(const QString& folder)
{
    QMap<QString, QByteArray> all;
    // Hidden entries are needed because programs keep their data in dot folders. Folders are
    // listed as well, so that a new or vanished empty folder also shows up as a difference.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (it.fileInfo().isDir() || !file.open(QIODevice::ReadOnly)) {
            // A folder has no content to hash, so its path alone stands for it. A file that can't
            // be opened is entered in the same way.
            all.insert(path, "dir");
            continue;
        }
        all.insert(path, QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256));
    }
    return all;
}

// Returns the first match or null. The pointer leads into found.notes, so it is valid only as long
// as found lives and its notes are not changed.
const SourceNote* noteStarting(const Found& found, const QString& firstLine)
{
    for (const SourceNote& note : found.notes) {
        if (note.firstLine.startsWith(firstLine))
            return &note;
    }
    return nullptr;
}

// The character format of the first occurrence of word in the note's rich text.
std::optional<QTextCharFormat> formatOf(const NoteData& note, const QString& word,
                                        QTextDocument& document)
{
    // The caller supplies the document, which is filled here. The result is empty if the note has
    // no rich text, if that text does not load, or if the word is not in it.
    if (!note.rtfd || !richtext::loadFlatRtfd(*note.rtfd, document))
        return std::nullopt;
    const QTextCursor found = document.find(word);
    if (found.isNull())
        return std::nullopt;
    QTextCursor inside(&document);
    // A cursor reports the format of the character before it. For a word starting at 10, position
    // 10 would give the format of the character in front of the word, while 11 gives that of its
    // first letter.
    inside.setPosition(found.selectionStart() + 1);
    return inside.charFormat();
}

} // namespace

class TestOtherStores final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs the functions by name: the one ending in _data fills a table, and its partner
    // runs once for each row. Renaming one without the other breaks the link.
    void readsEachProgram_data();
    void readsEachProgram();
    void formatting_data();
    void formatting();
    void lists_data();
    void lists();
    void copiedPaletteMatchesTheNotes();
    void nearestColour_data();
    void nearestColour();
    void importedKeysAreSkipped();
    void nothingFoundInAnEmptyHome();
    void knotesAndXfceShareTheNotesFolder();
};

// The numbers of notes and unreadable files describe the whole fixture, not the one note a row
// looks at, so they repeat in the rows that share a fixture. Adding a note to the xpad folder, for
// example, means changing all three of its rows.
void TestOtherStores::readsEachProgram_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("program");
    QTest::addColumn<int>("notes");
    QTest::addColumn<int>("unreadable");
    QTest::addColumn<QString>("firstLine"); // of one note to look at
    QTest::addColumn<qint64>("colour");
    QTest::addColumn<QRectF>("frame"); // design coordinates; null: cascaded
    QTest::addColumn<bool>("collapsed");

    // Keeps the order of the values in one place. It must follow the order of the addColumn()
    // calls above, because Qt Test assigns the values by position.
    const auto row = [](const char* name, const QString& fixture, Program program, int notes,
                        int unreadable, const QString& first, qint64 colour, QRectF frame,
                        bool collapsed) {
        QTest::newRow(name) << fixture << int(program) << notes << unreadable << first << colour
                            << frame << collapsed;
    };
    // Qt frame (x, y, w, h) on a 1080 high screen: design y = 1080 - y - h.
    row("xpad moved", u"xpad"_s, Program::Xpad, 3, 1, u"Shopping"_s, palettematch::yellow,
        QRectF(100, 1080 - 120 - 200, 260, 200), false);
    // Here the design y is 1080 - 400 - 300 = 380: the distance from the bottom of the screen to
    // the lower edge of the note.
    row("xpad own colour", u"xpad"_s, Program::Xpad, 3, 1, u"Call Anna"_s, palettematch::blue,
        QRectF(700, 1080 - 400 - 300, 377, 300), false);
    // A hidden pad is still imported, but collapsed. The null frame means that no exact place is
    // expected, just one that touches the visible area.
    row("xpad hidden", u"xpad"_s, Program::Xpad, 3, 1, u"Old idea"_s, palettematch::yellow,
        QRectF(), true);
    row("gnote", u"gnote"_s, Program::Gnote, 3, 1, u"Groceries"_s, palettematch::yellow, QRectF(),
        false);
    // The counts carry the point of this row: with the template skipped, a single note is left.
    row("tomboy frame, template skipped", u"tomboy"_s, Program::Tomboy, 1, 1, u"Trip"_s,
        palettematch::yellow, QRectF(150, 1080 - 90 - 260, 320, 260), false);
    row("knotes html", u"knotes"_s, Program::KNotes, 2, 1, u"Weekly plan"_s, palettematch::yellow,
        QRectF(), false);
    // The subject is stored in encoded form and must come out as readable text, umlaut included.
    row("knotes encoded subject", u"knotes"_s, Program::KNotes, 2, 1, u"Äpfel kaufen"_s,
        palettematch::yellow, QRectF(), false);
    row("xfce shown window", u"xfce4-notes"_s, Program::XfceNotes, 3, 0, u"Dentist"_s,
        palettematch::green, QRectF(40, 1080 - 500 - 430, 375, 430), false);
    // The second tab becomes a note of its own, 24 to the right of the first and 24 further down.
    // In design coordinates further down means a smaller y: 126 here against 150 for the first
    // tab.
    row("xfce second tab", u"xfce4-notes"_s, Program::XfceNotes, 3, 0, u"Todo"_s,
        palettematch::green, QRectF(64, 1080 - 524 - 430, 375, 430), false);
    row("xfce hidden window", u"xfce4-notes"_s, Program::XfceNotes, 3, 0, u"A tool"_s,
        palettematch::green, QRectF(), true);
    row("mint sticky", u"mint-sticky"_s, Program::MintSticky, 2, 1, u"Errands"_s,
        palettematch::blue, QRectF(60, 1080 - 80 - 220, 250, 220), false);
    // Red is imported as pink, as with the strong red in nearestColour_data().
    row("mint sticky red", u"mint-sticky"_s, Program::MintSticky, 2, 1, u"Ideas"_s,
        palettematch::pink, QRectF(400, 1080 - 300 - 180, 240, 180), false);
    row("gnome sticky", u"gnome-sticky"_s, Program::GnomeSticky, 2, 1, u"Grocery list"_s,
        palettematch::green, QRectF(), false);
    // A closed note is treated like a hidden one: it is imported and collapsed.
    row("gnome sticky closed", u"gnome-sticky"_s, Program::GnomeSticky, 2, 1, u"Closed note"_s,
        palettematch::pink, QRectF(), true);
    row("jorts", u"jorts"_s, Program::Jorts, 3, 1, u"Recipes"_s, palettematch::pink, QRectF(),
        false);
    row("jorts slate", u"jorts"_s, Program::Jorts, 3, 1, u"Commands"_s, palettematch::gray,
        QRectF(), false);
    // This note names its theme in words, and that has to lead to a palette index too.
    row("jorts theme by name", u"jorts"_s, Program::Jorts, 3, 1, u"Old format"_s,
        palettematch::blue, QRectF(), false);
}

void TestOtherStores::readsEachProgram()
{
    QFETCH(QString, fixture);
    QFETCH(int, program);
    QFETCH(int, notes);
    QFETCH(int, unreadable);
    QFETCH(QString, firstLine);
    QFETCH(qint64, colour);
    QFETCH(QRectF, frame);
    QFETCH(bool, collapsed);

    const QString home = fixtureHome(fixture);
    // Taken before the first read. Since paths are compared along with hashes, a file that was
    // added, removed or rewritten would be noticed.
    const auto before = hashes(home);
    const std::vector<Found> all = findAll(rootsUnder(home), screen);
    QCOMPARE(hashes(home), before);

    // Only the program the fixture belongs to is found there.
    QCOMPARE(all.size(), std::size_t(1));
    const Found& found = all.front();
    QCOMPARE(int(found.program), program);
    QCOMPARE(int(found.notes.size()), notes);
    QCOMPARE(int(found.unreadable.size()), unreadable);

    const SourceNote* note = noteStarting(found, firstLine);
    // Must stop the test here, because the checks below dereference the pointer.
    QVERIFY2(note, qPrintable(firstLine));
    QVERIFY(!note->sourceId.isEmpty());
    // The first line serves as a title but must also remain in the text, or the imported note
    // would lose it.
    QVERIFY(note->note.text.contains(firstLine));
    QCOMPARE(note->note.colorIndex, colour);
    // The collapsed state is optional, and a note without one counts as open.
    QCOMPARE(note->note.collapsed.value_or(false), collapsed);
    if (!frame.isNull()) {
        QCOMPARE(QRectF(note->note.x, note->note.y, note->note.w, note->note.h), frame);
    } else {
        // Inside the visible area, where the cascade of imports starts.
        QVERIFY(screen.mainVisible->intersects(
            QRectF(note->note.x, note->note.y, note->note.w, note->note.h)));
    }

    // Read again: the same ids, so a second import can tell what it brought.
    const std::vector<Found> again = findAll(rootsUnder(home), screen);
    // The sizes are compared first, so the index in the loop stays within both lists. Comparing by
    // position means that the order of the notes has to be stable as well as their ids.
    QCOMPARE(again.front().notes.size(), found.notes.size());
    for (std::size_t i = 0; i < found.notes.size(); ++i)
        QCOMPARE(again.front().notes[i].sourceId, found.notes[i].sourceId);
}

// Each property must be one of the names that formatting() has a branch for. The word is looked
// for in the first note whose text contains it, so it should be one that does not turn up earlier
// in another note or in another format.
void TestOtherStores::formatting_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("property");

    QTest::newRow("gnote bold") << u"gnote"_s << u"Bold"_s << u"bold"_s;
    QTest::newRow("gnote italic") << u"gnote"_s << u"italic"_s << u"italic"_s;
    QTest::newRow("gnote strike") << u"gnote"_s << u"struck"_s << u"strike"_s;
    QTest::newRow("gnote highlight") << u"gnote"_s << u"marked"_s << u"highlight"_s;
    QTest::newRow("gnote monospace") << u"gnote"_s << u"code"_s << u"monospace"_s;
    QTest::newRow("gnote large") << u"gnote"_s << u"big"_s << u"larger"_s;
    // The word is the visible text of the link, without a scheme; the address behind it is what
    // formatting() checks for https.
    QTest::newRow("gnote link") << u"gnote"_s << u"example.org/x"_s << u"link"_s;
    QTest::newRow("tomboy monospace") << u"tomboy"_s << u"tickets"_s << u"monospace"_s;
    QTest::newRow("knotes bold") << u"knotes"_s << u"Monday"_s << u"bold"_s;
    QTest::newRow("knotes italic") << u"knotes"_s << u"Tuesday"_s << u"italic"_s;
    QTest::newRow("knotes underline") << u"knotes"_s << u"dentist"_s << u"underline"_s;
    QTest::newRow("knotes strike") << u"knotes"_s << u"Wednesday"_s << u"strike"_s;
    QTest::newRow("knotes link") << u"knotes"_s << u"the map"_s << u"link"_s;
    QTest::newRow("mint bold") << u"mint-sticky"_s << u"Bank"_s << u"bold"_s;
    QTest::newRow("mint italic") << u"mint-sticky"_s << u"noon"_s << u"italic"_s;
    QTest::newRow("mint monospace") << u"mint-sticky"_s << u"#42"_s << u"monospace"_s;
    QTest::newRow("mint strike") << u"mint-sticky"_s << u"old one"_s << u"strike"_s;
    QTest::newRow("mint highlight") << u"mint-sticky"_s << u"new one"_s << u"highlight"_s;
    QTest::newRow("mint link") << u"mint-sticky"_s << u"https://example.org"_s << u"link"_s;
    QTest::newRow("gnome bold") << u"gnome-sticky"_s << u"Grocery list"_s << u"bold"_s;
    QTest::newRow("gnome italic") << u"gnome-sticky"_s << u"milk"_s << u"italic"_s;
    QTest::newRow("gnome underline") << u"gnome-sticky"_s << u"bread"_s << u"underline"_s;
    QTest::newRow("gnome strike") << u"gnome-sticky"_s << u"Café"_s << u"strike"_s;
    // A counter-check beside the formatted words of the same fixture: formatting must end where it
    // ended in the source and not run on into plain text.
    QTest::newRow("gnome plain") << u"gnome-sticky"_s << u"tomorrow"_s << u"plain"_s;
    QTest::newRow("gnome link") << u"gnome-sticky"_s << u"https://example.com"_s << u"link"_s;
    QTest::newRow("jorts monospace") << u"jorts"_s << u"git log"_s << u"monospace"_s;
    QTest::newRow("xpad plain") << u"xpad"_s << u"milk"_s << u"plain"_s;
}

void TestOtherStores::formatting()
{
    QFETCH(QString, fixture);
    QFETCH(QString, word);
    QFETCH(QString, property);

    const std::vector<Found> all = findAll(rootsUnder(fixtureHome(fixture)), screen);
    QCOMPARE(all.size(), std::size_t(1));
    // Stays empty if no note contains the word or if formatOf() can't find it in the rich text.
    // Both cases end at the check after the loop.
    std::optional<QTextCharFormat> format;
    QTextDocument document;
    for (const SourceNote& note : all.front().notes) {
        // This search in the plain text respects upper and lower case, while the search inside
        // formatOf() does not. The loop ends at the first note that matches, whatever formatOf()
        // returns.
        if (note.note.text.contains(word)) {
            format = formatOf(note.note, word, document);
            break;
        }
    }
    QVERIFY2(format, qPrintable(word));
    // Each branch checks one property and ignores the rest, so a bold link passes as either. For a
    // highlight any background will do, and monospace means that Menlo is among the font families.
    if (property == u"bold")
        QCOMPARE(format->fontWeight(), int(QFont::Bold));
    else if (property == u"italic")
        QVERIFY(format->fontItalic());
    else if (property == u"underline")
        QVERIFY(format->fontUnderline());
    else if (property == u"strike")
        QVERIFY(format->fontStrikeOut());
    else if (property == u"highlight")
        QVERIFY(format->background().style() != Qt::NoBrush);
    else if (property == u"monospace")
        QVERIFY(format->fontFamilies().toStringList().contains(u"Menlo"_s));
    else if (property == u"larger")
        QVERIFY(format->fontPointSize() > 14);
    else if (property == u"link")
        QVERIFY(format->anchorHref().startsWith(u"https://"_s));
    else if (property == u"plain")
        QVERIFY(format->fontWeight() != QFont::Bold && !format->fontItalic() &&
                !format->fontStrikeOut() && !format->isAnchor());
}

// Whether an item is ticked is stored on its block and not on the list. Ticked, unticked and plain
// items therefore all expect the disc style and differ in the marker alone.
void TestOtherStores::lists_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("style");  // QTextListFormat::Style
    QTest::addColumn<int>("marker"); // QTextBlockFormat::MarkerType

    const int none = int(QTextBlockFormat::MarkerType::NoMarker);
    QTest::newRow("gnote bullet") << u"gnote"_s << u"apples"_s << int(QTextListFormat::ListDisc)
                                  << none;
    QTest::newRow("tomboy bullet")
        << u"tomboy"_s << u"charger"_s << int(QTextListFormat::ListDisc) << none;
    QTest::newRow("knotes bullet")
        << u"knotes"_s << u"bring the forms"_s << int(QTextListFormat::ListDisc) << none;
    QTest::newRow("mint ticked") << u"mint-sticky"_s << u"buy stamps"_s
                                 << int(QTextListFormat::ListDisc)
                                 << int(QTextBlockFormat::MarkerType::Checked);
    QTest::newRow("mint not ticked")
        << u"mint-sticky"_s << u"post the letter"_s << int(QTextListFormat::ListDisc)
        << int(QTextBlockFormat::MarkerType::Unchecked);
    // The same words are a strike-through row in formatting_data(), so an item has to keep both
    // its bullet and its character format.
    QTest::newRow("mint bullet") << u"mint-sticky"_s << u"old one"_s
                                 << int(QTextListFormat::ListDisc) << none;
}

void TestOtherStores::lists()
{
    QFETCH(QString, fixture);
    QFETCH(QString, item);
    QFETCH(int, style);
    QFETCH(int, marker);

    const std::vector<Found> all = findAll(rootsUnder(fixtureHome(fixture)), screen);
    QCOMPARE(all.size(), std::size_t(1));
    for (const SourceNote& note : all.front().notes) {
        // A new document for each note, so that text from the note before can't be found by
        // mistake.
        QTextDocument document;
        // A note without usable rich text is passed over, not failed, since the item may be in a
        // later one.
        if (!note.note.rtfd || !richtext::loadFlatRtfd(*note.note.rtfd, document))
            continue;
        const QTextCursor found = document.find(item);
        if (found.isNull())
            continue;
        const QTextBlock block = found.block();
        // A block outside a list has no list object, so this has to be checked before the style is
        // read.
        QVERIFY2(block.textList(), qPrintable(item));
        QCOMPARE(int(block.textList()->format().style()), style);
        QCOMPARE(int(block.blockFormat().marker()), marker);
        // The marker is no part of the text: the item reads as typed.
        QVERIFY(block.text().startsWith(item));
        // The first note with the item decides the result. Getting past the loop means that no
        // note had it.
        return;
    }
    QFAIL(qPrintable(u"no note holds "_s + item));
}

void TestOtherStores::copiedPaletteMatchesTheNotes()
{
    // The import module keeps its own copy of the colours (it links no widgets).
    QCOMPARE(qsizetype(palettematch::colors().size()), Palette::colors().size());
    // The order matters as much as the colours: a note stores an index, so two palettes in
    // different order would give imported notes the wrong colour.
    for (std::size_t i = 0; i < palettematch::colors().size(); ++i)
        QCOMPARE(palettematch::colors()[i], Palette::colors().at(qsizetype(i)));
}

// Pairs close to the limits show where one colour gives way to the next. Amber has a hue of about
// 34 degrees and goes to orange, while the xpad default at about 50 goes to yellow. Violet at
// about 269 is purple, and magenta at about 304 is pink.
void TestOtherStores::nearestColour_data()
{
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<qint64>("index");

    QTest::newRow("our yellow") << palettematch::colors()[0] << palettematch::yellow;
    QTest::newRow("our orange") << palettematch::colors()[5] << palettematch::orange;
    QTest::newRow("xpad default") << QColor(255, 238, 153) << palettematch::yellow;
    QTest::newRow("strong red") << QColor(255, 0, 0) << palettematch::pink;
    QTest::newRow("magenta") << QColor(0xff, 0x7f, 0xf7) << palettematch::pink;
    // With a hue of about 174 degrees teal is nearer to pure green at 120 than to pure blue at
    // 240, yet it belongs to blue here.
    QTest::newRow("teal") << QColor(0x41, 0xff, 0xed) << palettematch::blue;
    QTest::newRow("green") << QColor(0x67, 0xff, 0x67) << palettematch::green;
    QTest::newRow("violet") << QColor(0xa5, 0x53, 0xff) << palettematch::purple;
    QTest::newRow("amber") << QColor(0xff, 0xa9, 0x39) << palettematch::orange;
    // The channels differ by no more than 2, so the faint yellow tint must not count as a colour.
    QTest::newRow("light grey") << QColor(238, 238, 236) << palettematch::gray;
    QTest::newRow("charcoal") << QColor(40, 40, 40) << palettematch::gray;
    QTest::newRow("black") << QColor(0, 0, 0) << palettematch::gray;
    QTest::newRow("white") << QColor(255, 255, 255) << palettematch::gray;
    // A colour that could not be read still needs a valid index, and gets gray.
    QTest::newRow("invalid") << QColor() << palettematch::gray;
}

void TestOtherStores::nearestColour()
{
    QFETCH(QColor, colour);
    QFETCH(qint64, index);
    QCOMPARE(palettematch::nearestIndex(colour), index);
}

// The fixture holds three notes, so the first and the last are different ones. The set of keys
// grows step by step, and the notes left over go from 3 to 2 to 1.
void TestOtherStores::importedKeysAreSkipped()
{
    const std::optional<Found> found =
        find(Program::Gnote, rootsUnder(fixtureHome(u"gnote"_s)), screen);
    QVERIFY(found);
    QSet<QString> imported;
    // With no keys yet, nothing may be held back.
    QCOMPARE(notImported(*found, imported).size(), found->notes.size());
    imported.insert(sourceKey(Program::Gnote, found->notes.front().sourceId));
    // The same id from another program is another note…
    imported.insert(sourceKey(Program::Xpad, found->notes.back().sourceId));
    const std::vector<SourceNote> rest = notImported(*found, imported);
    // One less and not two: the Xpad key has the id of the last note but must not hide a Gnote
    // note.
    QCOMPARE(rest.size(), found->notes.size() - 1);
    for (const SourceNote& note : rest)
        QVERIFY(note.sourceId != found->notes.front().sourceId);
    // … except Tomboy's, whose notes Gnote takes over with their ids.
    imported.insert(sourceKey(Program::Tomboy, found->notes.back().sourceId));
    // The keys add up: the first note is held back by its Gnote key, the last by the Tomboy key.
    QCOMPARE(notImported(*found, imported).size(), found->notes.size() - 2);
}

void TestOtherStores::nothingFoundInAnEmptyHome()
{
    QTemporaryDir home;
    // A program without data must give no entry at all, not an entry with zero notes.
    // readsEachProgram() relies on the same rule when it expects exactly one entry for each
    // fixture.
    QVERIFY(findAll(rootsUnder(home.path()), screen).empty());
}

void TestOtherStores::knotesAndXfceShareTheNotesFolder()
{
    // Both keep "notes" in the data folder: each must take only its own.
    QTemporaryDir home;
    // Lays both fixtures over each other in one home, with each file at the same relative path as
    // before.
    for (const QString& program : {u"knotes"_s, u"xfce4-notes"_s}) {
        const QString from = fixtureHome(program);
        QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString to = home.filePath(QDir(from).relativeFilePath(path));
            // The iterator lists files only, so their folders have to be made here. A folder that
            // already exists counts as success, which is needed for the shared one.
            QVERIFY(QDir().mkpath(QFileInfo(to).path()));
            // Copying does not overwrite and fails if the target exists, so the two fixtures must
            // not contain a file with the same relative path.
            QVERIFY(QFile::copy(path, to));
        }
    }
    const std::vector<Found> all = findAll(rootsUnder(home.path()), screen);
    // The counts below are those from readsEachProgram_data(), where each program is alone. A file
    // taken by the wrong program would raise the number of notes or of unreadable files.
    QCOMPARE(all.size(), std::size_t(2));
    // Checked by position, so findAll() has to report KNotes ahead of Xfce, whatever order the
    // folders are found in.
    QCOMPARE(all[0].program, Program::KNotes);
    QCOMPARE(int(all[0].notes.size()), 2);
    QCOMPARE(int(all[0].unreadable.size()), 1);
    QCOMPARE(all[1].program, Program::XfceNotes);
    QCOMPARE(int(all[1].notes.size()), 3);
    QCOMPARE(int(all[1].unreadable.size()), 0);
}

QTEST_MAIN(TestOtherStores)
#include "test_otherstores.moc"
