#include "skin/TsSkinManager.h"

#include "skin/Profile.h"
#include "skin/RunFolder.h"
#include "skin/SkinPack.h"
#include "skin/SkinSheet.h"
#include "store/AppDir.h"
#include "store/FileRead.h"
#include "store/VError.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QWidget>

#include <algorithm>
#include <optional>

#include <sys/stat.h>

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

QString DecodeSheet(const QByteArray& bytes) {
    if (std::optional<QString> marked = DecodeMarkedText(bytes))
        return *marked;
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

// A packed skin as this run unpacked it: the login and the main window both activate the skin, and the second
// finds the same file (same path, identity, size and time) already unpacked.
struct UnpackedSkin {
    QString path;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1;
    QDateTime modified;
    LoadedSkin skin;
};

// A skin's file: none when it is missing, no regular file, or beyond its limit (no skin of that name, silently);
// a file that is there but cannot be read is an error.
std::optional<QByteArray> ReadSkinFile(const QString& path, qint64 limit) {
    FileContents file = ReadRegularFile(path, limit);
    switch (file.check) {
    case FileCheck::Read:
        return std::move(file.bytes);
    case FileCheck::Missing:
    case FileCheck::NotRegular:
    case FileCheck::TooLarge:
        return std::nullopt;
    case FileCheck::Unreadable:
        break;
    }
    throw VError(QStringLiteral("Cannot read %1").arg(QDir::toNativeSeparators(path)));
}

std::optional<UnpackedSkin>& LastUnpacked() {
    static std::optional<UnpackedSkin> last;
    return last;
}

UnpackedSkin Identify(const QFileInfo& packed) {
    UnpackedSkin id;
    id.path = packed.absoluteFilePath();
    struct stat info {};
    if (::stat(QFile::encodeName(id.path).constData(), &info) == 0) {
        id.device = quint64(info.st_dev);
        id.inode = quint64(info.st_ino);
    }
    id.size = packed.size();
    id.modified = packed.lastModified();
    return id;
}

bool SameFile(const UnpackedSkin& a, const UnpackedSkin& b) {
    return a.path == b.path && a.device == b.device && a.inode == b.inode && a.size == b.size &&
           a.modified == b.modified;
}

LoadedSkin UnpackOnce(const QFileInfo& packed, const QByteArray& bytes) {
    const QList<SkinEntry> entries = SkinPack::Unpack(bytes, packed.filePath());
    const auto options =
        std::find_if(entries.begin(), entries.end(), [](const SkinEntry& e) { return SkinPack::IsSheetName(e.name); });
    if (options == entries.end())
        throw VError(QStringLiteral("%1 is not a valid packed skin").arg(QDir::toNativeSeparators(packed.filePath())));
    // Each new unpacking gets a sub-folder of its own, so pictures a window still shows are never overwritten.
    static int counter = 0;
    const QString folder = RunFolder::Path() + QString::number(++counter) + QLatin1Char('/');
    if (!QDir().mkpath(folder))
        throw VError(QStringLiteral("Cannot create a folder for the skin"));
    SkinPack::WriteFolder(entries, folder);
    return LoadedSkin{DecodeSheet(options->data), folder};
}

std::optional<LoadedSkin> LoadPacked(const QFileInfo& packed) {
    UnpackedSkin id = Identify(packed);
    // Unless something removed the unpacked folder in between (a cleaner of the temp folder).
    if (LastUnpacked() && SameFile(*LastUnpacked(), id) && QFileInfo::exists(LastUnpacked()->skin.baseDir))
        return LastUnpacked()->skin;
    // Not a regular file, or larger than any packed skin within the limits: no skin of that name.
    const std::optional<QByteArray> bytes = ReadSkinFile(packed.filePath(), SkinPack::kMaxPackedBytes);
    if (!bytes)
        return std::nullopt;
    id.skin = UnpackOnce(packed, *bytes);
    LastUnpacked() = id;
    return id.skin;
}

std::optional<LoadedSkin> LoadFolder(const QString& folder) {
    const QString sheetPath = folder + QStringLiteral("Options.dat");
    const std::optional<QByteArray> options = ReadSkinFile(sheetPath, SkinPack::kMaxSheetBytes);
    if (!options)
        return std::nullopt;
    // Qt reads the pictures as it paints: a pipe or a giant among them would hang or flood it then.
    if (!SkinPack::FolderWithinLimits(folder))
        return std::nullopt;
    return LoadedSkin{DecodeSheet(*options), folder};
}

std::optional<LoadedSkin> LoadSkin(const QString& skinPath, const QString& name) {
    if (!UsableName(name))
        return std::nullopt;
    // The packed file wins over a folder of the same name, whatever it turns out to be.
    const QFileInfo packed(skinPath + name + QStringLiteral(".asz"));
    if (packed.exists())
        return LoadPacked(packed);
    return LoadFolder(skinPath + name + QLatin1Char('/'));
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
    // As in a fresh process, the next packed skin is unpacked anew.
    LastUnpacked().reset();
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
