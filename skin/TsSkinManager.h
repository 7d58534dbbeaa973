#pragma once
// The skin manager: loads a named skin from the skin directory and applies it to every window of the process.
// A skin is a Qt style sheet (Options.dat) with its pictures, either in a folder or packed in one ".asz" file.

#include <QObject>
#include <QString>

class TsSkinManager : public QObject {
public:
    explicit TsSkinManager(QObject* owner = nullptr);
    ~TsSkinManager() override;

    QString SkinName;
    QString SkinDirectory = QStringLiteral(".\\skin");

    bool Active() const { return active_; }
    // true loads SkinName and applies it to the whole application; without such a skin the manager turns
    // inactive again and the look stays as it is. A skin file that is no regular file or is larger than a skin
    // may hold (SkinPack's limits) counts as no such skin. A packed file that is not a packed skin within the
    // limits raises a VError. A packed skin is unpacked once per run into the run's private folder (RunFolder).
    // false takes this manager's skin off again.
    void SetActive(bool on);

    // The skin directory as an absolute path ending in "/": a relative SkinDirectory counts from the folder of
    // the executable, never from the current directory.
    QString SkinPath() const;

private:
    bool active_ = false;
};

// Marks its window with the skin section that draws the window's frame and background ("FORM"); the style
// sheet selects it through the property "skinSection".
class TsSkinProvider : public QObject {
public:
    explicit TsSkinProvider(QObject* owner = nullptr);

    QString SkinSection = QStringLiteral("FORM");
};

// The skin selection of the login and main windows: reads the skin name of config.ini, gives it to the manager
// and activates it; a broken packed skin raises its VError.
void SelectSkin(TsSkinManager& manager);

namespace SkinEngine {
// Name of the skin that draws the application now; empty for the standard look.
QString AppliedSkin();
// A picture of that skin by its file name ("arrow_left.png"); empty without a skin or such a picture. For what a
// sheet cannot set, since a skin's sheet sets no widget property: the icons of a calendar's month buttons.
QString AppliedPicture(const QString& fileName);
// Takes any skin off the application (tests start each case from the standard look).
void Reset();
// Rewrites the relative picture paths of a style sheet to absolute paths below baseDir (ending in "/").
QString ResolvePictures(const QString& styleSheet, const QString& baseDir);
} // namespace SkinEngine
