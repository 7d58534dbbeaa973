// The spreadsheet export of the query list: call order, sheet layout, failures, and a real workbook read back.
#include "platform/Spreadsheet.h"
#include "platform/SpreadsheetDesktop.h"
#include "platform/XlsxPackage.h"
#include "query/DateField.h"
#include "query/SearchListModel.h"
#include "query/Un_FrmSearch.h"
#include "store/Catalogue.h"
#include "store/Un_function.h"
#include "support/Fixture.h"

#include <QApplication>
#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QXmlStreamReader>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <zlib.h>

namespace {

using Cells = std::map<std::pair<int, int>, QString>;

// What the fake spreadsheet program was asked to do, and where it should fail.
struct Script {
    // Every call name in the order it came, including the destructor marks, which are appended
    // directly rather than through Call so that they can never be made to fail.
    QStringList calls;
    QList<Cells> books; // one per Add
    QString failOn;     // a call name ("CreateApplication", "WorkBooks", "Visible", "Cells(1,3)", "Value@N"...)
    // Counts SetValue calls across all workbooks of one test, so "Value@N" names the Nth value
    // written since init replaced the Script; for example, "Value@36" is the last header cell of
    // the first export.
    int values = 0;

    // Records the name before it checks failOn, so a failing call still shows in calls as its last
    // entry; an empty failOn never matches any name.
    void Call(const QString& name) {
        calls << name;
        if (!failOn.isEmpty() && failOn == name)
            throw VError(QStringLiteral("automation call %1 failed").arg(name));
    }
};

// One cell of a fake worksheet: it stores the written text in the Script's workbook numbered
// book_, under the key (row, column).
class FakeCell : public SheetCell {
public:
    FakeCell(Script& s, int book, int row, int column) : s_(s), book_(book), row_(row), column_(column) {}
    // The count is raised before Call, so a failure on "Value@N" leaves the value unwritten and
    // the log ending in "Value@N"; on success the entry is rewritten to "Value=<text>" so the
    // expected call lists can show the text that went to each cell.
    void SetValue(const QString& text) override {
        ++s_.values;
        s_.Call(QStringLiteral("Value@%1").arg(s_.values));
        s_.calls.last() = QStringLiteral("Value=") + text;
        // book_ is the index FakeCollection::Add gave this workbook when it appended its empty
        // Cells, so each export writes only into its own map.
        s_.books[book_][{row_, column_}] = text;
    }

private:
    Script& s_;
    int book_, row_, column_;
};

// A fake worksheet that logs each cell lookup as "Cells(row,column)", which lets failOn stop the
// export at one chosen cell, for example "Cells(3,5)" for the fifth column of the first data row
// after the header and first day.
class FakeSheet : public Worksheet {
public:
    FakeSheet(Script& s, int book) : s_(s), book_(book) {}
    std::shared_ptr<SheetCell> Cells(int row, int column) override {
        s_.Call(QStringLiteral("Cells(%1,%2)").arg(row).arg(column));
        return std::make_shared<FakeCell>(s_, book_, row, column);
    }

private:
    Script& s_;
    int book_;
};

class FakeBook : public Workbook {
public:
    FakeBook(Script& s, int book) : s_(s), book_(book) {}
    // The destructor only appends "~Workbook" without Call; the call-order test expects it after
    // "~Application", so the exporter must release the workbook last.
    ~FakeBook() override { s_.calls << QStringLiteral("~Workbook"); }
    // Each call returns a new sheet bound to the same book index, so cells reached through any
    // sheet number land in this workbook's map.
    std::shared_ptr<Worksheet> WorkSheets(int number) override {
        s_.Call(QStringLiteral("WorkSheets(%1)").arg(number));
        return std::make_shared<FakeSheet>(s_, book_);
    }

private:
    Script& s_;
    int book_;
};

class FakeCollection : public WorkbookCollection {
public:
    explicit FakeCollection(Script& s) : s_(s) {}
    // The new workbook's index is the size after appending minus one: the first Add of a test
    // gives 0, a second export's Add gives 1. When failOn is "Add", Call throws first and books
    // stays empty.
    std::shared_ptr<Workbook> Add() override {
        s_.Call(QStringLiteral("Add"));
        s_.books.append(Cells());
        return std::make_shared<FakeBook>(s_, static_cast<int>(s_.books.size()) - 1);
    }

private:
    Script& s_;
};

// The fake program object; the tests read the order of WorkBooks, Visible and the destructor mark
// from the log.
class FakeApplication : public SpreadsheetApplication {
public:
    explicit FakeApplication(Script& s) : s_(s) {}
    ~FakeApplication() override { s_.calls << QStringLiteral("~Application"); }
    std::shared_ptr<WorkbookCollection> WorkBooks() override {
        s_.Call(QStringLiteral("WorkBooks"));
        return std::make_shared<FakeCollection>(s_);
    }
    // Logs "Visible" for true and "Hidden" for false, so failOn "Visible" fails only when the
    // exporter shows the program.
    void SetVisible(bool visible) override { s_.Call(visible ? QStringLiteral("Visible") : QStringLiteral("Hidden")); }

private:
    Script& s_;
};

// Only its destruction is observed: the call-order test expects "~SheetObject" right after "Add"
// and before "Visible".
class FakeSheetObject : public SheetObject {
public:
    explicit FakeSheetObject(Script& s) : s_(s) {}
    ~FakeSheetObject() override { s_.calls << QStringLiteral("~SheetObject"); }

private:
    Script& s_;
};

// The factory that init puts in place of the real one; each created object shares the same Script,
// so the whole export is logged in one list.
class FakeFactory : public SpreadsheetFactory {
public:
    explicit FakeFactory(Script& s) : s_(s) {}
    std::shared_ptr<SpreadsheetApplication> CreateApplication() override {
        s_.Call(QStringLiteral("CreateApplication"));
        return std::make_shared<FakeApplication>(s_);
    }
    std::shared_ptr<SheetObject> CreateSheetObject() override {
        s_.Call(QStringLiteral("CreateSheetObject"));
        return std::make_shared<FakeSheetObject>(s_);
    }

private:
    Script& s_;
};

// A saved day with its total and its first category's amount.
ColumnValues First(double amount) {
    // A single pair of the first category's column and the amount, given to AddDay next to the
    // day's total.
    return {{Categories()[0].Column(), amount}};
}

// The list as the sheet must hold it: the header row, then every list row.
Cells Expected(const TFrmSearch& w) {
    Cells cells;
    const QStringList headers = SearchListModel::Headers();
    for (int c = 0; c < 36; ++c)
        cells[{1, c + 1}] = headers[c];
    for (int r = 0; r < w.listModel->RowCount(); ++r)
        for (int c = 0; c < 36; ++c)
            cells[{r + 2, c + 1}] = w.listModel->Text(r, c);
    return cells;
}

// "unzip -p" writes the member's bytes to standard output; if unzip is missing, fails or passes
// the 10-second wait, whatever output there was is returned, possibly empty, and the XML readers
// then find no elements.
QByteArray Unzip(const QString& path, const QString& member) {
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path, member});
    unzip.waitForFinished(10000);
    return unzip.readAllStandardOutput();
}

// The cells of the first worksheet of an .xlsx, with the kind of each ("s" shared string, "inlineStr" a text kept
// in the cell itself...).
Cells ReadXlsx(const QString& path, QStringList* kinds) {
    QStringList shared;
    QXmlStreamReader strings(Unzip(path, QStringLiteral("xl/sharedStrings.xml")));
    while (!strings.atEnd()) {
        strings.readNext();
        if (strings.isStartElement() && strings.name() == u"si")
            shared << QString();
        else if (strings.isStartElement() && strings.name() == u"t")
            shared.last() += strings.readElementText();
    }
    Cells cells;
    QXmlStreamReader sheet(Unzip(path, QStringLiteral("xl/worksheets/sheet1.xml")));
    QString ref;
    QString kind;
    while (!sheet.atEnd()) {
        sheet.readNext();
        // Each <c> start sets the reference and kind used for the value elements that follow, and
        // adds one entry to kinds per cell, an empty string when the cell has no t attribute.
        if (sheet.isStartElement() && sheet.name() == u"c") {
            ref = sheet.attributes().value(QStringLiteral("r")).toString();
            kind = sheet.attributes().value(QStringLiteral("t")).toString();
            *kinds << kind;
        } else if (sheet.isStartElement() && (sheet.name() == u"v" || sheet.name() == u"t")) {
            // <v> holds a value or a shared string's index, <is><t> an inline string.
            const bool inlineText = sheet.name() == u"t";
            const QString v = sheet.readElementText();
            int column = 0;
            qsizetype i = 0;
            // Letters of the reference form a base-26 number with A = 1: "AB12" gives 1 * 26 + 2 =
            // 28 and row 12, and "XFD" gives (24 * 26 + 6) * 26 + 4 = 16384.
            while (i < ref.size() && ref[i].isLetter())
                column = column * 26 + (ref[i++].unicode() - 'A' + 1);
            const int row = ref.mid(i).toInt();
            // Only a <v> of an "s" cell is an index into the shared strings; QStringList::value
            // returns an empty string for an index outside the list.
            cells[{row, column}] = kind == u"s" && !inlineText ? shared.value(v.toInt()) : v;
        }
    }
    return cells;
}

// The permission bits of a file, as the system has them.
int Mode(const QString& path) {
    // Keeps the permission bits together with the setuid, setgid and sticky bits via the 07777
    // mask; -1 when stat fails, which never equals the 0600 or 0700 the tests expect.
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// The folder the workbooks go to, below the cache folder the test gives the user.
QString ExpectedExportsFolder() {
    // The tests point XDG_CACHE_HOME at a fresh temporary folder in init, so this path lies below
    // that folder; desktopBackendWritesAWorkbookThatReadsBack checks that it does.
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/exports");
}

// Sets a file's (or, for a link, the link's own) modification time `days` days back.
void Age(const QString& path, int days) {
    // Seconds are counted back from now: 8 days is 8 * 24 * 3600 = 691200 seconds.
    const qint64 when = QDateTime::currentSecsSinceEpoch() - qint64(days) * 24 * 3600;
    // The first entry is the access time and the second the modification time; both get the same
    // moment.
    const struct timespec times[2] = {{when, 0}, {when, 0}};
    // AT_SYMLINK_NOFOLLOW ages a link itself and leaves its target's time alone, which the
    // old-workbook test needs for its planted link.
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// Every box and save dialog in the order they came, answered from a script.
class SequencePresenter : public BoxPresenter {
public:
    // Every box text and save-dialog caption, in the order they were shown, each tagged "box:" or
    // "save:".
    QStringList seen;
    QList<SaveFileRequest> requests;
    QString fileName;
    BoxAnswer answer = BoxAnswer::No;
    // The scripted answer is returned only for Yes/No boxes, which in these tests is the replace
    // question; any other box gets Ok.
    BoxAnswer Show(const ShownBox& box) override {
        seen << QStringLiteral("box:") + box.text;
        return box.buttons == BoxButtons::YesNo ? answer : BoxAnswer::Ok;
    }
    // An empty fileName stands for a cancelled dialog, as the saveAs column's "" case uses it.
    QString AskSaveFileName(const SaveFileRequest& request) override {
        seen << QStringLiteral("save:") + request.caption;
        requests << request;
        return fileName;
    }
};

// A spreadsheet program on the search path: a shell script named soffice that notes its arguments.
void PlaceStub(const QString& folder, const QString& firstLine, const QString& body) {
    // The script writes each argument on its own line to folder/args before running body; "%s" is
    // not a numbered placeholder, so QString::arg leaves it for printf. Called with "--calc" and a
    // path, args holds "--calc\n<path>\n".
    QFile stub(folder + QStringLiteral("/soffice"));
    QVERIFY(stub.open(QIODevice::WriteOnly));
    stub.write(QStringLiteral("%1\nprintf '%s\\n' \"$@\" > '%2/args'\n%3\n").arg(firstLine, folder, body).toUtf8());
    stub.close();
    // Owner-only read, write and execute, so the stub can be started from PATH.
    stub.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A device that takes `capacity` bytes and then fails, as a full disk does.
class FailingBuffer : public QBuffer {
public:
    explicit FailingBuffer(qint64 capacity) : capacity_(capacity) {}

protected:
    // Writes at most up to capacity_: with capacity 100, position 90 and 30 bytes offered, 10 are
    // written and 10 returned; the next write finds no room and fails with the disk-full message.
    // A capacity of 0 fails the first write.
    qint64 writeData(const char* data, qint64 size) override {
        const qint64 room = std::min(size, capacity_ - pos());
        if (room <= 0) {
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        return QBuffer::writeData(data, room);
    }

private:
    qint64 capacity_;
};

// The bytes in a file of their own, for unzip to read.
QString Saved(const QTemporaryDir& dir, const QByteArray& bytes) {
    // Returns an empty path when the file cannot be written in full, and any unzip run on that
    // path then fails.
    const QString path = dir.filePath(QStringLiteral("package.xlsx"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

// unzip's own check of the archive: every entry inflates to its size and CRC-32.
bool PassesUnzipTest(const QString& path, QString* output) {
    // Passes only on a normal exit, exit code 0 and the "No errors detected" line; the combined
    // output is handed back for the failure message.
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-t"), path});
    unzip.waitForFinished(60000);
    *output = QString::fromLocal8Bit(unzip.readAllStandardOutput() + unzip.readAllStandardError());
    return unzip.exitStatus() == QProcess::NormalExit && unzip.exitCode() == 0 &&
           output->contains(QStringLiteral("No errors detected"));
}

// What is wrong with the archive when it is read front to back, as a streaming reader does: each local header, its
// data inflated to the end of its stream and checked against the data descriptor after it, then the directory,
// which must say the same of every entry, and its end. Empty when nothing is.
QString FrontToBackProblem(const QByteArray& zip) {
    // Reads past the end give 0, so a truncated archive fails a signature or size check instead of
    // reading outside the buffer; u16 and u32 put the bytes together little-endian, as zip stores
    // numbers.
    const auto byte = [&](qsizetype at) { return at < zip.size() ? quint32(uchar(zip[at])) : 0u; };
    const auto u16 = [&](qsizetype at) { return byte(at) | byte(at + 1) << 8; };
    const auto u32 = [&](qsizetype at) { return u16(at) | u16(at + 2) << 16; };
    struct Entry {
        QByteArray name;
        quint32 crc, compressed, size, offset;
    };
    QList<Entry> entries;
    qsizetype at = 0;
    // Walks local file headers while the zip local-header signature is found; in that header,
    // offset 6 holds the flags, 8 the method, 14 the CRC-32, 18 and 22 the sizes, 26 and 28 the
    // name and extra lengths, and 30 the name.
    while (u32(at) == 0x04034b50) {
        const quint32 flags = u16(at + 6);
        const qsizetype nameLength = u16(at + 26);
        const QByteArray name = zip.mid(at + 30, nameLength);
        // Method 8 is deflate; a stored or other entry ends the check here.
        if (u16(at + 8) != 8)
            return QStringLiteral("%1: not deflated").arg(QString::fromUtf8(name));
        const qsizetype data = at + 30 + nameLength + u16(at + 28);
        z_stream stream{};
        // Negative window bits make zlib read raw deflate data without a zlib header, as a zip
        // entry holds it.
        inflateInit2(&stream, -MAX_WBITS);
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zip.constData() + data));
        // All bytes up to the end of the archive are offered; inflate stops at the end of the
        // deflate stream, so total_in gives the compressed length without trusting any size in the
        // header.
        stream.avail_in = uInt(std::max<qsizetype>(0, zip.size() - data));
        QByteArray inflated;
        int result = Z_OK;
        // Inflates in 64 KiB pieces until the stream ends or zlib reports anything other than
        // Z_OK; an error or Z_BUF_ERROR on truncated input leaves result short of Z_STREAM_END.
        while (result == Z_OK) {
            char piece[65536];
            stream.next_out = reinterpret_cast<Bytef*>(piece);
            stream.avail_out = sizeof piece;
            result = inflate(&stream, Z_NO_FLUSH);
            inflated.append(piece, qsizetype(sizeof piece - stream.avail_out));
        }
        const auto compressed = quint32(stream.total_in);
        inflateEnd(&stream);
        if (result != Z_STREAM_END)
            return QStringLiteral("%1: does not inflate").arg(QString::fromUtf8(name));
        const auto crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(inflated.constData()), uInt(inflated.size())));
        const qsizetype after = data + compressed;
        const bool described = flags & 0x8;
        // With flag bit 3, CRC-32 and sizes follow the data in a descriptor that this check
        // requires to open with its signature, so they start 4 bytes after the data; otherwise
        // they are read from the local header at offset 14.
        const qsizetype fields = described ? after + 4 : at + 14;
        if ((described && u32(after) != 0x08074b50) || u32(fields) != crc || u32(fields + 4) != compressed ||
            u32(fields + 8) != quint32(inflated.size()))
            return QStringLiteral("%1: CRC-32 or sizes do not match the data").arg(QString::fromUtf8(name));
        entries.append({name, crc, compressed, quint32(inflated.size()), quint32(at)});
        // A described entry ends after its 16-byte descriptor (signature, CRC-32, two sizes), so
        // the next header starts there.
        at = described ? after + 16 : after;
    }
    // The central directory must follow the last entry at once, holding one record per entry in
    // the same order.
    const qsizetype directory = at;
    for (const Entry& e : entries) {
        const qsizetype nameLength = u16(at + 28);
        // In a directory record, offset 16 holds the CRC-32, 20 and 24 the sizes, 28 the name
        // length, 42 the local header's offset and 46 the name; each must agree with what was read
        // from the front.
        if (u32(at) != 0x02014b50 || zip.mid(at + 46, nameLength) != e.name || u32(at + 16) != e.crc ||
            u32(at + 20) != e.compressed || u32(at + 24) != e.size || u32(at + 42) != e.offset)
            return QStringLiteral("%1: the directory does not match the entry").arg(QString::fromUtf8(e.name));
        // Skips the fixed 46 bytes plus the name, extra field and comment lengths at offsets 28,
        // 30 and 32.
        at += 46 + nameLength + u16(at + 30) + u16(at + 32);
    }
    // The end record must count the entries on this disk and in total, give the directory's size
    // and offset, and have no comment, since its 22 bytes must end the archive exactly.
    if (u32(at) != 0x06054b50 || u16(at + 8) != quint32(entries.size()) || u16(at + 10) != quint32(entries.size()) ||
        u32(at + 12) != quint32(at - directory) || u32(at + 16) != quint32(directory) || at + 22 != zip.size())
        return QStringLiteral("the end of the directory does not match");
    return {};
}

// An empty array when the file cannot be opened, which then fails the front-to-back check.
QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True when the reader reaches the end of the input without an error.
bool WellFormed(const QByteArray& xml) {
    QXmlStreamReader reader(xml);
    while (!reader.atEnd())
        reader.readNext();
    return !reader.hasError();
}

// A text as a spreadsheet program reads it from the file: each "_xHHHH_" stands for that UTF-16 code unit.
QString Unescaped(const QString& text) {
    QString plain;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The escape takes seven characters, so i + 6 must still lie within the text; an escape
        // that ends the text still qualifies.
        if (text[i] == u'_' && i + 6 < text.size() && text[i + 1] == u'x' && text[i + 6] == u'_') {
            const QString hex = text.mid(i + 2, 4);
            bool allHex = true;
            for (QChar c : hex)
                allHex = allHex && (c.isDigit() || (c.toLower() >= u'a' && c.toLower() <= u'f'));
            if (allHex) {
                plain += QChar(char16_t(hex.toUInt(nullptr, 16)));
                i += 6;
                continue;
            }
        }
        plain += text[i];
    }
    return plain;
}

// The cells of a list-like sheet of `rows` rows: a header, then days with a date, a total that seldom repeats and
// amounts from a small set.
void FillListLike(XlsxPackage& package, int rows) {
    const QStringList headers = SearchListModel::Headers();
    for (int c = 1; c <= 36; ++c)
        package.Write(1, c, headers[c - 1]);
    for (int r = 2; r <= rows; ++r) {
        package.Write(r, 1, QDate(2000, 1, 1).addDays(r).toString(QStringLiteral("yyyy/M/d")));
        package.Write(r, 2, QStringLiteral("￥%1.5").arg(r * 7));
        for (int c = 3; c <= 36; ++c)
            package.Write(r, c, (r * c) % 5 ? QStringLiteral("￥0.0") : QStringLiteral("￥%1.0").arg((r + c) % 40));
    }
}
} // namespace

// Drives the export through the window's button with the fake factory, the desktop backend or a
// stub program, and also checks XlsxTextSheet, XlsxPackage and ZipWriter directly.
class TestExport : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void emptyRangeGivesHeaderAndSummary();
    void threeDaysGiveFiveRowsInCallOrder();
    void creationFailureShowsTheMessageOnly_data();
    void creationFailureShowsTheMessageOnly();
    void errorsBeforeTheDataRowsReachTheErrorBox_data();
    void errorsBeforeTheDataRowsReachTheErrorBox();
    void dataRowFailureStopsSilently();
    void secondExportMakesASecondWorkbook();
    void desktopBackendWritesAWorkbookThatReadsBack();
    void desktopBackendWithoutAProgramShowsTheMessage();
    void workbookKeepsEveryTextAsWritten_data();
    void workbookKeepsEveryTextAsWritten();
    void workbookRefusesARowAlreadyWritten();
    void workbookToAnUncreatableFileRaisesTheReason();
    void packageKeepsEveryTextExactly_data();
    void packageKeepsEveryTextExactly();
    void packageRefusesATextLongerThanACellHolds();
    void longExportReadsBackCellForCell();
    void deviceThatFailsIsReported_data();
    void deviceThatFailsIsReported();
    void zipRefusesWhatPlainZipCannotHold_data();
    void zipRefusesWhatPlainZipCannotHold();
    void findsTheDesktopsSpreadsheetProgram_data();
    void findsTheDesktopsSpreadsheetProgram();
    void oldWorkbooksGoAtTheNextExport();
    void unusableCacheFolderIsReported();
    void programThatCannotShowTheWorkbook_data();
    void programThatCannotShowTheWorkbook();

private:
    std::unique_ptr<LedgerFixture> f;
    std::unique_ptr<TFrmSearch> w;
    Script script;
    std::unique_ptr<FakeFactory> fake;
    // The Scope returned by Replace; resetting it in cleanup puts the previous factory back.
    std::optional<Replaceable<SpreadsheetFactory*>::Scope> usingFake;
    // The user's cache folder, a fresh one per test.
    std::unique_ptr<QTemporaryDir> cache;
    // XDG_CACHE_HOME as it was before the test; a null array means the variable was unset.
    QByteArray cacheBefore;
    // Each test opens a new window on the range, clicks sSpeedButton1, and then clears the box
    // history so the tests see only boxes from the export. Expected(*w) reads the list model as it
    // stands after this step.
    void OpenOn(const QString& begin, const QString& end) {
        w = std::make_unique<TFrmSearch>();
        w->show();
        w->datebegin->SetText(begin);
        w->dateend->SetText(end);
        w->sSpeedButton1->click();
        Boxes().Clear();
    }
};

// XDG_CACHE_HOME is set before the fixture and window exist, so each test's exports go to its own
// temporary folder; the Script is reset before the fake factory that refers to it is made.
void TestExport::init() {
    cache = std::make_unique<QTemporaryDir>();
    cacheBefore = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", cache->path().toLocal8Bit());
    f = std::make_unique<LedgerFixture>();
    script = Script();
    fake = std::make_unique<FakeFactory>(script);
    usingFake.emplace(TheSpreadsheetFactory().Replace(fake.get()));
}

// Teardown runs in reverse: the factory scope is restored before the fake it points to is freed,
// and the window goes before the fixture. An unset variable stays unset rather than becoming
// empty.
void TestExport::cleanup() {
    usingFake.reset();
    fake.reset();
    w.reset();
    f.reset();
    if (cacheBefore.isNull())
        qunsetenv("XDG_CACHE_HOME");
    else
        qputenv("XDG_CACHE_HOME", cacheBefore);
    cache.reset();
}

// An empty range still gives 72 cells: the 36 headers and a 36-cell summary row whose amounts are
// all "￥0.0".
void TestExport::emptyRangeGivesHeaderAndSummary() {
    OpenOn(QStringLiteral("2011/01/01"), QStringLiteral("2011/01/31"));
    w->sSpeedButton4->click();
    QVERIFY(Boxes().History().isEmpty());
    QCOMPARE(script.books.size(), 1);
    const Cells& sheet = script.books[0];
    QCOMPARE(sheet.size(), size_t(72));
    QCOMPARE(sheet.at({1, 1}), QStringLiteral("日期"));
    QCOMPARE(sheet.at({1, 2}), QStringLiteral("合计金额"));
    QCOMPARE(sheet.at({1, 3}), QStringLiteral("服装"));
    QCOMPARE(sheet.at({1, 17}), QStringLiteral("公份"));
    QCOMPARE(sheet.at({1, 36}), QStringLiteral("其他"));
    QCOMPARE(sheet.at({2, 1}), QStringLiteral("单项合计:"));
    QCOMPARE(sheet.at({2, 2}), QStringLiteral("总:￥0.0"));
    for (int c = 3; c <= 36; ++c)
        QCOMPARE(sheet.at({2, c}), QStringLiteral("￥0.0"));
}

void TestExport::threeDaysGiveFiveRowsInCallOrder() {
    AddDay(*f, QDate(2010, 4, 3), 3.0, First(3.0));
    AddDay(*f, QDate(2010, 4, 1), 1.0, First(1.0));
    AddDay(*f, QDate(2010, 4, 2), 2.5, First(2.5));
    OpenOn(QStringLiteral("2010/04/01"), QStringLiteral("2010/04/30"));
    w->sSpeedButton4->click();

    const Cells& sheet = script.books[0];
    QCOMPARE(sheet, Expected(*w));
    // The map is ordered by (row, column), so its last key holds the last row written: header,
    // three days and the summary make 5.
    QCOMPARE(sheet.rbegin()->first.first, 5);
    QCOMPARE(sheet.at({2, 1}), QLocale().toString(QDate(2010, 4, 1), QLocale::ShortFormat));
    QCOMPARE(sheet.at({3, 1}), QLocale().toString(QDate(2010, 4, 2), QLocale::ShortFormat));
    QCOMPARE(sheet.at({4, 1}), QLocale().toString(QDate(2010, 4, 3), QLocale::ShortFormat));
    QCOMPARE(sheet.at({3, 3}), QStringLiteral("￥2.5"));
    QCOMPARE(sheet.at({5, 1}), QStringLiteral("单项合计:"));
    QCOMPARE(sheet.at({5, 2}), QStringLiteral("总:￥6.5"));

    // Creation, workbook, visibility, then each cell reached anew through worksheet 1, row by row.
    QStringList expected{QStringLiteral("CreateApplication"), QStringLiteral("CreateSheetObject"),
                         QStringLiteral("WorkBooks"),         QStringLiteral("Add"),
                         QStringLiteral("~SheetObject"),      QStringLiteral("Visible")};
    // Five rows of 36 cells, each three log entries, give 540 entries between the six opening
    // calls and the two destructor marks.
    for (int row = 1; row <= 5; ++row)
        for (int column = 1; column <= 36; ++column)
            expected << QStringLiteral("WorkSheets(1)") << QStringLiteral("Cells(%1,%2)").arg(row).arg(column)
                     << QStringLiteral("Value=") + sheet.at({row, column});
    expected << QStringLiteral("~Application") << QStringLiteral("~Workbook");
    QCOMPARE(script.calls, expected);
}

// Failing either creation call must give the same single message box.
void TestExport::creationFailureShowsTheMessageOnly_data() {
    QTest::addColumn<QString>("failOn");
    QTest::newRow("application") << "CreateApplication";
    QTest::newRow("sheet object") << "CreateSheetObject";
}

// Neither the workbook collection nor any workbook is reached, and the list the user sees stays as
// it was.
void TestExport::creationFailureShowsTheMessageOnly() {
    QFETCH(QString, failOn);
    AddDay(*f, QDate(2010, 4, 1), 1.0, First(1.0));
    OpenOn(QStringLiteral("2010/04/01"), QStringLiteral("2010/04/30"));
    const Cells before = Expected(*w);
    script.failOn = failOn;
    w->sSpeedButton4->click();
    QCOMPARE(Boxes().History().size(), 1);
    const ShownBox box = Boxes().History()[0];
    QCOMPARE(box.text, QStringLiteral("无法打开Xls文件，请确认已经安装EXCEL."));
    QCOMPARE(box.caption, QStringLiteral("系统提示"));
    QCOMPARE(box.icon, BoxIcon::Error);
    QCOMPARE(box.buttons, BoxButtons::Ok);
    QVERIFY(script.books.isEmpty());
    QVERIFY(!script.calls.contains(QStringLiteral("WorkBooks")));
    QCOMPARE(Expected(*w), before);
}

// cellsWritten counts cells stored before the failure. "Cells(1,5)" fails on the fifth lookup,
// after four values; "Value@36" fails on the last header value, leaving 35. A failing "Add" stores
// no workbook at all, and a failing "Visible" leaves one empty workbook.
void TestExport::errorsBeforeTheDataRowsReachTheErrorBox_data() {
    QTest::addColumn<QString>("failOn");
    QTest::addColumn<int>("cellsWritten");
    QTest::newRow("workbook collection") << "WorkBooks" << 0;
    QTest::newRow("adding the workbook") << "Add" << 0;
    QTest::newRow("making it visible") << "Visible" << 0;
    QTest::newRow("a header cell") << "Cells(1,5)" << 4;
    QTest::newRow("a header value") << "Value@36" << 35;
}

// Unlike a creation failure, these show the exception's text followed by a period, under the
// application title.
void TestExport::errorsBeforeTheDataRowsReachTheErrorBox() {
    QFETCH(QString, failOn);
    QFETCH(int, cellsWritten);
    OpenOn(QStringLiteral("2011/01/01"), QStringLiteral("2011/01/31"));
    script.failOn = failOn;
    w->sSpeedButton4->click();
    QCOMPARE(Boxes().History().size(), 1);
    QCOMPARE(Boxes().History()[0].icon, BoxIcon::Error);
    QCOMPARE(Boxes().History()[0].caption, ApplicationTitle());
    QCOMPARE(Boxes().History()[0].text, QStringLiteral("automation call %1 failed.").arg(failOn));
    // When "Add" failed, books is empty, and the count is taken as 0.
    const int written = script.books.isEmpty() ? 0 : static_cast<int>(script.books[0].size());
    QCOMPARE(written, cellsWritten);
    QVERIFY(!script.calls.contains(QStringLiteral("Cells(2,1)")));
}

// Three days, so row 3 is the second day; failing at its fifth cell must stop the export with no
// box.
void TestExport::dataRowFailureStopsSilently() {
    for (int d = 1; d <= 3; ++d)
        AddDay(*f, QDate(2010, 4, d), d, First(d));
    OpenOn(QStringLiteral("2010/04/01"), QStringLiteral("2010/04/30"));
    script.failOn = QStringLiteral("Cells(3,5)");
    w->sSpeedButton4->click();
    QVERIFY(Boxes().History().isEmpty());
    const Cells& sheet = script.books[0];
    // The header, the first day and row 3 up to column 4 stay; nothing after the failing cell is tried.
    QCOMPARE(sheet.size(), size_t(36 + 36 + 4));
    QCOMPARE(sheet.at({3, 4}), Expected(*w).at({3, 4}));
    QCOMPARE(script.calls.filter(QStringLiteral("Cells(")).last(), QStringLiteral("Cells(3,5)"));
    // Even when stopped, the program and then the workbook are released, as on success.
    QCOMPARE(script.calls.mid(script.calls.size() - 2),
             (QStringList{QStringLiteral("~Application"), QStringLiteral("~Workbook")}));
}

// A second click creates a second program and a second workbook with the same content, and the
// first workbook's cells stay untouched.
void TestExport::secondExportMakesASecondWorkbook() {
    AddDay(*f, QDate(2010, 4, 1), 1.0, First(1.0));
    OpenOn(QStringLiteral("2010/04/01"), QStringLiteral("2010/04/30"));
    w->sSpeedButton4->click();
    const Cells first = script.books[0];
    w->sSpeedButton4->click();
    QCOMPARE(script.calls.count(QStringLiteral("CreateApplication")), 2);
    QCOMPARE(script.books.size(), 2);
    QCOMPARE(script.books[0], first);
    QCOMPARE(script.books[1], first);
}

// The finder names a program and the opener records what it was given, so no program is started;
// two clicks must give two files.
void TestExport::desktopBackendWritesAWorkbookThatReadsBack() {
    AddDay(*f, QDate(2010, 4, 1), 1234.5, First(-12.25));
    AddDay(*f, QDate(2010, 4, 2), 0.05, First(0.05));
    AddDay(*f, QDate(2010, 4, 3), 3.0, First(3.0));
    OpenOn(QStringLiteral("2010/04/01"), QStringLiteral("2010/04/30"));
    QStringList opened;
    SpreadsheetProgram used;
    // The first lambda stands for the program search, the second for starting the program on a
    // file.
    DesktopSpreadsheets desktop(
        [] {
            return std::optional<SpreadsheetProgram>({QStringLiteral("calc-program"), {QStringLiteral("--calc")}});
        },
        [&](const SpreadsheetProgram& program, const QString& path) {
            used = program;
            opened << path;
        });
    auto usingDesktop = TheSpreadsheetFactory().Replace(&desktop);
    w->sSpeedButton4->click();
    w->sSpeedButton4->click();
    QVERIFY(Boxes().History().isEmpty());
    QCOMPARE(opened.size(), 2);
    QCOMPARE(used.program, QStringLiteral("calc-program"));
    // Each export is a new workbook with a name of its own in the user's cache folder, for the user's eyes only.
    QVERIFY(opened[0] != opened[1]);
    for (const QString& path : opened) {
        QVERIFY(path.endsWith(QStringLiteral(".xlsx")));
        QCOMPARE(QFileInfo(path).absolutePath(), ExpectedExportsFolder());
        QVERIFY(ExpectedExportsFolder().startsWith(cache->path()));
        // The workbook is readable and writable by its owner only, and its folder is open to the
        // owner only.
        QCOMPARE(Mode(path), 0600);
        QCOMPARE(Mode(ExpectedExportsFolder()), 0700);
        QStringList kinds;
        const Cells cells = ReadXlsx(path, &kinds);
        QCOMPARE(cells, Expected(*w));
        // Amounts appear with one decimal: -12.25 as "￥-12.3", and the total 1234.5 + 0.05 + 3.0 =
        // 1237.55 as "总:￥1237.6".
        QCOMPARE(cells.at({2, 3}), QStringLiteral("￥-12.3"));
        QCOMPARE(cells.at({5, 2}), QStringLiteral("总:￥1237.6"));
        // Five rows of 36 cells, each with exactly one kind entry.
        QCOMPARE(kinds.size(), 36 * 5);
        // Every cell a text cell, its text kept once in the shared strings.
        QCOMPARE(kinds.count(QStringLiteral("s")), kinds.size());
    }
}

// A finder that finds nothing gives the same message as a failed creation, and no file is handed
// on.
void TestExport::desktopBackendWithoutAProgramShowsTheMessage() {
    OpenOn(QStringLiteral("2011/01/01"), QStringLiteral("2011/01/31"));
    bool openedAny = false;
    DesktopSpreadsheets desktop([] { return std::optional<SpreadsheetProgram>(); },
                                [&](const SpreadsheetProgram&, const QString&) { openedAny = true; });
    auto usingDesktop = TheSpreadsheetFactory().Replace(&desktop);
    w->sSpeedButton4->click();
    QCOMPARE(Boxes().History().size(), 1);
    QCOMPARE(Boxes().History()[0].text, QStringLiteral("无法打开Xls文件，请确认已经安装EXCEL."));
    QVERIFY(!openedAny);
}

void TestExport::workbookKeepsEveryTextAsWritten_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("amount") << "￥12345678.9";
    QTest::newRow("Chinese") << "单项合计:";
    QTest::newRow("markup characters") << "<a href=\"x\">&amp;</a> 'q'";
    QTest::newRow("blanks around") << "  总:￥0.0  ";
    QTest::newRow("line break and tab") << "第一行\n\t第二行";
    QTest::newRow("long") << QString(5000, u'额');
    QTest::newRow("outside the basic plane") << QString::fromUtf8("\xF0\x9F\x98\x80 \xF0\xA0\x80\x80");
}

// XlsxTextSheet is written cell by cell and saved to a path; the test reads the file back through
// unzip.
void TestExport::workbookKeepsEveryTextAsWritten() {
    QFETCH(QString, text);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    {
        XlsxTextSheet sheet;
        // Within a row any column order; rows may be skipped.
        sheet.Write(1, 3, QStringLiteral("c1"));
        sheet.Write(1, 1, text);
        sheet.Write(4, 36, text);
        sheet.Write(4, 2, QStringLiteral("b4"));
        // Row 70000 follows row 4 with the rows between left out.
        sheet.Write(70000, 1, QStringLiteral("far down"));
        sheet.Save(path);
    }
    QStringList kinds;
    const Cells cells = ReadXlsx(path, &kinds);
    const Cells expected{{{1, 1}, text},
                         {{1, 3}, QStringLiteral("c1")},
                         {{4, 2}, QStringLiteral("b4")},
                         {{4, 36}, text},
                         {{70000, 1}, QStringLiteral("far down")}};
    // Five cells were written, and exactly those five read back.
    QCOMPARE(cells, expected);
    // Every cell a text cell: a short text shared, a long one in its cell.
    QCOMPARE(kinds.count(QStringLiteral("s")) + kinds.count(QStringLiteral("inlineStr")), 5);
}

// Rows are written in rising order: once a later row is written, an earlier one is refused. Row 0
// is refused as well, and a saved sheet refuses a second Save and any further Write.
void TestExport::workbookRefusesARowAlreadyWritten() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    XlsxTextSheet sheet;
    sheet.Write(1, 1, QStringLiteral("a1"));
    sheet.Write(2, 1, QStringLiteral("a2"));
    // Row 1 is on disk already: the cell is refused aloud rather than dropped.
    QVERIFY_THROWS_EXCEPTION(VError, sheet.Write(1, 2, QStringLiteral("b1")));
    QVERIFY_THROWS_EXCEPTION(VError, sheet.Write(0, 1, QStringLiteral("no row 0")));
    sheet.Write(2, 2, QStringLiteral("b2"));
    sheet.Save(path);
    QVERIFY_THROWS_EXCEPTION(VError, sheet.Save(path));
    QVERIFY_THROWS_EXCEPTION(VError, sheet.Write(3, 1, QStringLiteral("after saving")));
    QStringList kinds;
    const Cells expected{
        {{1, 1}, QStringLiteral("a1")}, {{2, 1}, QStringLiteral("a2")}, {{2, 2}, QStringLiteral("b2")}};
    // Only the three accepted cells are in the file; the refused ones left no trace.
    QCOMPARE(ReadXlsx(path, &kinds), expected);
}

// Saving into a folder that does not exist throws a VError naming the path, and leaves no file
// behind.
void TestExport::workbookToAnUncreatableFileRaisesTheReason() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("no such folder/book.xlsx"));
    XlsxTextSheet sheet;
    sheet.Write(1, 1, QStringLiteral("a1"));
    try {
        sheet.Save(path);
        QFAIL("saved into a folder that does not exist");
    } catch (const VError& e) {
        QVERIFY2(e.Text().startsWith(QStringLiteral("Cannot create file \"%1\". ").arg(path)), qPrintable(e.Text()));
    }
    QVERIFY(!QFile::exists(path));
}

// Rows cover text that XML or the escape scheme could mangle: markup, control characters, lone
// surrogates, noncharacters, text shaped like an escape, and the longest text a cell accepts.
void TestExport::packageKeepsEveryTextExactly_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("Chinese") << "单项合计: 家庭账本";
    QTest::newRow("amounts") << "总:￥-12345678.9";
    QTest::newRow("markup characters") << "<a href=\"x\">&amp;</a> 'q' ]]> <";
    QTest::newRow("outside the basic plane") << QString::fromUtf8("\xF0\x9F\x98\x80 \xF0\xA0\x80\x80");
    QTest::newRow("empty") << "";
    QTest::newRow("blanks around") << "  总:￥0.0  ";
    QTest::newRow("tab and line feed") << "\t第一行\n第二行";
    QTest::newRow("carriage returns") << "第一行\r\n第二行\r";
    QTest::newRow("control characters") << QString(QChar(0)) + QStringLiteral("a\x01z\x1F\x7F\x0B\x0C");
    QTest::newRow("lone surrogates") << QString(QChar(0xDC00)) + QStringLiteral("中") + QChar(0xD800);
    QTest::newRow("noncharacters") << QString(QChar(0xFFFE)) + QChar(0xFFFF) + QStringLiteral("额");
    QTest::newRow("what looks like an escape") << "_x0041_ _x00e9_ _x12_ __x0000__ _x";
    QTest::newRow("the longest a cell holds") << QString(XlsxPackage::kMaxText, u'额');
}

// Each text is written to an in-memory device, then checked by unzip's own test, by the
// front-to-back check, as well-formed XML and cell for cell after unescaping.
void TestExport::packageKeepsEveryTextExactly() {
    QFETCH(QString, text);
    QBuffer device;
    device.open(QIODevice::WriteOnly);
    Cells expected;
    {
        XlsxPackage package(device);
        // A short text goes to the shared strings, a long one stands in its cell: both ways are taken.
        package.Write(1, 1, text);
        expected[{1, 1}] = text;
        // The repeated copy is longer than 80 characters: a 4-character text is repeated 80 / 4 +
        // 1 = 21 times, giving 84. The step is left out for an empty text and for texts over half
        // of kMaxText.
        if (!text.isEmpty() && text.size() <= XlsxPackage::kMaxText / 2) {
            const QString longer = text.repeated(80 / text.size() + 1);
            package.Write(2, 28, longer);
            expected[{2, 28}] = longer;
        }
        // The last text given to a cell stays; cells of a row in any order.
        package.Write(3, 2, QStringLiteral("first"));
        package.Write(3, 1, QStringLiteral("a3"));
        package.Write(3, 2, text);
        expected[{3, 1}] = QStringLiteral("a3");
        expected[{3, 2}] = text;
        package.Finish();
    }
    QTemporaryDir dir;
    const QString path = Saved(dir, device.data());
    QString output;
    QVERIFY2(PassesUnzipTest(path, &output), qPrintable(output));
    const QString problem = FrontToBackProblem(device.data());
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // Never a broken file: both parts that hold texts read as XML.
    QVERIFY(WellFormed(Unzip(path, QStringLiteral("xl/worksheets/sheet1.xml"))));
    QVERIFY(WellFormed(Unzip(path, QStringLiteral("xl/sharedStrings.xml"))));
    QStringList kinds;
    Cells cells = ReadXlsx(path, &kinds);
    // Cell texts are decoded from the "_xHHHH_" escapes before the comparison, as a spreadsheet
    // program would decode them.
    for (auto& [where, read] : cells)
        read = Unescaped(read);
    QCOMPARE(cells, expected);
    // Every cell read must be a text cell, whether shared or inline.
    QCOMPARE(kinds.count(QStringLiteral("s")) + kinds.count(QStringLiteral("inlineStr")), kinds.size());
}

// A text longer than kMaxText, a column past kMaxColumn and a row past kMaxRow are each refused
// with a VError, while the very last cell the limits allow is still accepted.
void TestExport::packageRefusesATextLongerThanACellHolds() {
    QBuffer device;
    device.open(QIODevice::WriteOnly);
    XlsxPackage package(device);
    package.Write(1, 1, QStringLiteral("a1"));
    QVERIFY_THROWS_EXCEPTION(VError, package.Write(1, 2, QString(XlsxPackage::kMaxText + 1, u'额')));
    QVERIFY_THROWS_EXCEPTION(VError, package.Write(2, XlsxPackage::kMaxColumn + 1, QStringLiteral("beyond")));
    QVERIFY_THROWS_EXCEPTION(VError, package.Write(XlsxPackage::kMaxRow + 1, 1, QStringLiteral("beyond")));
    // Refused aloud, and the workbook goes on.
    package.Write(XlsxPackage::kMaxRow, XlsxPackage::kMaxColumn, QStringLiteral("XFD1048576"));
    package.Finish();
    // Finish a second time is refused too.
    QVERIFY_THROWS_EXCEPTION(VError, package.Finish());
    QTemporaryDir dir;
    QStringList kinds;
    const Cells expected{{{1, 1}, QStringLiteral("a1")},
                         {{XlsxPackage::kMaxRow, XlsxPackage::kMaxColumn}, QStringLiteral("XFD1048576")}};
    QCOMPARE(ReadXlsx(Saved(dir, device.data()), &kinds), expected);
}

// 800 days are added inside one transaction; day d gives an amount to every (1 + d % 7)th
// category, negative when d is a multiple of 11.
void TestExport::longExportReadsBackCellForCell() {
    // Enough days for the worksheet to pass through the writer in many pieces, with amounts of every kind.
    f->Exec(QStringLiteral("begin"));
    const auto& c = Categories();
    for (int d = 0; d < 800; ++d) {
        ColumnValues amounts;
        for (size_t k = 0; k < c.size(); k += 1 + size_t(d % 7))
            amounts << qMakePair(c[k].Column(),
                                 QVariant(d % 11 == 0 ? -0.05 * d : double((k * 37 + d * 11) % 600) / 2));
        AddDay(*f, QDate(2008, 1, 1).addDays(d), 1000000.0 + d * 12.3, amounts);
    }
    f->Exec(QStringLiteral("commit"));
    // The range covers all 800 days from 2008/1/1, which end early in 2010.
    OpenOn(QStringLiteral("2008/01/01"), QStringLiteral("2010/12/31"));
    QStringList opened;
    DesktopSpreadsheets desktop(
        [] {
            return std::optional<SpreadsheetProgram>({QStringLiteral("calc"), {}});
        },
        [&](const SpreadsheetProgram&, const QString& path) { opened << path; });
    auto usingDesktop = TheSpreadsheetFactory().Replace(&desktop);
    w->sSpeedButton4->click();
    QVERIFY2(Boxes().History().isEmpty(), qPrintable(Boxes().Texts().join(u'\n')));
    QCOMPARE(opened.size(), 1);
    QString output;
    QVERIFY2(PassesUnzipTest(opened[0], &output), qPrintable(output));
    const QString problem = FrontToBackProblem(Bytes(opened[0]));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QStringList kinds;
    const Cells cells = ReadXlsx(opened[0], &kinds);
    // 800 days plus the summary row give 801 list rows.
    QCOMPARE(w->listModel->RowCount(), 801);
    QCOMPARE(cells, Expected(*w));
    QCOMPARE(kinds.count(QStringLiteral("s")), kinds.size());
}

void TestExport::deviceThatFailsIsReported_data() {
    QTest::addColumn<QString>("where"); // where in the whole package the device fills up
    QTest::newRow("at the first byte") << "start";
    QTest::newRow("in the fixed parts") << "styles";
    QTest::newRow("in the worksheet") << "sheet";
    QTest::newRow("in the shared strings") << "strings";
    QTest::newRow("in the directory") << "directory";
    QTest::newRow("at the last byte") << "end";
}

// The package is built once in full to find where its parts lie, then again onto a device that
// fails at one of those places. This works only when both runs write the same bytes.
void TestExport::deviceThatFailsIsReported() {
    QFETCH(QString, where);
    constexpr int kRows = 3000;
    QBuffer whole;
    whole.open(QIODevice::WriteOnly);
    {
        XlsxPackage package(whole);
        FillListLike(package, kRows);
        package.Finish();
    }
    const QByteArray bytes = whole.data();
    const QString problem = FrontToBackProblem(bytes);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // indexOf finds each name's first occurrence, which is in the local header before that part's
    // data; the directory comes after all of them.
    const qsizetype sheet = bytes.indexOf("xl/worksheets/sheet1.xml");
    const qsizetype strings = bytes.indexOf("xl/sharedStrings.xml");
    const qsizetype directory = bytes.indexOf(QByteArray("PK\x01\x02", 4));
    QVERIFY(sheet > 0 && strings > sheet && directory > strings);
    // "end" leaves the device one byte short of the whole package, and "directory" cuts 60 bytes
    // into the central directory.
    const QMap<QString, qsizetype> cuts{{QStringLiteral("start"), 0},
                                        {QStringLiteral("styles"), bytes.indexOf("xl/styles.xml") + 20},
                                        {QStringLiteral("sheet"), (sheet + strings) / 2},
                                        {QStringLiteral("strings"), (strings + directory) / 2},
                                        {QStringLiteral("directory"), directory + 60},
                                        {QStringLiteral("end"), bytes.size() - 1}};
    const qsizetype cut = cuts.value(where);

    FailingBuffer device(cut);
    device.open(QIODevice::WriteOnly);
    std::unique_ptr<XlsxPackage> package;
    QString failure;
    bool completed = false;
    try {
        package = std::make_unique<XlsxPackage>(device);
        FillListLike(*package, kRows);
        package->Finish();
        completed = true;
    } catch (const VError& e) {
        failure = e.Text();
    }
    // The package must fail with the device's own message and never write past the capacity.
    QVERIFY(!completed);
    QVERIFY2(failure.contains(QStringLiteral("No space left on device")), qPrintable(failure));
    QVERIFY(device.data().size() <= cut);
    // A failed package stays failed: it never completes afterwards.
    if (package)
        QVERIFY_THROWS_EXCEPTION(VError, package->Finish());
}

// Each row exceeds one plain-zip bound, using a small limit of 4000 in place of the real one,
// except the entry count, which uses the real limit.
void TestExport::zipRefusesWhatPlainZipCannotHold_data() {
    QTest::addColumn<QString>("what");
    QTest::newRow("a part larger than the limit") << "size";
    QTest::newRow("a part that deflates larger than the limit") << "compressed";
    QTest::newRow("a part beyond the limit's offset") << "offset";
    QTest::newRow("a workbook larger than the limit") << "workbook";
    QTest::newRow("a 65,535th part") << "entries";
}

// A refusal must name the zip file, and the buffer must hold no end-of-directory record, so
// nothing looks like a complete archive.
void TestExport::zipRefusesWhatPlainZipCannotHold() {
    QFETCH(QString, what);
    constexpr quint64 kLimit = 4000;
    QBuffer device;
    device.open(QIODevice::WriteOnly);
    std::optional<ZipWriter> zip;
    std::optional<XlsxPackage> package;
    QString refusal;
    try {
        if (what == u"workbook") {
            package.emplace(device, kLimit);
            FillListLike(*package, 1000);
            package->Finish();
        } else {
            zip.emplace(device, what == u"entries" ? ZipWriter::kPlainZipLimit : kLimit);
            if (what == u"size") {
                // 4001 zero bytes: one more than the limit before compression.
                const QByteArray zeros(int(kLimit) + 1, '\0');
                zip->Begin("zeros");
                zip->Write(zeros.constData(), size_t(zeros.size()));
                zip->End();
            } else if (what == u"compressed") {
                // Random bytes do not deflate: within the limit as they are, beyond it packed.
                QByteArray noise(int(kLimit) - 2, '\0');
                for (char& b : noise)
                    b = char(QRandomGenerator::global()->generate());
                zip->Begin("noise");
                zip->Write(noise.constData(), size_t(noise.size()));
                zip->End();
            } else if (what == u"offset") {
                // Each empty part still adds a local header with its name, so the offsets of later
                // parts pass 4000 long before the thousandth part.
                for (int i = 0; i < 1000; ++i) {
                    zip->Begin(QByteArray("part") + QByteArray::number(i));
                    zip->End();
                }
            } else {
                for (int i = 0; i < 65534; ++i) {
                    zip->Begin("p");
                    zip->End();
                }
                // 65,534 parts are still plain zip; one more is not.
                zip->Begin("p");
            }
            zip->Finish();
        }
    } catch (const VError& e) {
        refusal = e.Text();
    }
    QVERIFY2(!refusal.isEmpty(), "written as if plain zip held it");
    QVERIFY2(refusal.contains(QStringLiteral("zip file")), qPrintable(refusal));
    // No end of a directory: nothing that reads as a complete archive.
    QVERIFY(!device.data().contains(QByteArray("PK\x05\x06", 4)));
    if (zip)
        QVERIFY_THROWS_EXCEPTION(VError, zip->Finish());
    if (package)
        QVERIFY_THROWS_EXCEPTION(VError, package->Finish());
}

// Each row places stub scripts on an otherwise empty PATH and states which program and arguments
// the search must choose.
void TestExport::findsTheDesktopsSpreadsheetProgram_data() {
    QTest::addColumn<QStringList>("installed"); // programs on the PATH
    QTest::addColumn<QString>("xdgDefault");    // what xdg-mime names as the xlsx default
    QTest::addColumn<QString>("program");       // empty: none found
    QTest::addColumn<QStringList>("arguments");
    const QStringList all{"xdg-mime", "xdg-open", "soffice", "gnumeric"};
    // The search prefers xdg-open when xdg-mime names a default for xlsx, then soffice with
    // "--calc", then gnumeric.
    QTest::newRow("desktop default first") << all << "libreoffice-calc.desktop"
                                           << "xdg-open" << QStringList{};
    QTest::newRow("no default: calc") << all << ""
                                      << "soffice" << QStringList{"--calc"};
    QTest::newRow("no xdg tools: calc") << QStringList{"soffice", "gnumeric"} << ""
                                        << "soffice" << QStringList{"--calc"};
    QTest::newRow("gnumeric last") << QStringList{"xdg-mime", "xdg-open", "gnumeric"} << ""
                                   << "gnumeric" << QStringList{};
    QTest::newRow("nothing") << QStringList{"xdg-mime", "xdg-open"} << ""
                             << "" << QStringList{};
}

// The xdg-mime stub prints the row's default; every other stub does nothing.
void TestExport::findsTheDesktopsSpreadsheetProgram() {
    QFETCH(QStringList, installed);
    QFETCH(QString, xdgDefault);
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QTemporaryDir bin;
    for (const QString& name : installed) {
        QFile script(bin.filePath(name));
        QVERIFY(script.open(QIODevice::WriteOnly));
        const QString body = name == u"xdg-mime" ? QStringLiteral("echo '%1'").arg(xdgDefault) : QString();
        script.write(QStringLiteral("#!/bin/sh\n%1\n").arg(body).toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.path().toLocal8Bit());
    const auto found = FindSpreadsheetProgram();
    // PATH is restored before any comparison, so a failing check cannot leave it changed for later
    // tests.
    qputenv("PATH", path);
    QCOMPARE(found.has_value(), !program.isEmpty());
    if (found) {
        QCOMPARE(QFileInfo(found->program).fileName(), program);
        QCOMPARE(found->arguments, arguments);
    }
}

// Files in the exports folder are planted with chosen ages; one export must remove only files of
// the export pattern that are more than a week old.
void TestExport::oldWorkbooksGoAtTheNextExport() {
    OpenOn(QStringLiteral("2011/01/01"), QStringLiteral("2011/01/31"));
    QTemporaryDir elsewhere;
    QVERIFY(QDir().mkpath(ExpectedExportsFolder()));
    const QDir exports(ExpectedExportsFolder());
    // name -> age in days; what is not ours, or not a week old, stays.
    const QList<QPair<QString, int>> planted = {
        {QStringLiteral("export-20200101-120000-AbC123.xlsx"), 8},  // ours, old: goes
        {QStringLiteral("export-20200102-120000-XyZ789.xlsx"), 30}, // ours, older: goes
        {QStringLiteral("export-20200103-120000-Qwe456.xlsx"), 6},  // ours, recent: stays
        {QStringLiteral("Book1.xlsx"), 30},                         // not ours: stays
        {QStringLiteral("export-notes.txt"), 30},                   // not ours: stays
    };
    for (const auto& [name, days] : planted) {
        QFile file(exports.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // The age is set after the file is closed.
        Age(file.fileName(), days);
    }
    // An old link of our pattern stays, and so does what it points to.
    const QString target = elsewhere.filePath(QStringLiteral("kept.xlsx"));
    QVERIFY(QFile(target).open(QIODevice::WriteOnly));
    const QString link = exports.filePath(QStringLiteral("export-20200104-120000-Lnk000.xlsx"));
    // A link of the export pattern points at a file outside the exports folder; the link must
    // stay, and so must its target.
    QVERIFY(QFile::link(target, link));
    Age(link, 30);

    QStringList opened;
    DesktopSpreadsheets desktop(
        [] {
            return std::optional<SpreadsheetProgram>({QStringLiteral("calc"), {}});
        },
        [&](const SpreadsheetProgram&, const QString& path) { opened << path; });
    auto usingDesktop = TheSpreadsheetFactory().Replace(&desktop);
    w->sSpeedButton4->click();
    QVERIFY(Boxes().History().isEmpty());
    QCOMPARE(opened.size(), 1);
    // Hidden and system entries are listed too, so nothing that remained is missed; the export
    // just written is removed from the list before comparing.
    QStringList left = exports.entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
    left.removeOne(QFileInfo(opened[0]).fileName());
    QCOMPARE(left,
             (QStringList{QStringLiteral("Book1.xlsx"), QStringLiteral("export-20200103-120000-Qwe456.xlsx"),
                          QStringLiteral("export-20200104-120000-Lnk000.xlsx"), QStringLiteral("export-notes.txt")}));
    QVERIFY(QFile::exists(target));
}

// A plain file is set as the cache folder, so the exports folder cannot be made below it; cleanup
// puts the variable back.
void TestExport::unusableCacheFolderIsReported() {
    OpenOn(QStringLiteral("2011/01/01"), QStringLiteral("2011/01/31"));
    // The cache folder's place is taken by a file: no workbook can be written there.
    const QString blocked = cache->filePath(QStringLiteral("blocked"));
    QVERIFY(QFile(blocked).open(QIODevice::WriteOnly));
    qputenv("XDG_CACHE_HOME", blocked.toLocal8Bit());
    bool openedAny = false;
    DesktopSpreadsheets desktop(
        [] {
            return std::optional<SpreadsheetProgram>({QStringLiteral("calc"), {}});
        },
        [&](const SpreadsheetProgram&, const QString&) { openedAny = true; });
    auto usingDesktop = TheSpreadsheetFactory().Replace(&desktop);
    w->sSpeedButton4->click();
    // Told, not silently dropped.
    QCOMPARE(Boxes().History().size(), 1);
    QCOMPARE(Boxes().History()[0].icon, BoxIcon::Error);
    QCOMPARE(Boxes().History()[0].caption, ApplicationTitle());
    QVERIFY2(Boxes().History()[0].text.contains(QStringLiteral("Cannot create")),
             qPrintable(Boxes().History()[0].text));
    // The failure is reported in a box, and no program is given a file.
    QVERIFY(!openedAny);
}

// Each row gives the stub's first line and body, whether the program shows the workbook, the save
// answer, and the least time the export must have spent waiting on the program.
void TestExport::programThatCannotShowTheWorkbook_data() {
    QTest::addColumn<QString>("firstLine"); // of the soffice stub
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("shown");     // the program shows the workbook: no box, no dialog
    QTest::addColumn<QString>("saveAs"); // "": cancel; "new": a new file; "keep"/"replace": onto an existing one
    QTest::addColumn<int>("minimumMs");  // how long the export watched the program at least
    const QString sh = QStringLiteral("#!/bin/sh");
    QTest::newRow("exits 1 at once, saved") << sh << "exit 1" << false << "new" << 0;
    QTest::newRow("exits 1 at once, cancelled") << sh << "exit 1" << false << "" << 0;
    QTest::newRow("fails after a second") << sh << "/bin/sleep 1; exit 1" << false << "new" << 900;
    QTest::newRow("killed by a signal") << sh << "kill -9 $$" << false << "new" << 0;
    QTest::newRow("cannot be started") << "#!/nonexistent/interpreter"
                                       << "" << false << "new" << 0;
    QTest::newRow("onto an existing file, kept") << sh << "exit 1" << false << "keep" << 0;
    QTest::newRow("onto an existing file, replaced") << sh << "exit 1" << false << "replace" << 0;
    QTest::newRow("hands the file on and ends well") << sh << "exit 0" << true << "" << 0;
    // A program still running after 3 seconds counts as having shown the workbook; with "sleep 4"
    // the wait must last at least 2900 ms and less than 5400 ms.
    QTest::newRow("still running after 3 seconds") << sh << "/bin/sleep 4" << true << "" << 2900;
}

// The real desktop backend runs the stub found on PATH, and the scripted presenter answers the
// boxes and save dialog.
void TestExport::programThatCannotShowTheWorkbook() {
    QFETCH(QString, firstLine);
    QFETCH(QString, body);
    QFETCH(bool, shown);
    QFETCH(QString, saveAs);
    QFETCH(int, minimumMs);
    AddDay(*f, QDate(2010, 4, 1), 12.5, First(12.5));
    OpenOn(QStringLiteral("2010/04/01"), QStringLiteral("2010/04/30"));
    QTemporaryDir bin;
    PlaceStub(bin.path(), firstLine, body);
    QTemporaryDir chosen;
    const QString target = chosen.filePath(QStringLiteral("家庭账本.xlsx"));
    if (saveAs == u"keep" || saveAs == u"replace") {
        QFile existing(target);
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("an earlier workbook");
    }

    SequencePresenter presenter;
    presenter.fileName = saveAs.isEmpty() ? QString() : target;
    // Only the replace row answers Yes; "keep" answers No, so the earlier file must stay as
    // written.
    presenter.answer = saveAs == u"replace" ? BoxAnswer::Yes : BoxAnswer::No;
    auto answering = TheBoxPresenter().Replace(&presenter);
    // The desktop backend as the program has it: the search path decides, the program is really started.
    DesktopSpreadsheets desktop;
    auto usingDesktop = TheSpreadsheetFactory().Replace(&desktop);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.path().toLocal8Bit());
    // The window stays alive while the program is watched.
    bool ticked = false;
    // A timer due after 300 ms that has fired shows that events were handled while the export
    // waited.
    QTimer::singleShot(300, [&] { ticked = true; });
    QElapsedTimer clock;
    clock.start();
    w->sSpeedButton4->click();
    const qint64 watched = clock.elapsed();
    qputenv("PATH", path);

    const QString workbook =
        QFileInfo(QDir(ExpectedExportsFolder()).entryList({QStringLiteral("export-*.xlsx")}).value(0)).fileName();
    QVERIFY(!workbook.isEmpty());
    // With the nonexistent interpreter the stub never runs, so it writes no args file.
    if (firstLine == u"#!/bin/sh") {
        QFile args(bin.filePath(QStringLiteral("args")));
        QVERIFY(args.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(args.readAll()),
                 QStringLiteral("--calc\n%1/%2\n").arg(ExpectedExportsFolder(), workbook));
    }
    QVERIFY2(watched >= minimumMs, qPrintable(QString::number(watched)));
    // The upper bound allows 2500 ms beyond the least wait.
    QVERIFY2(watched < minimumMs + 2500, qPrintable(QString::number(watched)));
    if (minimumMs > 0)
        QVERIFY(ticked);
    if (shown) {
        QCOMPARE(presenter.seen, QStringList());
        return;
    }

    // The box first, then the save dialog, then (onto an existing file) the question.
    QStringList expected{QStringLiteral("box:无法打开Xls文件，请确认已经安装EXCEL."),
                         QStringLiteral("save:保存Excel文件")};
    if (saveAs == u"keep" || saveAs == u"replace")
        expected << QStringLiteral("box:文件“%1”已经存在，要替换它吗？").arg(target);
    // The box comes first, then the save dialog, then the replace question when the chosen file
    // already exists.
    QCOMPARE(presenter.seen, expected);
    QCOMPARE(presenter.requests[0].nameFilters, QStringList{QStringLiteral("Excel文件 (*.xlsx)")});
    QCOMPARE(presenter.requests[0].defaultSuffix, QStringLiteral("xlsx"));
    // The workbook stays in the cache folder either way; the copy is the whole workbook.
    QFile kept(QDir(ExpectedExportsFolder()).filePath(workbook));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    const QByteArray bytes = kept.readAll();
    QVERIFY(bytes.startsWith("PK"));
    QFile copy(target);
    // A cancelled dialog writes no copy; "keep" leaves the earlier bytes; a new or replaced file
    // is the workbook and reads back as the list.
    if (saveAs.isEmpty()) {
        QVERIFY(!copy.exists());
    } else if (saveAs == u"keep") {
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), QByteArray("an earlier workbook"));
    } else {
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), bytes);
        QStringList kinds;
        QCOMPARE(ReadXlsx(target, &kinds), Expected(*w));
    }
}

VANTORA_TEST_MAIN(TestExport)
#include "tst_export.moc"
