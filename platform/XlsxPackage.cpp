/*
 * Writes an .xlsx as a zip streamed straight to a QIODevice. ZipWriter deflates each entry as it
 * arrives, leaves CRC and sizes to a data descriptor after the data, remembers each entry, and
 * writes the central directory in Finish. XlsxPackage writes the five fixed parts in its
 * constructor, then keeps the worksheet entry open: cells are buffered one row at a time, turned
 * into XML in xml_, and drained to the zip in chunks, while shared strings collect in memory and
 * become the last entry. Calls must go constructor, Write in non-decreasing row order, then Finish
 * once; after any zip failure every later call throws the same reason.
 */
#include "platform/XlsxPackage.h"

#include "store/VError.h"

#include <QDateTime>
#include <QIODevice>

#include <algorithm>
#include <charconv>
#include <cstring>

namespace {

// Output of the deflater gathered before it goes to the device, and worksheet text gathered before it goes to
// the deflater: a few large writes rather than many small ones.
constexpr size_t kOutChunk = 256 * 1024;
// Drain(false) hands the worksheet XML to the deflater only once this many bytes are buffered; the
// buffer starts at twice this size, so a row seldom forces it to grow.
constexpr size_t kXmlChunk = 256 * 1024;
// Shared strings: at most this many distinct texts of at most this length. Most cells of a list repeat a few
// amounts; a long or rare text costs no more standing in its own cell, and the bound keeps the table small.
constexpr qsizetype kMaxShared = 128 * 1024;
// A longer text never enters the table and is written inline in its cell.
constexpr qsizetype kMaxSharedLength = 64;
// The most bytes one UTF-16 code unit takes in the worksheet: an escape "_xHHHH_".
constexpr size_t kMaxBytesPerUnit = 7;

// Record signatures and header values of the zip format; Le16 and Le32 write them little-endian.
constexpr quint32 kLocalHeader = 0x04034b50;
constexpr quint32 kDataDescriptor = 0x08074b50;
constexpr quint32 kCentralHeader = 0x02014b50;
constexpr quint32 kEndOfDirectory = 0x06054b50;
constexpr quint16 kVersion = 20;     // deflate
// The local header is written before the data, when CRC and sizes are not yet known, so this flag
// tells readers to take them from the descriptor End writes.
constexpr quint16 kSizesAfter = 0x8; // CRC-32 and sizes follow the data
constexpr quint16 kDeflated = 8;
// Begin refuses a new entry once entries_ holds this many, since the end record counts entries in
// 16 bits.
constexpr size_t kMaxEntries = 0xFFFE; // all ones marks the 64-bit extension

// Low byte first; returns the pointer just past the two bytes, so header fields are written by
// chaining calls.
char* Le16(char* p, quint16 v) {
    p[0] = char(v & 0xFF);
    p[1] = char(v >> 8);
    return p + 2;
}

// Same as Le16 for four bytes, lowest first.
char* Le32(char* p, quint32 v) {
    for (int i = 0; i < 4; ++i)
        p[i] = char((v >> (8 * i)) & 0xFF);
    return p + 4;
}

// The fixed parts hold no data of the workbook; the constructor writes each as one whole entry,
// using sizeof minus the terminating NUL as its length.
const char kContentTypes[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Override PartName="/xl/workbook.xml" )"
    R"(ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
    R"(<Override PartName="/xl/worksheets/sheet1.xml" )"
    R"(ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
    R"(<Override PartName="/xl/styles.xml" )"
    R"(ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>)"
    R"(<Override PartName="/xl/sharedStrings.xml" )"
    R"(ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>)"
    R"(</Types>)";

const char kPackageRelations[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" )"
    R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" )"
    R"(Target="xl/workbook.xml"/>)"
    R"(</Relationships>)";

// One worksheet, reached through rId1 of kWorkbookRelations.
const char kWorkbook[] = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                         "\n"
                         R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
                         R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
                         R"(<bookViews><workbookView activeTab="0"/></bookViews>)"
                         R"(<sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets>)"
                         R"(</workbook>)";

const char kWorkbookRelations[] =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" )"
    R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" )"
    R"(Target="worksheets/sheet1.xml"/>)"
    R"(<Relationship Id="rId2" )"
    R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
    R"(<Relationship Id="rId3" )"
    R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" )"
    R"(Target="sharedStrings.xml"/>)"
    R"(</Relationships>)";

// One font, the two fills every workbook has, one border and one cell format: what a spreadsheet program needs
// to show plain cells.
const char kStyles[] = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                       "\n"
                       R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
                       R"(<fonts count="1"><font><sz val="11"/><name val="Calibri"/><family val="2"/></font></fonts>)"
                       R"(<fills count="2"><fill><patternFill patternType="none"/></fill>)"
                       R"(<fill><patternFill patternType="gray125"/></fill></fills>)"
                       R"(<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>)"
                       R"(<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>)"
                       R"(<cellXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/></cellXfs>)"
                       R"(<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>)"
                       R"(</styleSheet>)";

// Leaves sheetData open: rows follow, and kSheetEnd closes it in Finish.
const char kSheetStart[] = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                           "\n"
                           R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
                           R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
                           R"(<sheetViews><sheetView tabSelected="1" workbookViewId="0"/></sheetViews>)"
                           R"(<sheetFormatPr defaultRowHeight="15"/><sheetData>)";

const char kSheetEnd[] = "</sheetData></worksheet>";

// Copies a string literal without its terminating NUL and returns the pointer past it; the caller
// must already have reserved room.
template <size_t N> char* Copy(char* p, const char (&text)[N]) {
    std::memcpy(p, text, N - 1);
    return p + N - 1;
}

bool IsHex(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

// "_x" HHHH "_" at i: the escape spreadsheet programs read as one character.
bool StartsEscape(QStringView text, qsizetype i) {
    // The seven characters "_xHHHH_" span i to i+6, so i+6 must lie inside the text: "_x0041_" at
    // i=0 has size 7, 6 < 7, and the hex digits are then checked.
    if (i + 6 >= text.size() || text[i + 1] != u'x' || text[i + 6] != u'_')
        return false;
    for (qsizetype k = i + 2; k < i + 6; ++k) {
        if (!IsHex(text[k].unicode()))
            return false;
    }
    return true;
}

// Always writes seven bytes, four uppercase hex digits from the highest nibble down: 0x5F gives
// "_x005F_".
char* Escape(char* p, char16_t unit) {
    static const char hex[] = "0123456789ABCDEF";
    *p++ = '_';
    *p++ = 'x';
    for (int shift = 12; shift >= 0; shift -= 4)
        *p++ = hex[(unit >> shift) & 0xF];
    *p++ = '_';
    return p;
}

// The text as UTF-8 character data of an XML element. What XML 1.0 cannot hold (control characters other than
// tab and line feed, a lone surrogate, U+FFFE and U+FFFF) and a carriage return (which XML reads as a line feed)
// are written as the format's escape "_xHHHH_", which spreadsheet programs read back as that character; an
// underscore that would begin such an escape is escaped itself ("_x005F_"), so every text reads back as it was.
// Needs at most kMaxBytesPerUnit bytes per code unit.
char* PutText(char* p, QStringView text) {
    const qsizetype n = text.size();
    const char16_t* s = text.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i];
        // ASCII: the three markup characters become entities, other printable characters are
        // copied as one byte.
        if (c < 0x80) {
            if (c >= 0x20) {
                switch (c) {
                case u'<':
                    p = Copy(p, "&lt;");
                    break;
                case u'>':
                    p = Copy(p, "&gt;");
                    break;
                case u'&':
                    p = Copy(p, "&amp;");
                    break;
                case u'_':
                    // "_x0041_" becomes "_x005F_x0041_", which a reader decodes back to "_x0041_";
                    // a lone "_" stays as it is.
                    if (StartsEscape(text, i))
                        p = Escape(p, c);
                    else
                        *p++ = '_';
                    break;
                default:
                    *p++ = char(c);
                }
            } else if (c == u'\t' || c == u'\n') {
                *p++ = char(c);
            } else {
                // Other control characters, carriage return included, become escapes: 0x0D gives
                // "_x000D_".
                p = Escape(p, c);
            }
        } else if (c < 0x800) {
            *p++ = char(0xC0 | (c >> 6));
            *p++ = char(0x80 | (c & 0x3F));
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(s[i + 1])) {
            const char32_t u = QChar::surrogateToUcs4(c, s[i + 1]);
            ++i;
            *p++ = char(0xF0 | (u >> 18));
            *p++ = char(0x80 | ((u >> 12) & 0x3F));
            *p++ = char(0x80 | ((u >> 6) & 0x3F));
            *p++ = char(0x80 | (u & 0x3F));
        } else if (QChar::isSurrogate(c) || c == 0xFFFE || c == 0xFFFF) {
            // A surrogate reaching here has no partner, and like U+FFFE and U+FFFF it cannot
            // appear in XML, so it is escaped.
            p = Escape(p, c);
        } else {
            *p++ = char(0xE0 | (c >> 12));
            *p++ = char(0x80 | ((c >> 6) & 0x3F));
            *p++ = char(0x80 | (c & 0x3F));
        }
    }
    return p;
}

// The characters XML counts as white space.
bool IsBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// A text whose blanks a spreadsheet program would otherwise trim or fold.
bool NeedsPreserve(QStringView text) {
    // An empty text has no blanks to keep, so its element gets no xml:space attribute.
    if (text.isEmpty())
        return false;
    if (IsBlank(text.front()) || IsBlank(text.back()))
        return true;
    return text.contains(u'\n') || text.contains(u'\t') || text.contains(u'\r');
}

// "A".."XFD".
char* PutColumn(char* p, int column) {
    // Bijective base 26: for 28, (28-1)%26=1 gives 'B' and column becomes 1, then 0 gives 'A';
    // reversed, "AB". At most three letters are produced up to "XFD".
    char letters[4];
    int n = 0;
    while (column > 0) {
        const int digit = (column - 1) % 26;
        letters[n++] = char('A' + digit);
        column = (column - 1) / 26;
    }
    while (n > 0)
        *p++ = letters[--n];
    return p;
}

char* PutNumber(char* p, quint64 value) {
    // Twenty bytes hold the largest quint64; no terminator is written, the end pointer is
    // returned.
    return std::to_chars(p, p + 20, value).ptr;
}

} // namespace

// ---- ZipWriter

ZipWriter::ZipWriter(QIODevice& device, quint64 limit)
    : device_(device), limit_(std::min(limit, kPlainZipLimit)), out_(kOutChunk) {
    // Level 1: the lists repeat a great deal, and the fastest level already packs them well.
    if (deflateInit2(&stream_, 1, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw VError(QStringLiteral("Cannot start compressing the workbook"));
    // Set only after deflateInit2 succeeded (negative window bits give raw deflate without zlib
    // header, as zip entries hold), so the destructor ends only a stream that was started.
    streamReady_ = true;
    // The entries' time in the form zip keeps: local time, 2-second steps, from 1980 on.
    const QDateTime now = QDateTime::currentDateTime();
    const QDate date = now.date();
    const QTime time = now.time();
    if (date.year() >= 1980 && date.year() <= 2107) {
        // Year since 1980 in bits 9 and up, month in bits 5-8, day in bits 0-4; seconds are
        // halved, so second 59 is stored as 29.
        dosDate_ = quint16(((date.year() - 1980) << 9) | (date.month() << 5) | date.day());
        dosTime_ = quint16((time.hour() << 11) | (time.minute() << 5) | (time.second() / 2));
    } else {
        // A year the format cannot hold falls back to year field 0, month 1, day 1.
        dosDate_ = (1 << 5) | 1;
    }
}

ZipWriter::~ZipWriter() {
    if (streamReady_)
        deflateEnd(&stream_);
}

// Every public call starts here, so after one failure the writer never writes again and rethrows
// the first reason.
void ZipWriter::Check() const {
    if (!failure_.isEmpty())
        throw VError(failure_);
    if (finished_)
        throw VError(QStringLiteral("The zip archive is complete"));
}

// Recorded before throwing so Check and Failure() report it afterwards.
void ZipWriter::Fail(const QString& reason) {
    failure_ = reason;
    throw VError(reason);
}

// limit_ is the smaller of the caller's limit and kPlainZipLimit; offsets and sizes above it fail
// rather than being cut to fit header fields.
void ZipWriter::CheckFits(quint64 value, const char* what) {
    if (value > limit_)
        Fail(QStringLiteral("The workbook is too large for a zip file (%1).").arg(QLatin1String(what)));
}

// Bytes counted in written_ become later entries' offsets and the directory offset.
void ZipWriter::Put(const char* data, size_t size) {
    // A device may take part of a write; what it will not take at all is a failure.
    while (size > 0) {
        const qint64 n = device_.write(data, qint64(size));
        if (n <= 0)
            Fail(QStringLiteral("Cannot write the workbook. %1").arg(device_.errorString()));
        data += n;
        size -= size_t(n);
        written_ += quint64(n);
    }
}

// Records the local header's offset for the central directory and reuses the one deflate stream
// via deflateReset.
void ZipWriter::Begin(const QByteArray& name) {
    Check();
    if (inEntry_)
        Fail(QStringLiteral("The zip entry before \"%1\" was not ended").arg(QString::fromUtf8(name)));
    if (entries_.size() >= kMaxEntries)
        Fail(QStringLiteral("The workbook has too many parts for a zip file."));
    CheckFits(written_, "offset");
    if (deflateReset(&stream_) != Z_OK)
        Fail(QStringLiteral("Cannot start compressing the workbook"));
    // crc32 over no data yields zlib's starting value, which Write extends piece by piece.
    current_ = Entry{name, quint32(crc32(0, nullptr, 0)), 0, 0, written_};
    char header[30];
    char* p = Le32(header, kLocalHeader);
    p = Le16(p, kVersion);
    p = Le16(p, kSizesAfter);
    p = Le16(p, kDeflated);
    p = Le16(p, dosTime_);
    p = Le16(p, dosDate_);
    p = Le32(p, 0); // CRC-32 and sizes: in the data descriptor
    p = Le32(p, 0);
    p = Le32(p, 0);
    // The name follows the header directly; the extra field length is 0.
    p = Le16(p, quint16(name.size()));
    Le16(p, 0);
    Put(header, sizeof header);
    Put(name.constData(), size_t(name.size()));
    inEntry_ = true;
}

// Runs deflate into out_, writing the buffer to the device each time it fills; whatever remains is
// written at the end, so nothing stays buffered between calls.
void ZipWriter::Deflate(int flush) {
    size_t used = 0;
    for (;;) {
        stream_.next_out = reinterpret_cast<Bytef*>(out_.data() + used);
        stream_.avail_out = uInt(out_.size() - used);
        const int result = deflate(&stream_, flush);
        const size_t produced = out_.size() - used - stream_.avail_out;
        used += produced;
        current_.compressed += produced;
        if (result == Z_STREAM_ERROR)
            Fail(QStringLiteral("Cannot compress the workbook"));
        // Checked each round, so a growing entry fails as soon as it passes the limit.
        CheckFits(current_.compressed, "compressed part");
        // A full buffer may mean deflate has more output pending, so it is emptied and deflate
        // called again.
        if (used == out_.size()) {
            Put(out_.data(), used);
            used = 0;
            continue;
        }
        // Z_FINISH is done only at Z_STREAM_END; otherwise the call is done once all input is
        // consumed.
        if (flush == Z_FINISH ? result == Z_STREAM_END : stream_.avail_in == 0)
            break;
    }
    if (used > 0)
        Put(out_.data(), used);
}

// Input goes in pieces of at most 2^30 bytes because avail_in is 32-bit: 2.5 GiB is fed as 1, 1
// and 0.5 GiB, size and CRC updated before each piece is deflated.
void ZipWriter::Write(const char* data, size_t size) {
    Check();
    if (!inEntry_)
        Fail(QStringLiteral("No zip entry was begun"));
    while (size > 0) {
        const size_t piece = std::min<size_t>(size, 1u << 30);
        current_.size += piece;
        CheckFits(current_.size, "part");
        current_.crc = quint32(crc32_z(current_.crc, reinterpret_cast<const Bytef*>(data), piece));
        stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        stream_.avail_in = uInt(piece);
        Deflate(Z_NO_FLUSH);
        data += piece;
        size -= piece;
    }
}

// Flushes the rest of the deflate stream, then writes signature, CRC, compressed and plain size,
// 32 bits each, kept in range by CheckFits.
void ZipWriter::End() {
    Check();
    if (!inEntry_)
        Fail(QStringLiteral("No zip entry was begun"));
    stream_.next_in = nullptr;
    stream_.avail_in = 0;
    Deflate(Z_FINISH);
    char descriptor[16];
    char* p = Le32(descriptor, kDataDescriptor);
    p = Le32(p, current_.crc);
    p = Le32(p, quint32(current_.compressed));
    Le32(p, quint32(current_.size));
    Put(descriptor, sizeof descriptor);
    entries_.push_back(current_);
    inEntry_ = false;
}

// The directory begins where the last entry ended; it is built in memory, one 46-byte header plus
// name per entry and a 22-byte end record, and written in one Put.
void ZipWriter::Finish() {
    Check();
    if (inEntry_)
        Fail(QStringLiteral("The last zip entry was not ended"));
    const quint64 directoryOffset = written_;
    CheckFits(directoryOffset, "offset");
    QByteArray directory;
    for (const Entry& e : entries_) {
        char header[46];
        char* p = Le32(header, kCentralHeader);
        p = Le16(p, kVersion); // made by: MS-DOS attributes, version 2.0
        p = Le16(p, kVersion);
        p = Le16(p, kSizesAfter);
        p = Le16(p, kDeflated);
        p = Le16(p, dosTime_);
        p = Le16(p, dosDate_);
        p = Le32(p, e.crc);
        p = Le32(p, quint32(e.compressed));
        p = Le32(p, quint32(e.size));
        p = Le16(p, quint16(e.name.size()));
        p = Le16(p, 0); // extra field
        p = Le16(p, 0); // comment
        p = Le16(p, 0); // disk
        p = Le16(p, 0); // internal attributes
        p = Le32(p, 0); // external attributes
        // Where Begin wrote this entry's local header.
        Le32(p, quint32(e.offset));
        directory.append(header, sizeof header);
        directory.append(e.name);
    }
    CheckFits(quint64(directory.size()), "directory");
    char end[22];
    char* p = Le32(end, kEndOfDirectory);
    p = Le16(p, 0);
    p = Le16(p, 0);
    // Disk numbers are 0; the entry count appears twice, for this disk and in total.
    p = Le16(p, quint16(entries_.size()));
    p = Le16(p, quint16(entries_.size()));
    p = Le32(p, quint32(directory.size()));
    p = Le32(p, quint32(directoryOffset));
    Le16(p, 0);
    directory.append(end, sizeof end);
    Put(directory.constData(), size_t(directory.size()));
    // From here on Check makes every further call throw.
    finished_ = true;
}

// ---- XlsxPackage

XlsxPackage::XlsxPackage(QIODevice& device, quint64 zipLimit) : zip_(device, zipLimit), xml_(2 * kXmlChunk) {
    // Each fixed part is written as a complete entry; the worksheet entry is then begun and left
    // open for the cells.
    const struct {
        const char* name;
        const char* text;
        size_t size;
    } parts[] = {
        {"[Content_Types].xml", kContentTypes, sizeof kContentTypes - 1},
        {"_rels/.rels", kPackageRelations, sizeof kPackageRelations - 1},
        {"xl/workbook.xml", kWorkbook, sizeof kWorkbook - 1},
        {"xl/_rels/workbook.xml.rels", kWorkbookRelations, sizeof kWorkbookRelations - 1},
        {"xl/styles.xml", kStyles, sizeof kStyles - 1},
    };
    for (const auto& part : parts) {
        zip_.Begin(QByteArray(part.name));
        zip_.Write(part.text, part.size);
        zip_.End();
    }
    zip_.Begin(QByteArrayLiteral("xl/worksheets/sheet1.xml"));
    // The worksheet's start goes into xml_ only; used_ counts the filled bytes, and nothing
    // reaches the zip until a Drain.
    used_ = size_t(Copy(xml_.data(), kSheetStart) - xml_.data());
}

XlsxPackage::~XlsxPackage() = default;

// Guarantees `bytes` free after used_, growing to at least double; a pointer from before a growth
// may be stale, so each writer takes its pointer from the latest call and sets used_ once done.
char* XlsxPackage::Reserve(size_t bytes) {
    if (xml_.size() - used_ < bytes)
        xml_.resize(std::max(xml_.size() * 2, used_ + bytes));
    return xml_.data() + used_;
}

void XlsxPackage::Drain(bool all) {
    // With all=false a partial chunk is kept for later; Finish passes true to send the rest.
    if (used_ == 0 || (!all && used_ < kXmlChunk))
        return;
    zip_.Write(xml_.data(), used_);
    used_ = 0;
}

void XlsxPackage::Write(int row, int column, const QString& text) {
    if (finished_)
        throw VError(QStringLiteral("The workbook is complete"));
    if (!zip_.Failure().isEmpty())
        throw VError(zip_.Failure());
    if (row < 1 || row > kMaxRow || column < 1 || column > kMaxColumn)
        throw VError(QStringLiteral("Cell (%1, %2) lies outside the worksheet").arg(row).arg(column));
    // Rows must not go back: one already flushed can no longer be changed.
    if (row < row_)
        throw VError(QStringLiteral("Cell (%1, %2) lies in a row already written").arg(row).arg(column));
    if (text.size() > kMaxText)
        throw VError(QStringLiteral("Cell (%1, %2): the text is longer than a cell holds (%3 characters)")
                         .arg(row)
                         .arg(column)
                         .arg(kMaxText));
    // A later row flushes the buffered row, so only one row of cells is ever held.
    if (row > row_) {
        FlushRow();
        row_ = row;
    }
    // Any column not above the last one marks the row for sorting: columns 1, 3, 2, or 2 twice.
    if (!cells_.empty() && column <= cells_.back().column)
        sorted_ = false;
    cells_.push_back({column, text});
}

// Returns the shared index, or -1 for an inline cell. recent.index holds index+1 so 0 means none
// yet: column 2 gets "10.00" as index 0, recent.index becomes 1, and the same text in the next row
// returns 0 without a hash lookup.
qint64 XlsxPackage::Shared(int column, const QString& text) {
    // Down a column the same amount comes again and again: the last shared text of each column is compared
    // first.
    if (recent_.size() <= size_t(column))
        recent_.resize(size_t(column) + 1);
    Recent& recent = recent_[size_t(column)];
    if (recent.index > 0 && recent.text == text) {
        ++sharedUses_;
        return recent.index - 1;
    }
    quint32 index;
    const auto found = shared_.constFind(text);
    if (found != shared_.cend()) {
        index = *found;
    } else {
        // Only new texts are refused; texts already in the table stay shared when it is full.
        if (shared_.size() >= kMaxShared || text.size() > kMaxSharedLength)
            return -1;
        index = quint32(shared_.size());
        shared_.insert(text, index);
        const size_t start = sharedXml_.size();
        // 48 bytes cover the tags, the longest 37; the buffer is cut to the bytes written.
        sharedXml_.resize(start + 48 + kMaxBytesPerUnit * size_t(text.size()));
        char* p = sharedXml_.data() + start;
        p = NeedsPreserve(text) ? Copy(p, R"(<si><t xml:space="preserve">)") : Copy(p, "<si><t>");
        p = PutText(p, text);
        p = Copy(p, "</t></si>");
        sharedXml_.resize(size_t(p - sharedXml_.data()));
    }
    recent.text = text;
    recent.index = index + 1;
    ++sharedUses_;
    return index;
}

// Writes one c element with its reference, as "AB5" for column 28 of row 5: a shared index as
// t="s", otherwise the text inline.
void XlsxPackage::AppendCell(int column, const QString& text, const char* rowDigits, size_t rowLength) {
    const qint64 index = Shared(column, text);
    // Room for tags and reference, plus the worst case of the text when written inline.
    char* p = Reserve(64 + (index < 0 ? kMaxBytesPerUnit * size_t(text.size()) : 0));
    p = Copy(p, "<c r=\"");
    p = PutColumn(p, column);
    std::memcpy(p, rowDigits, rowLength);
    p += rowLength;
    if (index >= 0) {
        p = Copy(p, R"(" t="s"><v>)");
        p = PutNumber(p, quint64(index));
        p = Copy(p, "</v></c>");
    } else {
        p = NeedsPreserve(text) ? Copy(p, R"(" t="inlineStr"><is><t xml:space="preserve">)")
                                : Copy(p, R"(" t="inlineStr"><is><t>)");
        p = PutText(p, text);
        p = Copy(p, "</t></is></c>");
    }
    used_ = size_t(p - xml_.data());
}

void XlsxPackage::FlushRow() {
    if (cells_.empty())
        return;
    if (!sorted_) {
        // Within a row the last text given to a cell stays.
        std::stable_sort(cells_.begin(), cells_.end(),
                         [](const Cell& a, const Cell& b) { return a.column < b.column; });
        std::vector<Cell> kept;
        kept.reserve(cells_.size());
        for (size_t i = 0; i < cells_.size(); ++i) {
            if (i + 1 == cells_.size() || cells_[i + 1].column != cells_[i].column)
                kept.push_back(std::move(cells_[i]));
        }
        cells_.swap(kept);
    }
    char digits[24];
    // The row number is written once and reused in every cell's reference.
    const size_t length = size_t(PutNumber(digits, quint64(row_)) - digits);
    char* p = Reserve(32);
    p = Copy(p, "<row r=\"");
    std::memcpy(p, digits, length);
    p = Copy(p + length, "\">");
    used_ = size_t(p - xml_.data());
    for (const Cell& cell : cells_) {
        AppendCell(cell.column, cell.text, digits, length);
        // Draining after each cell keeps xml_ near one chunk even for a row of many long texts.
        Drain(false);
    }
    p = Reserve(8);
    p = Copy(p, "</row>");
    used_ = size_t(p - xml_.data());
    cells_.clear();
    // The next row starts empty and unsorted-free.
    sorted_ = true;
}

void XlsxPackage::Finish() {
    if (finished_)
        throw VError(QStringLiteral("The workbook is complete"));
    // Set before finishing, so a failure partway still blocks later Write and Finish.
    finished_ = true;
    FlushRow();
    char* p = Reserve(sizeof kSheetEnd);
    p = Copy(p, kSheetEnd);
    used_ = size_t(p - xml_.data());
    Drain(true);
    // The worksheet entry must end before the next can begin; Begin fails otherwise.
    zip_.End();

    zip_.Begin(QByteArrayLiteral("xl/sharedStrings.xml"));
    std::string head = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                       "\n"
                       R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count=")";
    // Counts every shared cell written, repeats included, while uniqueCount is the number of
    // distinct texts.
    head += std::to_string(sharedUses_);
    head += R"(" uniqueCount=")";
    head += std::to_string(shared_.size());
    head += R"(">)";
    zip_.Write(head.data(), head.size());
    zip_.Write(sharedXml_.data(), sharedXml_.size());
    static const char tail[] = "</sst>";
    zip_.Write(tail, sizeof tail - 1);
    zip_.End();
    // Writes the central directory; after it no entry can be added.
    zip_.Finish();
}
