// Pictures, attachments and fields: \pict with its hex or \bin data, the
// \NeXTGraphic references of an RTFD package, and HYPERLINK fields.

#include "codepages.h"
#include "rtfreader_p.h"

#include <algorithm>

namespace rtf::reader {
namespace {

// Collects pictures, attachment references and fields while a document is read, and puts the
// finished pictures at the cursor. A keyword handler appends an entry to m_pictures or m_fields
// and stores its index in the current group, so that later words and data find the entry through
// that group. Instruction text gathers in m_fields until the result starts; hyperlinkTarget() then
// turns it into the address at the same index of m_hrefs. Picture bytes and names gather in a
// Picture until finishPicture() inserts it.
void field(Reader& r, const Word&)
{
    r.m_fields.emplace_back();
    r.m_hrefs.emplace_back();
    r.top().field = static_cast<int>(r.m_fields.size()) - 1;
}

// With a negative index there is no field entry to collect into, so the instruction's text is
// skipped.
void fieldInstruction(Reader& r, const Word&)
{
    Group& g = r.top();
    g.dest = g.field >= 0 ? Dest::FieldInst : Dest::Skip;
}

// The instruction is complete once the result starts: a link's text gets its address.
void fieldResult(Reader& r, const Word&)
{
    Group& g = r.top();
    if (g.field < 0)
        return;
    QString& href = r.m_hrefs[static_cast<std::size_t>(g.field)];
    href = hyperlinkTarget(r.m_fields[static_cast<std::size_t>(g.field)]);
    r.m_formatCache.clear();
    // An instruction that is no link gives an empty address, and its result keeps the field the
    // group already had.
    if (!href.isEmpty())
        g.chr.field = g.field;
}

void picture(Reader& r, const Word&)
{
    r.m_pictures.emplace_back();
    r.top().dest = Dest::Pict;
    r.top().pict = static_cast<int>(r.m_pictures.size()) - 1;
}

// {\*\shppict {\pict ...}}: the picture inside is read.
void shapePicture(Reader&, const Word&) {}

void nextGraphic(Reader& r, const Word&)
{
    r.m_pictures.emplace_back();
    r.m_pictures.back().nextGraphic = true;
    r.top().dest = Dest::NeXTGraphic;
    r.top().pict = static_cast<int>(r.m_pictures.size()) - 1;
}

// The name stands before \width and \height, so the first of them closes it, and later text in the
// group no longer joins it.
void graphicWidth(Reader& r, const Word& w)
{
    r.endName(r.picture());
    r.picture().goalW = w.param;
}

void graphicHeight(Reader& r, const Word& w)
{
    r.endName(r.picture());
    r.picture().goalH = w.param;
}

// A template makes a plain function of its own for each kind, which a table row can hold.
template<Picture::Kind kind>
void pictureKind(Reader& r, const Word&)
{
    r.picture().kind = kind;
}

template<int Picture::*member>
void pictureSize(Reader& r, const Word& w)
{
    r.picture().*member = w.param;
}

constexpr KeywordRow kRows[] = {
    {"field", inText, field},
    {"fldinst", inText, fieldInstruction, 0, true},
    {"fldrslt", inText, fieldResult},
    {"pict", inText, picture, 0, true},
    {"shppict", inText, shapePicture, 0, true},
    {"NeXTGraphic", inText, nextGraphic},
    {"width", in(Dest::NeXTGraphic), graphicWidth},
    {"height", in(Dest::NeXTGraphic), graphicHeight},
    {"pngblip", in(Dest::Pict), pictureKind<Picture::Kind::Png>},
    {"jpegblip", in(Dest::Pict), pictureKind<Picture::Kind::Jpeg>},
    {"emfblip", in(Dest::Pict), pictureKind<Picture::Kind::Emf>},
    {"wmetafile", in(Dest::Pict), pictureKind<Picture::Kind::Wmf>},
    {"picw", in(Dest::Pict), pictureSize<&Picture::picw>},
    {"pich", in(Dest::Pict), pictureSize<&Picture::pich>},
    {"picwgoal", in(Dest::Pict), pictureSize<&Picture::goalW>},
    {"pichgoal", in(Dest::Pict), pictureSize<&Picture::goalH>},
    {"picscalex", in(Dest::Pict), pictureSize<&Picture::scaleX>},
    {"picscaley", in(Dest::Pict), pictureSize<&Picture::scaleY>},
};

} // namespace

std::span<const KeywordRow> pictureKeywords()
{
    return kRows;
}

// The address of a HYPERLINK field instruction: `HYPERLINK "address"`, with
// switches such as \l "anchor" allowed before or after.
QString hyperlinkTarget(const QString& instruction)
{
    const QString s = instruction.trimmed();
    if (!s.startsWith(QLatin1String("HYPERLINK"), Qt::CaseInsensitive))
        return {};
    QString address;
    QString anchor;
    // 9 is the length of HYPERLINK. For `HYPERLINK "a.html" \l "top"` the loop finds the address
    // a.html, then the switch, then the anchor, and the result is a.html#top.
    qsizetype i = 9;
    bool nextIsAnchor = false;
    while (i < s.size()) {
        const QChar c = s.at(i);
        if (c.isSpace()) {
            ++i;
            continue;
        }
        QString token;
        bool quoted = false;
        if (c == QLatin1Char('"')) {
            quoted = true;
            const qsizetype end = s.indexOf(QLatin1Char('"'), i + 1);
            // A quote left open takes the rest of the instruction, and i moves to the end so that
            // the loop stops.
            token = s.mid(i + 1, end < 0 ? -1 : end - i - 1);
            i = end < 0 ? s.size() : end + 1;
        } else {
            qsizetype end = i;
            while (end < s.size() && !s.at(end).isSpace())
                ++end;
            token = s.mid(i, end - i);
            i = end;
        }
        // A quoted token is no switch, so an address that begins with a backslash is kept.
        if (!quoted && token.startsWith(QLatin1Char('\\'))) {
            nextIsAnchor = token == QLatin1String("\\l");
            continue;
        }
        if (nextIsAnchor)
            anchor = token;
        else if (address.isEmpty())
            address = token;
        nextIsAnchor = false;
    }
    if (!anchor.isEmpty())
        return address + QLatin1Char('#') + anchor;
    return address;
}

// Hex digits of the picture's data; anything else between them is ignored.
void Reader::pictureByte(unsigned char b)
{
    Picture& p = picture();
    const int d = hexDigit(static_cast<char>(b));
    if (d < 0)
        return;
    // high keeps the first digit of a pair, or -1, in the picture itself, so a line break may
    // stand between the two. 4 and then f give 4 * 16 + 15 = 79, the byte 0x4f.
    if (p.high < 0) {
        p.high = d;
    } else {
        p.data.append(static_cast<char>(p.high * 16 + d));
        p.high = -1;
    }
}

// Bytes are kept undecoded because one character may need several. A change between hex and plain
// bytes decodes the run so far, as the two use different encodings.
void Reader::appendName(Picture& picture, char byte, bool hex)
{
    if (picture.nameDone)
        return;
    if (!picture.nameBytes.isEmpty() && picture.nameBytesHex != hex)
        picture.name = nameOf(picture), picture.nameBytes.clear();
    picture.nameBytesHex = hex;
    picture.nameBytes.append(byte);
}

// Waiting bytes are decoded first, so that the name keeps its order.
void Reader::appendName(Picture& picture, const QString& text)
{
    if (picture.nameDone)
        return;
    picture.name = nameOf(picture) + text;
    picture.nameBytes.clear();
}

QString Reader::nameOf(const Picture& picture) const
{
    if (picture.nameBytes.isEmpty())
        return picture.name;
    return picture.name + (picture.nameBytesHex
                               ? codepages::decode(m_ansiCodePage, picture.nameBytes)
                               : QString::fromUtf8(picture.nameBytes));
}

void Reader::endName(Picture& picture)
{
    if (!picture.nameDone)
        picture.name = nameOf(picture), picture.nameBytes.clear();
    picture.nameDone = true;
}

void Reader::finishPicture(const Picture& p)
{
    // Twips to points, then the scale in percent: 1440 at 50 gives 72 * 0.5 = 36. A goal of zero
    // or less gives 0, which stands for no size.
    const auto size = [](int goal, int scale) {
        return goal > 0 ? goal / 20.0 * std::clamp(scale, 1, 10000) / 100.0 : 0.0;
    };
    // This may switch m_cursor between the main and the scratch document, so it has to come before
    // an insertion.
    syncTable();
    if (p.nextGraphic) {
        const QString name = nameOf(p).trimmed();
        if (!m_lookup || !attachments::isSafeFileName(name))
            return;
        const std::optional<QByteArray> bytes = m_lookup(name);
        if (!bytes)
            return;
        const QSizeF display(size(p.goalW, 100), size(p.goalH, 100));
        attachments::insert(m_cursor, Attachment{name, *bytes},
                            display.width() > 0 && display.height() > 0 ? display : QSizeF());
        return;
    }
    const char* extension = nullptr;
    switch (p.kind) {
    case Picture::Kind::Png:
        extension = "png";
        break;
    case Picture::Kind::Jpeg:
        extension = "jpg";
        break;
    case Picture::Kind::Emf:
        extension = "emf";
        break;
    case Picture::Kind::Wmf:
        extension = "wmf";
        break;
    case Picture::Kind::Unknown:
        return;
    }
    if (p.data.isEmpty())
        return;
    ++m_pictureCount;
    const QString name =
        QStringLiteral("image%1.%2").arg(m_pictureCount).arg(QLatin1String(extension));
    QSizeF display(size(p.goalW, p.scaleX), size(p.goalH, p.scaleY));
    if (display.width() <= 0 || display.height() <= 0)
        display = {};
    attachments::insert(m_cursor, Attachment{name, p.data}, display);
}

void Reader::appendInstruction(int field, const QString& text)
{
    m_fields[static_cast<std::size_t>(field)].append(text);
    m_formatCache.clear(); // a format may already carry this field's address
}

} // namespace rtf::reader
