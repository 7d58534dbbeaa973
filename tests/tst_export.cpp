// The spreadsheet export of the query list: call order, sheet layout, failures, and a real workbook read back.
#include "platform/Spreadsheet.h"
#include "platform/SpreadsheetDesktop.h"
#include "query/DateField.h"
#include "query/SearchListModel.h"
#include "query/Un_FrmSearch.h"
#include "store/Catalogue.h"
#include "store/Un_function.h"
#include "support/Fixture.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QXmlStreamReader>

#include <map>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

using Cells = std::map<std::pair<int, int>, QString>;

// What the fake spreadsheet program was asked to do, and where it should fail.
struct Script {
    QStringList calls;
    QList<Cells> books; // one per Add
    QString failOn;     // a call name ("CreateApplication", "WorkBooks", "Visible", "Cells(1,3)", "Value@N"...)
    int values = 0;

    void Call(const QString& name) {
        calls << name;
        if (!failOn.isEmpty() && failOn == name)
            throw VError(QStringLiteral("automation call %1 failed").arg(name));
    }
};

class FakeCell : public SheetCell {
public:
    FakeCell(Script& s, int book, int row, int column) : s_(s), book_(book), row_(row), column_(column) {}
    void SetValue(const QString& text) override {
        ++s_.values;
        s_.Call(QStringLiteral("Value@%1").arg(s_.values));
        s_.calls.last() = QStringLiteral("Value=") + text;
        s_.books[book_][{row_, column_}] = text;
    }

private:
    Script& s_;
    int book_, row_, column_;
};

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
    ~FakeBook() override { s_.calls << QStringLiteral("~Workbook"); }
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
    std::shared_ptr<Workbook> Add() override {
        s_.Call(QStringLiteral("Add"));
        s_.books.append(Cells());
        return std::make_shared<FakeBook>(s_, static_cast<int>(s_.books.size()) - 1);
    }

private:
    Script& s_;
};

class FakeApplication : public SpreadsheetApplication {
public:
    explicit FakeApplication(Script& s) : s_(s) {}
    ~FakeApplication() override { s_.calls << QStringLiteral("~Application"); }
    std::shared_ptr<WorkbookCollection> WorkBooks() override {
        s_.Call(QStringLiteral("WorkBooks"));
        return std::make_shared<FakeCollection>(s_);
    }
    void SetVisible(bool visible) override { s_.Call(visible ? QStringLiteral("Visible") : QStringLiteral("Hidden")); }

private:
    Script& s_;
};

class FakeSheetObject : public SheetObject {
public:
    explicit FakeSheetObject(Script& s) : s_(s) {}
    ~FakeSheetObject() override { s_.calls << QStringLiteral("~SheetObject"); }

private:
    Script& s_;
};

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
            while (i < ref.size() && ref[i].isLetter())
                column = column * 26 + (ref[i++].unicode() - 'A' + 1);
            const int row = ref.mid(i).toInt();
            cells[{row, column}] = kind == u"s" && !inlineText ? shared.value(v.toInt()) : v;
        }
    }
    return cells;
}

// The permission bits of a file, as the system has them.
int Mode(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// The folder the workbooks go to, below the cache folder the test gives the user.
QString ExpectedExportsFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/exports");
}

// Sets a file's (or, for a link, the link's own) modification time `days` days back.
void Age(const QString& path, int days) {
    const qint64 when = QDateTime::currentSecsSinceEpoch() - qint64(days) * 24 * 3600;
    const struct timespec times[2] = {{when, 0}, {when, 0}};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// Every box and save dialog in the order they came, answered from a script.
class SequencePresenter : public BoxPresenter {
public:
    QStringList seen;
    QList<SaveFileRequest> requests;
    QString fileName;
    BoxAnswer answer = BoxAnswer::No;
    BoxAnswer Show(const ShownBox& box) override {
        seen << QStringLiteral("box:") + box.text;
        return box.buttons == BoxButtons::YesNo ? answer : BoxAnswer::Ok;
    }
    QString AskSaveFileName(const SaveFileRequest& request) override {
        seen << QStringLiteral("save:") + request.caption;
        requests << request;
        return fileName;
    }
};

// A spreadsheet program on the search path: a shell script named soffice that notes its arguments.
void PlaceStub(const QString& folder, const QString& firstLine, const QString& body) {
    QFile stub(folder + QStringLiteral("/soffice"));
    QVERIFY(stub.open(QIODevice::WriteOnly));
    stub.write(QStringLiteral("%1\nprintf '%s\\n' \"$@\" > '%2/args'\n%3\n").arg(firstLine, folder, body).toUtf8());
    stub.close();
    stub.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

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
    std::optional<Replaceable<SpreadsheetFactory*>::Scope> usingFake;
    // The user's cache folder, a fresh one per test.
    std::unique_ptr<QTemporaryDir> cache;
    QByteArray cacheBefore;
    void OpenOn(const QString& begin, const QString& end) {
        w = std::make_unique<TFrmSearch>();
        w->show();
        w->datebegin->SetText(begin);
        w->dateend->SetText(end);
        w->sSpeedButton1->click();
        Boxes().Clear();
    }
};

void TestExport::init() {
    cache = std::make_unique<QTemporaryDir>();
    cacheBefore = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", cache->path().toLocal8Bit());
    f = std::make_unique<LedgerFixture>();
    script = Script();
    fake = std::make_unique<FakeFactory>(script);
    usingFake.emplace(TheSpreadsheetFactory().Replace(fake.get()));
}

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
    for (int row = 1; row <= 5; ++row)
        for (int column = 1; column <= 36; ++column)
            expected << QStringLiteral("WorkSheets(1)") << QStringLiteral("Cells(%1,%2)").arg(row).arg(column)
                     << QStringLiteral("Value=") + sheet.at({row, column});
    expected << QStringLiteral("~Application") << QStringLiteral("~Workbook");
    QCOMPARE(script.calls, expected);
}

void TestExport::creationFailureShowsTheMessageOnly_data() {
    QTest::addColumn<QString>("failOn");
    QTest::newRow("application") << "CreateApplication";
    QTest::newRow("sheet object") << "CreateSheetObject";
}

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

void TestExport::errorsBeforeTheDataRowsReachTheErrorBox_data() {
    QTest::addColumn<QString>("failOn");
    QTest::addColumn<int>("cellsWritten");
    QTest::newRow("workbook collection") << "WorkBooks" << 0;
    QTest::newRow("adding the workbook") << "Add" << 0;
    QTest::newRow("making it visible") << "Visible" << 0;
    QTest::newRow("a header cell") << "Cells(1,5)" << 4;
    QTest::newRow("a header value") << "Value@36" << 35;
}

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
    const int written = script.books.isEmpty() ? 0 : static_cast<int>(script.books[0].size());
    QCOMPARE(written, cellsWritten);
    QVERIFY(!script.calls.contains(QStringLiteral("Cells(2,1)")));
}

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
    QCOMPARE(script.calls.mid(script.calls.size() - 2),
             (QStringList{QStringLiteral("~Application"), QStringLiteral("~Workbook")}));
}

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

void TestExport::desktopBackendWritesAWorkbookThatReadsBack() {
    AddDay(*f, QDate(2010, 4, 1), 1234.5, First(-12.25));
    AddDay(*f, QDate(2010, 4, 2), 0.05, First(0.05));
    AddDay(*f, QDate(2010, 4, 3), 3.0, First(3.0));
    OpenOn(QStringLiteral("2010/04/01"), QStringLiteral("2010/04/30"));
    QStringList opened;
    SpreadsheetProgram used;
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
        QCOMPARE(Mode(path), 0600);
        QCOMPARE(Mode(ExpectedExportsFolder()), 0700);
        QStringList kinds;
        const Cells cells = ReadXlsx(path, &kinds);
        QCOMPARE(cells, Expected(*w));
        QCOMPARE(cells.at({2, 3}), QStringLiteral("￥-12.3"));
        QCOMPARE(cells.at({5, 2}), QStringLiteral("总:￥1237.6"));
        QCOMPARE(kinds.size(), 36 * 5);
        // Every cell a text cell, kept in the cell as the rows are written straight through.
        QCOMPARE(kinds.count(QStringLiteral("inlineStr")), kinds.size());
    }
}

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
    QCOMPARE(cells, expected);
    QCOMPARE(kinds.count(QStringLiteral("inlineStr")), 5);
}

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
    QCOMPARE(ReadXlsx(path, &kinds), expected);
}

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

void TestExport::findsTheDesktopsSpreadsheetProgram_data() {
    QTest::addColumn<QStringList>("installed"); // programs on the PATH
    QTest::addColumn<QString>("xdgDefault");    // what xdg-mime names as the xlsx default
    QTest::addColumn<QString>("program");       // empty: none found
    QTest::addColumn<QStringList>("arguments");
    const QStringList all{"xdg-mime", "xdg-open", "soffice", "gnumeric"};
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
    qputenv("PATH", path);
    QCOMPARE(found.has_value(), !program.isEmpty());
    if (found) {
        QCOMPARE(QFileInfo(found->program).fileName(), program);
        QCOMPARE(found->arguments, arguments);
    }
}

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
        Age(file.fileName(), days);
    }
    // An old link of our pattern stays, and so does what it points to.
    const QString target = elsewhere.filePath(QStringLiteral("kept.xlsx"));
    QVERIFY(QFile(target).open(QIODevice::WriteOnly));
    const QString link = exports.filePath(QStringLiteral("export-20200104-120000-Lnk000.xlsx"));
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
    QStringList left = exports.entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
    left.removeOne(QFileInfo(opened[0]).fileName());
    QCOMPARE(left,
             (QStringList{QStringLiteral("Book1.xlsx"), QStringLiteral("export-20200103-120000-Qwe456.xlsx"),
                          QStringLiteral("export-20200104-120000-Lnk000.xlsx"), QStringLiteral("export-notes.txt")}));
    QVERIFY(QFile::exists(target));
}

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
    QVERIFY(!openedAny);
}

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
    QTest::newRow("still running after 3 seconds") << sh << "/bin/sleep 4" << true << "" << 2900;
}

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
    presenter.answer = saveAs == u"replace" ? BoxAnswer::Yes : BoxAnswer::No;
    auto answering = TheBoxPresenter().Replace(&presenter);
    // The desktop backend as the program has it: the search path decides, the program is really started.
    DesktopSpreadsheets desktop;
    auto usingDesktop = TheSpreadsheetFactory().Replace(&desktop);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.path().toLocal8Bit());
    // The window stays alive while the program is watched.
    bool ticked = false;
    QTimer::singleShot(300, [&] { ticked = true; });
    QElapsedTimer clock;
    clock.start();
    w->sSpeedButton4->click();
    const qint64 watched = clock.elapsed();
    qputenv("PATH", path);

    const QString workbook =
        QFileInfo(QDir(ExpectedExportsFolder()).entryList({QStringLiteral("export-*.xlsx")}).value(0)).fileName();
    QVERIFY(!workbook.isEmpty());
    if (firstLine == u"#!/bin/sh") {
        QFile args(bin.filePath(QStringLiteral("args")));
        QVERIFY(args.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(args.readAll()),
                 QStringLiteral("--calc\n%1/%2\n").arg(ExpectedExportsFolder(), workbook));
    }
    QVERIFY2(watched >= minimumMs, qPrintable(QString::number(watched)));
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
    QCOMPARE(presenter.seen, expected);
    QCOMPARE(presenter.requests[0].nameFilters, QStringList{QStringLiteral("Excel文件 (*.xlsx)")});
    QCOMPARE(presenter.requests[0].defaultSuffix, QStringLiteral("xlsx"));
    // The workbook stays in the cache folder either way; the copy is the whole workbook.
    QFile kept(QDir(ExpectedExportsFolder()).filePath(workbook));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    const QByteArray bytes = kept.readAll();
    QVERIFY(bytes.startsWith("PK"));
    QFile copy(target);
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
