// Skins: reading the packed Topaz skin, and a whole activation (unpack, resolve pictures, apply to the
// application) as the login and main windows do it at start-up, from an unpacked folder (packed:0) or the packed
// file (packed:1).
#include "Figures.h"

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
    Figures figures(state);
    for (auto _ : state)
        figures.Time([&] { benchmark::DoNotOptimize(SkinPack::Unpack(packed, QStringLiteral("Topaz.asz"))); });
    figures.Report(0, 0);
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
    Figures figures(state);
    for (auto _ : state) {
        figures.Time([&] {
            TsSkinManager manager;
            manager.SkinName = QStringLiteral("Topaz");
            manager.SetActive(true);
            benchmark::DoNotOptimize(manager.Active());
        });
        SkinEngine::Reset();
    }
    SetAppDir(QString());
    figures.Report(0, 0);
}

} // namespace

void RegisterSkinRows() {
    AddRow("UnpackTopaz", BM_UnpackTopaz, {1}, 200)->ArgName("packed");
    AddRow("ActivateTopaz", BM_ActivateSkin, {0, 1}, 50)->ArgName("packed");
}
