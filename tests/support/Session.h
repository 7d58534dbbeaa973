#pragma once
// A session of the program over a ledger in a folder of its own: AppDir() points there, the process-wide values
// start afresh, message boxes are scripted, and a fresh data module FrmDM is connected to the ledger (unless told
// not to: then it is there as before its creation handler has run). The tests, the benchmarks and the help-picture tool
// all start the program's windows this way.

#include "support/Boxes.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

class Session {
public:
    // `folder` empty: a fresh temporary folder holding a copy of the seed ledger. Otherwise a folder that already
    // holds a ledger (a generated one shared by benchmarks), used as it is and left in place.
    explicit Session(const QString& folder = {}, bool connect = true);
    virtual ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    QString Dir() const { return dir_; }
    QString DbPath() const { return dir_ + QStringLiteral("vantora.dll"); }

    // A fresh data module, created as at start-up (its creation connects or reports the missing ledger).
    void Connect();
    void Disconnect();

    // Copies a packed skin or a skin folder into the folder "skin" beside the ledger.
    void PlaceSkin(const QString& skin);

private:
    std::unique_ptr<QTemporaryDir> temp_;
    QString dir_;
    ScriptedBoxes boxes_;
};

// The seed ledger the build makes.
QString SeedLedger();
