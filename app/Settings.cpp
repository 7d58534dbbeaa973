/*
 * Reads the skin name from config.ini in the program folder, falling back to Topaz, and activates
 * it on a skin manager.
 */
#include "app/Settings.h"

#include "skin/TsSkinManager.h"
#include "store/Un_function.h"

#include <QSettings>

QString ReadSkinName() {
    const QSettings ini(AppDir() + QStringLiteral("config.ini"), QSettings::IniFormat);
    return ini.value(QStringLiteral("skin/name"), QStringLiteral("Topaz")).toString();
}

void SelectSkin(TsSkinManager& manager) {
    manager.SkinName = ReadSkinName();
    manager.SetActive(true);
}
