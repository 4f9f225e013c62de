/*
 * Reads and writes a tree of named files and folders as one little-endian byte string. Reading
 * goes from parseRoot() to parseDirectory(), which calls parseValue() for its children, which
 * calls parseDirectory() again for nested folders; one Reader carries the position through, and a
 * failed step outside the "." listing makes the whole parse come back absent. Writing measures
 * with valueSize() first, because a folder's size table stands before its contents, and putValue()
 * then emits the bytes. Both sides rely on the same order: names, sizes, values.
 */
#include "flatrtfd.h"

#include <QtEndian>

#include <unordered_set>

namespace flatrtfd {

namespace {

constexpr char magic[] = {'r', 't', 'f', 'd'};
constexpr quint32 tagFile = 1;
constexpr quint32 tagDirectory = 3;
// In place of a file's length: the page-aligned layout (length and padding follow).
constexpr quint32 alignedMarker = 0x80000000u;
// The smallest VALUE (a file tag and a length) plus its name length and size entry.
constexpr qsizetype minimumEntryBytes = 16;
constexpr quint32 attributeRecordSize = 16;

// These numbers are stored in the listing records. Reading acts on the symlink value alone; other
// kinds leave a node as its tag made it.
enum ListingKind : quint32
{
    ListedFile = 0,
    ListedDirectory = 1,
    ListedSymlink = 4,
};

const QString& listingName()
{
    static const QString name = QStringLiteral(".");
    return name;
}
const QString& preferredNameKey()
{
    static const QString name = QStringLiteral("__@PreferredName@__");
    return name;
}
const QString& utf8PreferredNameKey()
{
    static const QString name = QStringLiteral("__@UTF8PreferredName@__");
    return name;
}

// Bounds-checked little-endian reading; every failed read leaves the reader unusable
// for the caller, who gives up on the whole input.
class Reader
{
public:
    explicit Reader(QByteArrayView data, const QByteArray* owner = nullptr)
        : data_(data)
        , owner_(owner)
    {}

    // A file's bytes: a view into the owner's buffer when there is one, so a
    // note's pictures are held once, not once more for the document.
    [[nodiscard]] QByteArray take(QByteArrayView part) const
    {
        if (!owner_ || part.isEmpty())
            return part.toByteArray();
        // The copy shares the owner's block, so nothing is duplicated yet; it gives access to the
        // block's reference count.
        QByteArray whole = *owner_;
        QByteArray::DataPointer& shared = whole.data_ptr();
        if (!shared.d_ptr()) // raw data: no allocation to share
            return part.toByteArray();
        // The pointer built below takes over a reference without adding one, so it is added here;
        // without it the block would be freed while the slice still uses it. The byte after the
        // slice belongs to the next field and is no terminating NUL, so contents go by size().
        shared.d_ptr()->ref();
        return QByteArray(
            QByteArray::DataPointer(shared.d_ptr(), const_cast<char*>(part.data()), part.size()));
    }

    [[nodiscard]] qsizetype position() const { return pos_; }
    [[nodiscard]] qsizetype remaining() const { return data_.size() - pos_; }

    [[nodiscard]] bool u32(quint32& out)
    {
        if (remaining() < 4)
            return false;
        out = qFromLittleEndian<quint32>(data_.data() + pos_);
        pos_ += 4;
        return true;
    }

    [[nodiscard]] bool bytes(quint32 count, QByteArrayView& out)
    {
        // Compared in 64 bits, so that a count near 4 GiB from the input cannot wrap into a small
        // or negative number.
        if (quint64(remaining()) < count)
            return false;
        out = data_.sliced(pos_, qsizetype(count));
        pos_ += qsizetype(count);
        return true;
    }

private:
    QByteArrayView data_;
    const QByteArray* owner_ = nullptr;
    qsizetype pos_ = 0;
};

std::optional<Node> parseValue(Reader& reader, int depth);

// The "." listing: which entries are symlinks. Absent when it does not parse; a
// damaged listing costs only that knowledge, not the document.
std::optional<std::vector<std::pair<QString, quint32>>> parseListing(QByteArrayView bytes)
{
    Reader reader(bytes);
    quint32 count = 0;
    // An entry takes at least 24 bytes: name length 4, record size 4, record 16. With 240 bytes
    // left a count above 10 is refused before it can reserve memory. Empty input fails at the
    // first read, which is how a folder without a listing ends up here with no result.
    if (!reader.u32(count) || count > quint64(reader.remaining()) / 24)
        return std::nullopt;
    std::vector<std::pair<QString, quint32>> listed;
    listed.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        quint32 length = 0;
        QByteArrayView name;
        if (!reader.u32(length) || !reader.bytes(length, name))
            return std::nullopt;
        listed.emplace_back(QString::fromUtf8(name), ListedFile);
    }
    std::vector<quint32> recordSizes(count);
    for (quint32& size : recordSizes) {
        // The minimum of 16 also keeps the subtraction of 12 below from wrapping: three words are
        // read by name and at least 4 bytes are skipped.
        if (!reader.u32(size) || size < attributeRecordSize)
            return std::nullopt;
    }
    for (quint32 i = 0; i < count; ++i) {
        quint32 mtime = 0, mode = 0, kind = 0;
        QByteArrayView rest;
        if (!reader.u32(mtime) || !reader.u32(mode) || !reader.u32(kind) ||
            !reader.bytes(recordSizes[i] - 12, rest))
            return std::nullopt;
        listed[i].second = kind;
    }
    return listed;
}

std::optional<Node> parseDirectory(Reader& reader, int depth)
{
    // The root comes in at depth 0 and each nested folder one deeper, so 32 is accepted and 33
    // refused. This bounds the recursion on hostile nesting.
    if (depth > maxDepth)
        return std::nullopt;
    quint32 count = 0;
    // The count is checked against the bytes left before memory is reserved for it: 160 bytes
    // cannot hold more than 10 entries of 16.
    if (!reader.u32(count) || count > quint64(reader.remaining()) / minimumEntryBytes)
        return std::nullopt;

    std::vector<QString> names;
    names.reserve(count);
    std::unordered_set<QString> seen;
    for (quint32 i = 0; i < count; ++i) {
        quint32 length = 0;
        QByteArrayView name;
        if (!reader.u32(length) || !reader.bytes(length, name))
            return std::nullopt;
        names.push_back(QString::fromUtf8(name));
        // Duplicates are found on the decoded names, the form in which find() and the symlink
        // lookup compare them.
        if (!seen.insert(names.back()).second)
            return std::nullopt;
    }
    std::vector<quint32> sizes(count);
    for (quint32& size : sizes) {
        if (!reader.u32(size))
            return std::nullopt;
    }

    Node dir;
    dir.kind = Kind::Directory;
    dir.entries.reserve(count);
    QByteArray listing;
    QString preferred;
    QString utf8Preferred;
    for (quint32 i = 0; i < count; ++i) {
        const qsizetype start = reader.position();
        std::optional<Node> value = parseValue(reader, depth);
        // The value must use exactly the bytes the size table gives it: a plain file of 5 bytes
        // takes 4 + 4 + 5 = 13. The aligned layout counts its extra words and padding too.
        if (!value || quint64(reader.position() - start) != sizes[i])
            return std::nullopt;
        const QString& name = names[i];
        const bool special =
            name == listingName() || name == preferredNameKey() || name == utf8PreferredNameKey();
        // The three special names are read for their contents, which a folder does not have.
        if (special && value->kind != Kind::File)
            return std::nullopt;
        if (name == listingName())
            listing = std::move(value->contents);
        else if (name == preferredNameKey())
            preferred = QString::fromUtf8(value->contents);
        else if (name == utf8PreferredNameKey())
            utf8Preferred = QString::fromUtf8(value->contents);
        else
            dir.entries.push_back(Entry{name, std::move(*value)});
    }
    // The UTF-8 entry wins when both are there; the plain one is used if the other is absent or
    // empty.
    dir.preferredName = utf8Preferred.isEmpty() ? preferred : utf8Preferred;

    if (const auto listed = parseListing(listing)) {
        std::unordered_set<QString> symlinks;
        for (const auto& listedEntry : *listed) {
            if (listedEntry.second == ListedSymlink)
                symlinks.insert(listedEntry.first);
        }
        for (Entry& e : dir.entries) {
            // A symlink has the same tag as a file, so the listing alone tells them apart. A
            // folder listed as a symlink stays a folder.
            if (e.node.kind == Kind::File && symlinks.count(e.name))
                e.node.kind = Kind::Symlink;
        }
    }
    return dir;
}

std::optional<Node> parseValue(Reader& reader, int depth)
{
    quint32 tag = 0;
    if (!reader.u32(tag))
        return std::nullopt;
    if (tag == tagDirectory)
        return parseDirectory(reader, depth + 1);
    if (tag != tagFile)
        return std::nullopt;

    quint32 length = 0;
    if (!reader.u32(length))
        return std::nullopt;
    // The marker stands where the length would be; the real length, the padding's length and the
    // padding follow, and then the contents.
    if (length == alignedMarker) {
        quint32 padding = 0;
        QByteArrayView skipped;
        if (!reader.u32(length) || !reader.u32(padding) || !reader.bytes(padding, skipped))
            return std::nullopt;
    }
    QByteArrayView contents;
    if (!reader.bytes(length, contents))
        return std::nullopt;
    return file(reader.take(contents));
}

// What a directory lists besides its own entries.
bool hasListing(const Node& dir)
{
    // An empty folder is written without a "." entry. Both valueSize() and putValue() ask here,
    // since counting an entry that is not written would break the sizes.
    return !dir.entries.empty();
}

// Must match what listingBytes() writes: one entry called "a" takes 4 for the count, then 4 + 1
// for the name, 4 for the record size and 16 for the record, 29 in all.
quint64 listingSize(const Node& dir)
{
    quint64 size = 4;
    for (const Entry& e : dir.entries)
        size += 4 + quint64(e.name.toUtf8().size()) + 4 + attributeRecordSize;
    return size;
}

// A folder holding one 5-byte file "a" takes 8 for tag and count, 4 + 1 + 4 + 13 for the file and
// 4 + 1 + 4 + 37 for the listing, 76 together. A change to putValue() needs the same change here,
// or parsing rejects the sizes.
quint64 valueSize(const Node& node)
{
    if (node.kind != Kind::Directory)
        return 8 + quint64(node.contents.size());
    quint64 size = 8; // tag and count
    const auto addEntry = [&](qsizetype nameLength, quint64 value) {
        size += 4 + quint64(nameLength) + 4 + value;
    };
    for (const Entry& e : node.entries)
        addEntry(e.name.toUtf8().size(), valueSize(e.node));
    if (!node.preferredName.isEmpty()) {
        const quint64 value = 8 + quint64(node.preferredName.toUtf8().size());
        addEntry(preferredNameKey().size(), value);
        addEntry(utf8PreferredNameKey().size(), value);
    }
    if (hasListing(node))
        addEntry(listingName().size(), 8 + listingSize(node));
    return size;
}

void putU32(QByteArray& out, quint32 value)
{
    char buffer[4];
    qToLittleEndian(value, buffer);
    out.append(buffer, 4);
}

void putFile(QByteArray& out, QByteArrayView contents)
{
    putU32(out, tagFile);
    putU32(out, quint32(contents.size()));
    out.append(contents);
}

// Three runs in the same entry order: names, record sizes, records. A record is four words, time,
// mode, kind and a zero, which makes up attributeRecordSize.
QByteArray listingBytes(const Node& dir, quint32 modificationTime)
{
    QByteArray out;
    out.reserve(qsizetype(listingSize(dir)));
    putU32(out, quint32(dir.entries.size()));
    for (const Entry& e : dir.entries) {
        const QByteArray name = e.name.toUtf8();
        putU32(out, quint32(name.size()));
        out.append(name);
    }
    for (std::size_t i = 0; i < dir.entries.size(); ++i)
        putU32(out, attributeRecordSize);
    for (const Entry& e : dir.entries) {
        quint32 mode = 0644;
        quint32 kind = ListedFile;
        if (e.node.kind == Kind::Directory) {
            mode = 0755;
            kind = ListedDirectory;
        } else if (e.node.kind == Kind::Symlink) {
            mode = 0777;
            kind = ListedSymlink;
        }
        putU32(out, modificationTime);
        putU32(out, mode);
        putU32(out, kind);
        putU32(out, 0);
    }
    return out;
}

// Names, sizes and values are matched by index alone, so the three runs below must keep one order:
// children, the two preferred names, the listing last.
void putValue(QByteArray& out, const Node& node, quint32 modificationTime)
{
    if (node.kind != Kind::Directory) {
        putFile(out, node.contents);
        return;
    }
    const QByteArray preferred = node.preferredName.toUtf8();
    const QByteArray listing =
        hasListing(node) ? listingBytes(node, modificationTime) : QByteArray();

    std::vector<QByteArray> names;
    std::vector<quint64> sizes;
    for (const Entry& e : node.entries) {
        names.push_back(e.name.toUtf8());
        sizes.push_back(valueSize(e.node));
    }
    if (!node.preferredName.isEmpty()) {
        names.push_back(preferredNameKey().toUtf8());
        names.push_back(utf8PreferredNameKey().toUtf8());
        sizes.push_back(8 + quint64(preferred.size()));
        sizes.push_back(8 + quint64(preferred.size()));
    }
    if (hasListing(node)) {
        names.push_back(listingName().toUtf8());
        sizes.push_back(8 + quint64(listing.size()));
    }

    putU32(out, tagDirectory);
    putU32(out, quint32(names.size()));
    for (const QByteArray& name : names) {
        putU32(out, quint32(name.size()));
        out.append(name);
    }
    for (const quint64 size : sizes)
        putU32(out, quint32(size));
    for (const Entry& e : node.entries)
        putValue(out, e.node, modificationTime);
    if (!node.preferredName.isEmpty()) {
        putFile(out, preferred);
        putFile(out, preferred);
    }
    if (hasListing(node))
        putFile(out, listing);
}

} // namespace

Node file(QByteArray contents)
{
    Node node;
    node.kind = Kind::File;
    node.contents = std::move(contents);
    return node;
}

Node directory(std::vector<Entry> entries)
{
    Node node;
    node.kind = Kind::Directory;
    node.entries = std::move(entries);
    return node;
}

namespace {

std::optional<Node> parseRoot(Reader& reader)
{
    QByteArrayView head;
    quint32 version = 0;
    quint32 tag = 0;
    if (!reader.bytes(4, head) || head != QByteArrayView(magic, 4) || !reader.u32(version) ||
        version != 0 || !reader.u32(tag) || tag != tagDirectory)
        return std::nullopt;
    std::optional<Node> root = parseDirectory(reader, 0);
    // Bytes left over after the root folder make the input invalid as a whole.
    if (!root || reader.remaining() != 0)
        return std::nullopt;
    return root;
}

} // namespace

std::optional<Node> parse(QByteArrayView data)
{
    Reader reader(data);
    return parseRoot(reader);
}

// The nodes take their own references to the buffer, so they may outlive data itself.
std::optional<Node> parseSharing(const QByteArray& data)
{
    Reader reader(data, &data);
    return parseRoot(reader);
}

// The root should be a folder, as parse() refuses a file there. The 8 extra bytes are the magic
// and the version.
QByteArray serialize(const Node& root, quint32 modificationTime)
{
    QByteArray out;
    out.reserve(qsizetype(8 + valueSize(root)));
    out.append(magic, 4);
    putU32(out, 0);
    putValue(out, root, modificationTime);
    return out;
}

// Looks at direct children only. The pointer leads into directory and is good while its entries
// stay unchanged.
const Node* find(const Node& directory, QStringView name)
{
    for (const Entry& e : directory.entries) {
        if (e.name == name)
            return &e.node;
    }
    return nullptr;
}

} // namespace flatrtfd
