/*
 * Returns the executable's folder ending in "/", or the folder SetAppDir gave, which wins while it
 * is not empty.
 */
#include "store/AppDir.h"

#include <QCoreApplication>

namespace {
QString& Override() {
    static QString dir;
    return dir;
}
} // namespace

QString AppDir() {
    if (!Override().isEmpty())
        return Override();
    QString dir = QCoreApplication::applicationDirPath();
    if (!dir.endsWith(u'/'))
        dir += u'/';
    return dir;
}

void SetAppDir(const QString& dir) {
    QString d = dir;
    // An empty dir stays empty and brings back the executable's folder.
    if (!d.isEmpty() && !d.endsWith(u'/'))
        d += u'/';
    Override() = d;
}
