/*
 * Sets up one session of the program over a ledger folder. The constructor picks or creates that
 * folder, points AppDir at it, resets the process-wide values and replaces the global data module
 * FrmDM, connecting it only when asked. Connect and Disconnect swap FrmDM afterwards, and the
 * destructor drops it and clears AppDir. PlaceSkin copies a skin beside the ledger.
 */
#include "support/Session.h"

#include "store/UDM.h"
#include "store/Un_function.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString SeedLedger() {
    return QStringLiteral(VANTORA_SEED_DB);
}

Session::Session(const QString& folder, bool connect) {
    if (folder.isEmpty()) {
        temp_ = std::make_unique<QTemporaryDir>();
        dir_ = temp_->path() + QLatin1Char('/');
        QFile::copy(SeedLedger(), DbPath());
        // The copy is given owner read and write whatever mode the seed file has, so the session
        // can write to its ledger.
        QFile::setPermissions(DbPath(), QFile::ReadOwner | QFile::WriteOwner);
    } else {
        // A trailing slash is added when missing, so DbPath and the other paths can append names
        // directly.
        dir_ = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    }
    SetAppDir(dir_);
    ResetProcessValues();
    // Without connecting, the data module is there as before its creation handler has run.
    delete FrmDM;
    FrmDM = new TFrmDM();
    if (connect)
        FrmDM->DataModuleCreate();
}

Session::~Session() {
    // The data module goes before AppDir is cleared; the temporary folder, if any, is removed
    // after this body, when temp_ is destroyed.
    Disconnect();
    SetAppDir(QString());
}

void Session::Connect() {
    delete FrmDM;
    FrmDM = new TFrmDM();
    FrmDM->DataModuleCreate();
}

void Session::Disconnect() {
    delete FrmDM;
    FrmDM = nullptr;
}

void Session::PlaceSkin(const QString& skin) {
    const QDir skins(dir_ + QStringLiteral("skin"));
    QDir().mkpath(skins.path());
    const QFileInfo source(skin);
    if (source.isFile()) {
        QFile::copy(skin, skins.filePath(source.fileName()));
        return;
    }
    QDir().mkpath(skins.filePath(source.fileName()));
    for (const QFileInfo& part : QDir(skin).entryInfoList(QDir::Files))
        QFile::copy(part.filePath(), skins.filePath(source.fileName() + QLatin1Char('/') + part.fileName()));
}
