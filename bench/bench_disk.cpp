// The disk under the ledger: what one durable write costs on the machine at hand.
#include "Figures.h"
#include "LedgerGen.h"

#include <QFile>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

// One page written and synced in the ledger's folder. A durable save syncs four times (the journal, its header,
// the folder that holds it, the ledger), so this is the floor under SaveDay on the machine at hand.
void BM_DiskSync(benchmark::State& state) {
    const GeneratedLedger& ledger = ::Ledger(static_cast<int>(state.range(0)));
    const QByteArray path = QFile::encodeName(ledger.dir.filePath(QStringLiteral("sync-probe")));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    const QByteArray page(4096, 'x');
    Figures figures(state);
    bool written = fd >= 0;
    for (auto _ : state) {
        figures.Time([&] {
            written = ::pwrite(fd, page.constData(), page.size(), 0) == page.size() && ::fdatasync(fd) == 0 && written;
        });
    }
    if (!written)
        state.SkipWithError("the page could not be written and synced");
    ::close(fd);
    ::unlink(path.constData());
    figures.Report(0, 0);
}

} // namespace

void RegisterDiskRows() {
    AddRow("DiskSync", BM_DiskSync, {31}, 41);
}
