// Skins: reading the packed Topaz skin, and a whole activation (unpack, resolve pictures, apply to the
// application) as the login and main windows do it at start-up.
#include "skin/SkinPack.h"
#include "skin/TsSkinManager.h"
#include "store/Un_function.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {
QString SourceSkin(const char* name) {
    return QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../resources/skins/") +
           QLatin1String(name);
}

void BM_UnpackTopaz(benchmark::State& state) {
    const QByteArray packed = SkinPack::Pack(SkinPack::ReadFolder(SourceSkin("Topaz")));
    for (auto _ : state)
        benchmark::DoNotOptimize(SkinPack::Unpack(packed, QStringLiteral("Topaz.asz")));
    state.SetBytesProcessed(state.iterations() * packed.size());
}

void BM_ActivateSkin(benchmark::State& state) {
    const bool packed = state.range(0) != 0;
    QTemporaryDir dir;
    const QString skinDir = dir.filePath(QStringLiteral("skin/"));
    if (packed) {
        QDir().mkpath(skinDir);
        SkinPack::PackFolder(SourceSkin("Topaz"), skinDir + QStringLiteral("Topaz.asz"));
    } else {
        SkinPack::WriteFolder(SkinPack::ReadFolder(SourceSkin("Topaz")), skinDir + QStringLiteral("Topaz"));
    }
    SetAppDir(dir.path() + QLatin1Char('/'));
    for (auto _ : state) {
        TsSkinManager manager;
        manager.SkinName = QStringLiteral("Topaz");
        manager.SetActive(true);
        benchmark::DoNotOptimize(manager.Active());
        state.PauseTiming();
        SkinEngine::Reset();
        state.ResumeTiming();
    }
    SetAppDir(QString());
}
} // namespace

BENCHMARK(BM_UnpackTopaz)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ActivateSkin)->ArgName("packed")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
