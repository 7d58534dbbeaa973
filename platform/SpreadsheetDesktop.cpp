#include "platform/SpreadsheetDesktop.h"

#include "platform/XlsxPackage.h"
#include "store/Boxes.h"
#include "store/VError.h"

#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTimer>

#include <sys/stat.h>

namespace {

const QString kXlsxType = QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");

// Workbooks of earlier exports are kept this long, for a program that opens its file late or a user who looks
// for it again.
constexpr qint64 kKeepWorkbookDays = 7;
// A spreadsheet program that fails within this time has not shown the workbook (a LibreOffice without a
// window ends with an error at once).
constexpr int kWatchMs = 3000;

// Our own workbooks in the exports folder: "export-<date>-<time>-<six characters>.xlsx".
bool IsExportName(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("^export-\\d{8}-\\d{6}-[A-Za-z0-9]{6}\\.xlsx$"));
    return pattern.match(name).hasMatch();
}

// Removes our own workbooks older than a week; anything else in the folder, links included, stays.
void RemoveOldWorkbooks(const QDir& folder) {
    const QDateTime cutoff = QDateTime::currentDateTime().addDays(-kKeepWorkbookDays);
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!IsExportName(name))
            continue;
        const QString path = folder.filePath(name);
        struct stat info {};
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
            continue;
        if (QDateTime::fromSecsSinceEpoch(info.st_mtime) < cutoff)
            QFile::remove(path);
    }
}

// Saves a copy of the workbook where the user chooses; a file already there is replaced only when the user
// says so, and then as a whole or not at all.
void SaveCopy(const QString& workbook, const QString& target) {
    if (QFileInfo::exists(target) &&
        !AskQuestion(QStringLiteral("文件“%1”已经存在，要替换它吗？").arg(QDir::toNativeSeparators(target))))
        return;
    QFile source(workbook);
    if (!source.open(QIODevice::ReadOnly))
        throw VError(QStringLiteral("Cannot read file \"%1\". %2").arg(workbook, source.errorString()));
    const QByteArray bytes = source.readAll();
    QSaveFile copy(target);
    if (!copy.open(QIODevice::WriteOnly) || copy.write(bytes) != bytes.size() || !copy.commit())
        throw VError(QStringLiteral("Cannot create file \"%1\". %2").arg(target, copy.errorString()));
}

// The workbook in the spreadsheet program; when that cannot show it, the user hears so and may keep the
// workbook elsewhere.
void OpenOrOfferToSave(const SpreadsheetProgram& program, const DesktopSpreadsheets::Opener& opener,
                       const QString& workbook) {
    try {
        opener(program, workbook);
        return;
    } catch (const VError&) {
        // Told below, in the export's own words.
    }
    ShowBox(kCannotOpenWorkbook, kPromptCaption, BoxIcon::Error);
    const QString target = AskSaveFileName(
        {QStringLiteral("保存Excel文件"), {QStringLiteral("Excel文件 (*.xlsx)")}, QStringLiteral("xlsx")});
    if (!target.isEmpty())
        SaveCopy(workbook, target);
}

// The cells of one workbook, written as they come; saved and opened when the last reference to the workbook goes
// away, as the spreadsheet program would keep a workbook open after its automation client let go of it.
struct BookData {
    SpreadsheetProgram program;
    DesktopSpreadsheets::Opener opener;
    XlsxTextSheet cells{ExportsFolder()};

    ~BookData() {
        // Still inside the export's handler: what goes wrong is shown like any other error.
        Guarded([this] {
            const QString path = NewWorkbookPath();
            cells.Save(path);
            OpenOrOfferToSave(program, opener, path);
        });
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
        if (row < 1 || row > XlsxPackage::kMaxRow || column < 1 || column > XlsxPackage::kMaxColumn)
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

// The spreadsheet programs still running after their first seconds. Their QProcess objects are kept on purpose
// until the program ends, and are never destroyed while it runs, not even when we end: destroying one would end
// its program, and the workbook must stay open.
QList<QProcess*>& StillRunning() {
    static auto* running = new QList<QProcess*>;
    return *running;
}

// Starts the program on the workbook and watches its first seconds, with the windows alive meanwhile.
void OpenWatched(const SpreadsheetProgram& program, const QString& path) {
    auto* process = new QProcess;
    process->setProgram(program.program);
    process->setArguments(program.arguments + QStringList{path});
    // No pipes to us, which would break when we end.
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start();
    if (!process->waitForStarted(kWatchMs)) {
        const QString reason = process->errorString();
        delete process;
        throw VError(QStringLiteral("Cannot start %1. %2").arg(program.program, reason));
    }
    if (process->state() != QProcess::NotRunning) {
        QEventLoop watch;
        // Precise: a coarse timer may end the watch up to 5 % early.
        QTimer::singleShot(kWatchMs, Qt::PreciseTimer, &watch, &QEventLoop::quit);
        QObject::connect(process, &QProcess::finished, &watch, &QEventLoop::quit);
        if (process->state() != QProcess::NotRunning)
            watch.exec();
    }
    if (process->state() == QProcess::NotRunning) {
        // Ended within the first seconds: a launcher that handed the file on ends well, a failure does not.
        const bool handedOn = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
        const int code = process->exitCode();
        delete process;
        if (!handedOn)
            throw VError(QStringLiteral("%1 ended with code %2").arg(program.program).arg(code));
        return;
    }
    // Running: the workbook is shown.
    StillRunning().append(process);
    QObject::connect(process, &QProcess::finished, process, [process] {
        StillRunning().removeOne(process);
        process->deleteLater();
    });
}

} // namespace

QString ExportsFolder() {
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (cache.isEmpty())
        throw VError(QStringLiteral("No cache folder for the workbook"));
    const QString folder = cache + QStringLiteral("/exports");
    if (!QDir().mkpath(folder))
        throw VError(QStringLiteral("Cannot create folder \"%1\".").arg(folder));
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return folder;
}

QString NewWorkbookPath() {
    const QDir folder(ExportsFolder());
    RemoveOldWorkbooks(folder);
    // Created exclusively, readable by the user alone; the writer then fills this very file.
    QTemporaryFile file(
        folder.filePath(QStringLiteral("export-%1-XXXXXX.xlsx")
                            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")))));
    file.setAutoRemove(false);
    if (!file.open())
        throw VError(QStringLiteral("Cannot create file \"%1\". %2").arg(file.fileTemplate(), file.errorString()));
    return file.fileName();
}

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
    // The workbook is written as the cells come into a file of its own in a private folder beside where it will
    // go, readable by the user alone from its first byte, and moved to where it is asked for once complete.
    explicit Book(const QString& stagingFolder) : staging(stagingFolder + QStringLiteral("/.book-XXXXXX")) {}
    QTemporaryDir staging;
    QFile file;
    std::unique_ptr<XlsxPackage> package;
    bool saved = false;

    QString StagedPath() const { return staging.filePath(QStringLiteral("Book1.xlsx")); }
};

XlsxTextSheet::XlsxTextSheet(const QString& stagingFolder) : book_(std::make_unique<Book>(stagingFolder)) {
    if (!book_->staging.isValid())
        throw VError(QStringLiteral("Cannot create a folder for the workbook. %1").arg(book_->staging.errorString()));
    book_->file.setFileName(book_->StagedPath());
    if (!book_->file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered,
                          QFile::ReadOwner | QFile::WriteOwner))
        throw VError(QStringLiteral("Cannot start a workbook in \"%1\". %2")
                         .arg(book_->staging.path(), book_->file.errorString()));
    try {
        book_->package = std::make_unique<XlsxPackage>(book_->file);
    } catch (const VError& e) {
        throw VError(QStringLiteral("Cannot start a workbook in \"%1\". %2").arg(book_->staging.path(), e.Text()));
    }
}

// A workbook never saved goes with its staging folder.
XlsxTextSheet::~XlsxTextSheet() = default;

void XlsxTextSheet::Write(int row, int column, const QString& text) {
    if (book_->saved)
        throw VError(QStringLiteral("The workbook has been saved"));
    book_->package->Write(row, column, text);
}

void XlsxTextSheet::Save(const QString& path) {
    if (book_->saved)
        throw VError(QStringLiteral("The workbook has been saved"));
    book_->saved = true;
    try {
        book_->package->Finish();
    } catch (const VError& e) {
        throw VError(QStringLiteral("Cannot create file \"%1\". %2").arg(path, e.Text()));
    }
    book_->file.close();
    if (book_->file.error() != QFileDevice::NoError)
        throw VError(QStringLiteral("Cannot create file \"%1\". %2").arg(path, book_->file.errorString()));
    // The workbook is the family's data: readable by the user alone wherever it goes.
    QFile staged(book_->StagedPath());
    staged.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    QFile::remove(path);
    if (!staged.rename(path))
        throw VError(QStringLiteral("Cannot create file \"%1\". %2").arg(path, staged.errorString()));
}

DesktopSpreadsheets::DesktopSpreadsheets() : DesktopSpreadsheets(FindSpreadsheetProgram, OpenWatched) {}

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
