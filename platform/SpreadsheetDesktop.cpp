#include "platform/SpreadsheetDesktop.h"

#include "store/VError.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <vector>

namespace {

const QString kXlsxType = QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");

// The cells of one workbook, written as they come; saved and opened when the last reference to the workbook goes
// away, as the spreadsheet program would keep a workbook open after its automation client let go of it.
struct BookData {
    SpreadsheetProgram program;
    DesktopSpreadsheets::Opener opener;
    XlsxTextSheet cells;

    ~BookData() {
        try {
            QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/vantora-export-XXXXXX"));
            if (!dir.isValid())
                return;
            // The spreadsheet program reads the file after we are gone.
            dir.setAutoRemove(false);
            const QString path = dir.filePath(QStringLiteral("Book1.xlsx"));
            cells.Save(path);
            opener(program, path);
        } catch (...) {
            // Nobody is left to tell: the export has already ended.
        }
    }
};

class DesktopCell : public SheetCell {
public:
    DesktopCell(std::shared_ptr<BookData> book, int row, int column)
        : book_(std::move(book)), row_(row), column_(column) {}
    void SetValue(const QString& text) override { book_->cells.Write(row_, column_, text); }
    void MoveTo(int row, int column) {
        row_ = row;
        column_ = column;
    }

private:
    std::shared_ptr<BookData> book_;
    int row_;
    int column_;
};

// A client reaches every cell anew through the worksheet, a million times for a long list: the worksheet object
// and the last cell, once its client has let go of it, serve again rather than being made anew each time.
class DesktopSheet : public Worksheet {
public:
    explicit DesktopSheet(std::shared_ptr<BookData> book) : book_(std::move(book)) {}
    std::shared_ptr<SheetCell> Cells(int row, int column) override {
        if (row < 1 || row > LXW_ROW_MAX || column < 1 || column > LXW_COL_MAX)
            throw VError(QStringLiteral("Cell (%1, %2) lies outside the worksheet").arg(row).arg(column));
        if (spare_ && spare_.use_count() == 1) {
            spare_->MoveTo(row, column);
            return spare_;
        }
        spare_ = std::make_shared<DesktopCell>(book_, row, column);
        return spare_;
    }

private:
    std::shared_ptr<BookData> book_;
    std::shared_ptr<DesktopCell> spare_;
};

class DesktopBook : public Workbook {
public:
    explicit DesktopBook(std::shared_ptr<BookData> book)
        : book_(std::move(book)), sheet_(std::make_shared<DesktopSheet>(book_)) {}
    std::shared_ptr<Worksheet> WorkSheets(int number) override {
        if (number != 1)
            throw VError(QStringLiteral("Worksheet %1 does not exist").arg(number));
        return sheet_;
    }

private:
    std::shared_ptr<BookData> book_;
    std::shared_ptr<DesktopSheet> sheet_;
};

class DesktopCollection : public WorkbookCollection {
public:
    DesktopCollection(SpreadsheetProgram program, DesktopSpreadsheets::Opener opener)
        : program_(std::move(program)), opener_(std::move(opener)) {}
    std::shared_ptr<Workbook> Add() override {
        auto book = std::make_shared<BookData>();
        book->program = program_;
        book->opener = opener_;
        return std::make_shared<DesktopBook>(book);
    }

private:
    SpreadsheetProgram program_;
    DesktopSpreadsheets::Opener opener_;
};

class DesktopApplication : public SpreadsheetApplication {
public:
    DesktopApplication(SpreadsheetProgram program, DesktopSpreadsheets::Opener opener)
        : program_(std::move(program)), opener_(std::move(opener)) {}
    std::shared_ptr<WorkbookCollection> WorkBooks() override {
        return std::make_shared<DesktopCollection>(program_, opener_);
    }
    // The program window appears when the workbook is opened in it.
    void SetVisible(bool) override {}

private:
    SpreadsheetProgram program_;
    DesktopSpreadsheets::Opener opener_;
};

class DesktopSheetObject : public SheetObject {};

void StartDetached(const SpreadsheetProgram& program, const QString& path) {
    QProcess::startDetached(program.program, program.arguments + QStringList{path});
}

} // namespace

std::optional<SpreadsheetProgram> FindSpreadsheetProgram() {
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!xdgMime.isEmpty() && !xdgOpen.isEmpty()) {
        QProcess query;
        query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), kXlsxType});
        if (query.waitForFinished(5000) && query.exitCode() == 0 &&
            !QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed().isEmpty())
            return SpreadsheetProgram{xdgOpen, {}};
    }
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (!soffice.isEmpty())
        return SpreadsheetProgram{soffice, {QStringLiteral("--calc")}};
    const QString gnumeric = QStandardPaths::findExecutable(QStringLiteral("gnumeric"));
    if (!gnumeric.isEmpty())
        return SpreadsheetProgram{gnumeric, {}};
    return std::nullopt;
}

struct XlsxTextSheet::Book {
    // libxlsxwriter names the file when the workbook starts and writes it only on closing; it is closed here, in
    // a folder of its own, and then moved to where it is asked for.
    QTemporaryDir staging{QDir::tempPath() + QStringLiteral("/vantora-book-XXXXXX")};
    lxw_workbook* workbook = nullptr;
    lxw_worksheet* sheet = nullptr;
    lxw_row_t row = 0; // the row being written; those before it are on disk
    bool closed = false;
    QStringEncoder toUtf8{QStringEncoder::Utf8};
    std::vector<char> utf8;

    QString StagedPath() const { return staging.filePath(QStringLiteral("Book1.xlsx")); }
    lxw_error Close() {
        closed = true;
        return workbook_close(workbook);
    }
};

XlsxTextSheet::XlsxTextSheet() : book_(std::make_unique<Book>()) {
    if (!book_->staging.isValid())
        throw VError(QStringLiteral("Cannot create a folder for the workbook. %1").arg(book_->staging.errorString()));
    const QByteArray file = QFile::encodeName(book_->StagedPath());
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    book_->workbook = workbook_new_opt(file.constData(), &options);
    if (book_->workbook)
        book_->sheet = workbook_add_worksheet(book_->workbook, nullptr);
    if (!book_->sheet) {
        if (book_->workbook)
            book_->Close();
        throw VError(QStringLiteral("Cannot start a workbook in \"%1\".").arg(book_->staging.path()));
    }
}

XlsxTextSheet::~XlsxTextSheet() {
    // A workbook never saved is closed into its staging folder, which goes with it.
    if (!book_->closed)
        book_->Close();
}

void XlsxTextSheet::Write(int row, int column, const QString& text) {
    if (book_->closed)
        throw VError(QStringLiteral("The workbook has been saved"));
    const auto r = static_cast<lxw_row_t>(row - 1);
    const auto c = static_cast<lxw_col_t>(column - 1);
    if (row < 1 || column < 1 || r < book_->row)
        throw VError(QStringLiteral("Cell (%1, %2) lies in a row already written").arg(row).arg(column));
    // One buffer for every cell's UTF-8 text rather than a new one per cell.
    book_->utf8.resize(static_cast<size_t>(book_->toUtf8.requiredSpace(text.size())) + 1);
    char* end = book_->toUtf8.appendToBuffer(book_->utf8.data(), text);
    *end = '\0';
    const lxw_error result = worksheet_write_string(book_->sheet, r, c, book_->utf8.data(), nullptr);
    if (result != LXW_NO_ERROR)
        throw VError(
            QStringLiteral("Cell (%1, %2): %3").arg(row).arg(column).arg(QString::fromUtf8(lxw_strerror(result))));
    book_->row = r;
}

void XlsxTextSheet::Save(const QString& path) {
    if (book_->closed)
        throw VError(QStringLiteral("The workbook has been saved"));
    const lxw_error result = book_->Close();
    if (result != LXW_NO_ERROR)
        throw VError(
            QStringLiteral("Cannot create file \"%1\". %2").arg(path, QString::fromUtf8(lxw_strerror(result))));
    QFile::remove(path);
    QFile staged(book_->StagedPath());
    if (!staged.rename(path))
        throw VError(QStringLiteral("Cannot create file \"%1\". %2").arg(path, staged.errorString()));
}

DesktopSpreadsheets::DesktopSpreadsheets() : DesktopSpreadsheets(FindSpreadsheetProgram, StartDetached) {}

DesktopSpreadsheets::DesktopSpreadsheets(Finder finder, Opener opener)
    : finder_(std::move(finder)), opener_(std::move(opener)) {}

std::shared_ptr<SpreadsheetApplication> DesktopSpreadsheets::CreateApplication() {
    const auto program = finder_();
    if (!program)
        throw VError(QStringLiteral("No spreadsheet program is installed"));
    return std::make_shared<DesktopApplication>(*program, opener_);
}

std::shared_ptr<SheetObject> DesktopSpreadsheets::CreateSheetObject() {
    if (!finder_())
        throw VError(QStringLiteral("No spreadsheet program is installed"));
    return std::make_shared<DesktopSheetObject>();
}

Replaceable<SpreadsheetFactory*>& TheSpreadsheetFactory() {
    static DesktopSpreadsheets desktop;
    static Replaceable<SpreadsheetFactory*> factory(&desktop);
    return factory;
}

SpreadsheetFactory& Spreadsheets() {
    return *TheSpreadsheetFactory().Get();
}
