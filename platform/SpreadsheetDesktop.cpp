#include "platform/SpreadsheetDesktop.h"

#include "store/VError.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <xlsxwriter.h>

namespace {

const QString kXlsxType = QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");

// The cells of one workbook; written and opened when the last reference to the workbook goes away, as the
// spreadsheet program would keep a workbook open after its automation client let go of it.
struct BookData {
    SpreadsheetProgram program;
    DesktopSpreadsheets::Opener opener;
    std::map<std::pair<int, int>, QString> cells;

    ~BookData() {
        try {
            QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/vantora-export-XXXXXX"));
            if (!dir.isValid())
                return;
            // The spreadsheet program reads the file after we are gone.
            dir.setAutoRemove(false);
            const QString path = dir.filePath(QStringLiteral("Book1.xlsx"));
            WriteXlsx(path, cells);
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
    void SetValue(const QString& text) override { book_->cells[{row_, column_}] = text; }

private:
    std::shared_ptr<BookData> book_;
    int row_;
    int column_;
};

class DesktopSheet : public Worksheet {
public:
    explicit DesktopSheet(std::shared_ptr<BookData> book) : book_(std::move(book)) {}
    std::shared_ptr<SheetCell> Cells(int row, int column) override {
        if (row < 1 || row > LXW_ROW_MAX || column < 1 || column > LXW_COL_MAX)
            throw VError(QStringLiteral("Cell (%1, %2) lies outside the worksheet").arg(row).arg(column));
        return std::make_shared<DesktopCell>(book_, row, column);
    }

private:
    std::shared_ptr<BookData> book_;
};

class DesktopBook : public Workbook {
public:
    explicit DesktopBook(std::shared_ptr<BookData> book) : book_(std::move(book)) {}
    std::shared_ptr<Worksheet> WorkSheets(int number) override {
        if (number != 1)
            throw VError(QStringLiteral("Worksheet %1 does not exist").arg(number));
        return std::make_shared<DesktopSheet>(book_);
    }

private:
    std::shared_ptr<BookData> book_;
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

void WriteXlsx(const QString& path, const std::map<std::pair<int, int>, QString>& cells) {
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook* book = workbook_new(file.constData());
    if (!book)
        throw VError(QStringLiteral("Cannot create file \"%1\".").arg(path));
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    for (const auto& [place, text] : cells) {
        const QByteArray utf8 = text.toUtf8();
        worksheet_write_string(sheet, static_cast<lxw_row_t>(place.first - 1), static_cast<lxw_col_t>(place.second - 1),
                               utf8.constData(), nullptr);
    }
    const lxw_error result = workbook_close(book);
    if (result != LXW_NO_ERROR)
        throw VError(
            QStringLiteral("Cannot create file \"%1\". %2").arg(path, QString::fromUtf8(lxw_strerror(result))));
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
