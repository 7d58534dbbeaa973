#include "skin/TsSkinManager.h"

#include "skin/Profile.h"
#include "skin/SkinPack.h"
#include "skin/SkinSheet.h"
#include "store/AppDir.h"
#include "store/VError.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <optional>

namespace {
struct AppliedState {
    const TsSkinManager* owner = nullptr;
    QString name;
    QString folder; // where its pictures are
};

AppliedState& Applied() {
    static AppliedState state;
    return state;
}

// Packed skins are unpacked once per activation into a folder that lives as long as the process.
QString FreshUnpackFolder() {
    static std::unique_ptr<QTemporaryDir> root;
    static int counter = 0;
    if (!root) {
        root = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/vantora-skin-XXXXXX"));
        if (!root->isValid())
            throw VError(QStringLiteral("Cannot create a folder for the skin"));
    }
    const QString folder = root->filePath(QString::number(++counter)) + QLatin1Char('/');
    if (!QDir().mkpath(folder))
        throw VError(QStringLiteral("Cannot create a folder for the skin"));
    return folder;
}

QString DecodeSheet(const QByteArray& bytes) {
    return QString::fromUtf8(bytes);
}

// A name that would leave the skin directory matches no skin.
bool UsableName(const QString& name) {
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           name != QLatin1String(".") && name != QLatin1String("..");
}

struct LoadedSkin {
    QString sheet;
    QString baseDir;
};

std::optional<LoadedSkin> LoadSkin(const QString& skinPath, const QString& name) {
    if (!UsableName(name))
        return std::nullopt;
    // The packed file wins over a folder of the same name.
    const QFileInfo packed(skinPath + name + QStringLiteral(".asz"));
    if (packed.exists()) {
        const QList<SkinEntry> entries = SkinPack::ReadPacked(packed.filePath());
        const auto options = std::find_if(entries.begin(), entries.end(), [](const SkinEntry& e) {
            return e.name.compare(QLatin1String("Options.dat"), Qt::CaseInsensitive) == 0;
        });
        if (options == entries.end())
            throw VError(
                QStringLiteral("%1 is not a valid packed skin").arg(QDir::toNativeSeparators(packed.filePath())));
        const QString folder = FreshUnpackFolder();
        SkinPack::WriteFolder(entries, folder);
        return LoadedSkin{DecodeSheet(options->data), folder};
    }
    const QString folder = skinPath + name + QLatin1Char('/');
    QFile options(folder + QStringLiteral("Options.dat"));
    if (!options.exists())
        return std::nullopt;
    if (!options.open(QIODevice::ReadOnly))
        throw VError(QStringLiteral("Cannot read %1").arg(QDir::toNativeSeparators(options.fileName())));
    return LoadedSkin{DecodeSheet(options.readAll()), folder};
}

void ApplySheet(const QString& sheet) {
    if (qApp)
        qApp->setStyleSheet(sheet);
}
} // namespace

TsSkinManager::TsSkinManager(QObject* owner) : QObject(owner) {}

TsSkinManager::~TsSkinManager() {
    // The skin stays on the other windows; only forget that this manager put it there.
    if (Applied().owner == this)
        Applied().owner = nullptr;
}

QString TsSkinManager::SkinPath() const {
    QString dir = SkinDirectory;
    dir.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (dir.startsWith(QLatin1String("./")))
        dir = dir.mid(2);
    QString path = QDir::isAbsolutePath(dir) ? dir : AppDir() + dir;
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

void TsSkinManager::SetActive(bool on) {
    if (!on) {
        if (active_ && Applied().owner == this)
            SkinEngine::Reset();
        active_ = false;
        return;
    }
    active_ = false;
    const std::optional<LoadedSkin> skin = LoadSkin(SkinPath(), SkinName);
    if (!skin)
        return;
    // The look only: a skin sets no property of a widget.
    ApplySheet(SkinEngine::ResolvePictures(SkinEngine::DropPropertySettings(skin->sheet), skin->baseDir));
    Applied() = {this, SkinName, skin->baseDir};
    active_ = true;
}

TsSkinProvider::TsSkinProvider(QObject* owner) : QObject(owner) {
    if (auto* window = qobject_cast<QWidget*>(owner))
        window->setProperty("skinSection", SkinSection);
}

void SelectSkin(TsSkinManager& manager) {
    manager.SkinName = ReadSkinName();
    manager.SetActive(true);
}

namespace SkinEngine {

QString AppliedSkin() {
    return Applied().name;
}

QString AppliedPicture(const QString& fileName) {
    if (Applied().folder.isEmpty())
        return {};
    const QFileInfo picture(Applied().folder + fileName);
    return picture.isFile() ? picture.absoluteFilePath() : QString();
}

void Reset() {
    ApplySheet(QString());
    Applied() = {};
}

QString ResolvePictures(const QString& styleSheet, const QString& baseDir) {
    static const QRegularExpression url(QStringLiteral(R"(url\(\s*(["']?)([^"')]*)\1\s*\))"));
    QString out;
    qsizetype last = 0;
    auto it = url.globalMatch(styleSheet);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString target = m.captured(2).trimmed();
        out += styleSheet.mid(last, m.capturedStart() - last);
        // Resources and absolute paths stay as written.
        if (target.isEmpty() || target.startsWith(QLatin1Char(':')) || QDir::isAbsolutePath(target))
            out += m.captured(0);
        else
            out += QStringLiteral("url(\"%1\")").arg(QDir::cleanPath(baseDir + target));
        last = m.capturedEnd();
    }
    out += styleSheet.mid(last);
    return out;
}

} // namespace SkinEngine
