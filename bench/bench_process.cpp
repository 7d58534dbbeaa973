// The benchmark program started again as a fresh process (a cold start, a whole session), and the highest
// resident memory of a session that logs in and lists, and perhaps exports, the whole ledger.
#include "ChildRun.h"
#include "Figures.h"
#include "LedgerGen.h"

#include "accounts/Un_FrmLogin.h"
#include "kit/Application.h"
#include "ledger/Un_FrmMain.h"
#include "platform/Spreadsheet.h"
#include "platform/SpreadsheetDesktop.h"
#include "query/DateField.h"
#include "query/SearchListModel.h"
#include "query/Un_FrmSearch.h"
#include "store/UDM.h"
#include "store/Un_function.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

// The highest resident memory of this program image, in KB. getrusage's ru_maxrss would do in a process of its
// own, but Linux carries it over from the parent through fork and exec, and the parent here is the benchmark
// process with every ledger in it; VmHWM belongs to the memory of this image alone.
long PeakOfThisImageKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').value(0).toLong();
        }
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

enum class ChildPart { Startup, ListWhole, ExportWhole };

// The child's start, in the program's own order: application object, data module, login dialog shown. Then, for
// the memory rows, a click on 登录, the query window over the whole ledger, 分析, and perhaps the export.
int ChildRun(int argc, char** argv, ChildPart part) {
    VantoraApplication app(argc, argv);
    SetupApplication(app);
    Session session(QString::fromLocal8Bit(argv[2]));
    FrmLogin = new TFrmLogin();
    FrmLogin->show();
    Settle();
    if (part == ChildPart::Startup) {
        std::printf("shown\n");
        std::fflush(stdout);
    } else {
        FrmLogin->sBitBtn2->click();
        FrmMain = new TFrmMain();
        FrmMain->show();
        Settle();
        auto* search = new TFrmSearch();
        search->show();
        Settle();
        const int days = argc > 3 ? std::atoi(argv[3]) : 0;
        search->datebegin->SetDate(QDate::currentDate().addDays(-(days - 1)));
        search->dateend->SetDate(QDate::currentDate());
        search->sSpeedButton1Click();
        Settle();
        if (part == ChildPart::ExportWhole) {
            // The real workbook writer; the written file is removed instead of opened.
            DesktopSpreadsheets desktop(
                [] {
                    return std::optional<SpreadsheetProgram>(SpreadsheetProgram{QStringLiteral("true"), {}});
                },
                [](const SpreadsheetProgram&, const QString& path) {
                    QFile::remove(path);
                    QDir().rmdir(QFileInfo(path).path());
                });
            auto usingDesktop = TheSpreadsheetFactory().Replace(&desktop);
            search->sSpeedButton4Click();
        }
        search->sPageControl1->setCurrentWidget(search->sTabSheet2);
        search->sSpeedButton2Click();
        Settle();
        std::printf("rows %d peak %ld\n", search->listModel->RowCount(), PeakOfThisImageKb());
        std::fflush(stdout);
        delete search;
    }
    delete FrmMain;
    delete FrmLogin;
    return 0;
}

} // namespace

std::optional<QByteArray> RunChild(const char* mode, const GeneratedLedger& ledger, double& elapsedMs) {
    QProcess child;
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments({QString::fromLatin1(mode), ledger.dir.path(), QString::number(ledger.days)});
    QElapsedTimer clock;
    clock.start();
    child.start();
    while (!child.canReadLine()) {
        if (!child.waitForReadyRead(60000))
            break;
    }
    elapsedMs = clock.nsecsElapsed() / 1e6;
    const QByteArray line = child.readLine().trimmed();
    child.waitForFinished(60000);
    if (line.isEmpty())
        return std::nullopt;
    return line;
}

namespace {

// Peak memory of a whole session: start, log in, open the query window, list the whole ledger and analyse it.
// The row's time is that session's, from the process start to the charts filled.
void PeakMemory(benchmark::State& state, const char* mode, double targetMb) {
    const GeneratedLedger& ledger = Ledger(static_cast<int>(state.range(0)));
    Figures figures(state);
    double peakMb = 0;
    for (auto _ : state) {
        double elapsed = 0;
        const auto line = RunChild(mode, ledger, elapsed);
        figures.Add(elapsed);
        int rows = 0;
        long peakKb = 0;
        if (!line || std::sscanf(line->constData(), "rows %d peak %ld", &rows, &peakKb) != 2 ||
            rows != ledger.days + 1) {
            state.SkipWithError("the child process did not list the whole ledger");
            continue;
        }
        peakMb = std::max(peakMb, peakKb / 1024.0);
    }
    figures.Report(0, 0, peakMb, targetMb);
}

void BM_PeakMemoryWholeListed(benchmark::State& state) {
    const int days = static_cast<int>(state.range(0));
    PeakMemory(state, kChildPeak, days > 10000 ? 70 : days > 1000 ? 60 : 200);
}

// The same session with the whole list exported as well: the workbook is written row by row as the cells come.
void BM_PeakMemoryWholeExported(benchmark::State& state) {
    PeakMemory(state, kChildPeakExport, state.range(0) > 10000 ? 120 : 0);
}

} // namespace

int RunChildIfAsked(int argc, char** argv) {
    if (argc < 3)
        return -1;
    if (std::strcmp(argv[1], kChildStartup) == 0)
        return ChildRun(argc, argv, ChildPart::Startup);
    if (std::strcmp(argv[1], kChildPeak) == 0)
        return ChildRun(argc, argv, ChildPart::ListWhole);
    if (std::strcmp(argv[1], kChildPeakExport) == 0)
        return ChildRun(argc, argv, ChildPart::ExportWhole);
    return -1;
}

void RegisterProcessRows() {
    AddRow("PeakMemoryWholeListed", BM_PeakMemoryWholeListed, {31, 3653, 36525}, 1);
    AddRow("PeakMemoryWholeExported", BM_PeakMemoryWholeExported, {3653, 36525}, 1);
}
