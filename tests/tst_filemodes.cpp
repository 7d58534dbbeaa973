// The family's files are owner-only from their first byte: the ledger makedb creates, with its journal, and the
// backups and their folder. Each program runs under umask 022 with a preloaded observer that reads every created
// file's mode back before the creating call returns and logs every later chmod, so a file created readable by
// others and narrowed afterwards is caught.
#include "store/Backup.h"
#include "store/UDM.h"
#include "store/Un_function.h"
#include "support/Fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <sys/stat.h>

namespace {

struct Event {
    QString what; // create, mkdir, chmod
    int mode = 0;
    QString path;
};

QList<Event> ReadLog(const QString& path) {
    QList<Event> events;
    QFile log(path);
    if (!log.open(QIODevice::ReadOnly))
        return events;
    for (const QByteArray& line : log.readAll().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() < 3)
            continue;
        events.append({QString::fromUtf8(parts[0]), parts[1].toInt(nullptr, 8),
                       QString::fromUtf8(line.mid(parts[0].size() + parts[1].size() + 2))});
    }
    return events;
}

// Runs a program under umask 022 with the observer preloaded; returns what it logged.
QList<Event> RunObserved(const QString& program, const QStringList& arguments, const QString& logPath,
                         const QProcessEnvironment& extra = {}) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(extra);
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(VANTORA_CREATION_WATCH));
    env.insert(QStringLiteral("VANTORA_CREATION_LOG"), logPath);
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("verify_asan_link_order=0"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QStringLiteral("/bin/sh"),
                QStringList{QStringLiteral("-c"), QStringLiteral("umask 022 && exec \"$0\" \"$@\""), program} +
                    arguments);
    if (!child.waitForFinished(60000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        qWarning("%s failed: %s", qPrintable(program), child.readAllStandardOutput().constData());
    return ReadLog(logPath);
}

int ModeOf(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}

QString Octal(int mode) {
    return QString::number(mode, 8).rightJustified(4, u'0');
}

// The child's part of the backup case: the start-up's daily copy and the copy before 系统初始化, in a folder
// holding a ledger.
int RunBackupChild(const QString& dir) {
    SetAppDir(dir);
    ResetProcessValues();
    FrmDM = new TFrmDM();
    FrmDM->DataModuleCreate();
    CheckLedgerAtStart();
    const QString init = WriteInitBackup();
    const bool made = QFileInfo::exists(BackupFolder() + DailyBackupName(QDate::currentDate())) && !init.isEmpty();
    delete FrmDM;
    return made ? 0 : 1;
}

} // namespace

class TestFileModes : public QObject {
    Q_OBJECT
private slots:
    void observerSeesTheModeAsCreated_data();
    void observerSeesTheModeAsCreated();
    void makedbCreatesLedgerAndJournalOwnerOnly();
    void backupsAndTheirFolderAreOwnerOnlyFromTheStart();
};

// The observer itself: a file created readable by all, or made private only afterwards, shows as such.
void TestFileModes::observerSeesTheModeAsCreated_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("expected"); // "<event> <mode>" for the file "f"
    QTest::newRow("created under umask 022") << "touch f" << QStringList{"create 0644"};
    QTest::newRow("narrowed afterwards") << "touch f && chmod 600 f" << QStringList{"create 0644", "chmod 0600"};
    QTest::newRow("folder") << "mkdir f" << QStringList{"mkdir 0755"};
}

void TestFileModes::observerSeesTheModeAsCreated() {
    QFETCH(QString, script);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(VANTORA_CREATION_WATCH));
    env.insert(QStringLiteral("VANTORA_CREATION_LOG"), dir.filePath(QStringLiteral("log")));
    child.setProcessEnvironment(env);
    child.setWorkingDirectory(dir.path());
    child.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("umask 022 && ") + script});
    QVERIFY(child.waitForFinished(10000));
    QStringList seen;
    for (const Event& e : ReadLog(dir.filePath(QStringLiteral("log"))))
        if (e.path == QStringLiteral("f"))
            seen << e.what + u' ' + Octal(e.mode);
    QCOMPARE(seen, expected);
}

void TestFileModes::makedbCreatesLedgerAndJournalOwnerOnly() {
    QTemporaryDir dir;
    const QString ledger = dir.filePath(QStringLiteral("vantora.dll"));
    const QList<Event> events = RunObserved(QStringLiteral(VANTORA_MAKEDB),
                                            {ledger, QStringLiteral(VANTORA_SOURCE_DIR "/store/schema.sql"),
                                             QStringLiteral(VANTORA_SOURCE_DIR "/store/seed.sql")},
                                            dir.filePath(QStringLiteral("log")));
    QStringList created;
    for (const Event& e : events) {
        if (!e.path.startsWith(ledger))
            continue;
        QVERIFY2(e.what == QStringLiteral("create"), qPrintable(e.what + u' ' + e.path)); // no chmod afterwards
        QVERIFY2(e.mode == 0600, qPrintable(Octal(e.mode) + u' ' + e.path));
        created << QFileInfo(e.path).fileName();
    }
    // The journal of the one transaction that fills the file is there from its first byte as well.
    QCOMPARE(created, (QStringList{QStringLiteral("vantora.dll"), QStringLiteral("vantora.dll-journal")}));
    QCOMPARE(ModeOf(ledger), 0600);
    QVERIFY(!QFileInfo::exists(ledger + QStringLiteral("-journal")));
}

void TestFileModes::backupsAndTheirFolderAreOwnerOnlyFromTheStart() {
    LedgerFixture fixture(false);
    AddDay(fixture, QDate(2026, 3, 1), 5.0, {{QStringLiteral("R1_fuzhuang"), 5.0}});
    QProcessEnvironment env;
    env.insert(QStringLiteral("VANTORA_MODES_CHILD"), fixture.Dir());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const QList<Event> events =
        RunObserved(QCoreApplication::applicationFilePath(), {}, fixture.Dir() + QStringLiteral("log"), env);
    const QString folder = fixture.Dir() + QStringLiteral("backup");
    QStringList created;
    for (const Event& e : events) {
        if (!e.path.startsWith(folder))
            continue;
        QVERIFY2(e.what != QStringLiteral("chmod"), qPrintable(e.path));
        QCOMPARE(e.mode, e.what == QStringLiteral("mkdir") ? 0700 : 0600);
        created << e.what + u' ' + QFileInfo(e.path).fileName();
    }
    // The folder, then each copy under its temporary name, which it leaves only when whole.
    QCOMPARE(created.size(), 3);
    QCOMPARE(created[0], QStringLiteral("mkdir backup"));
    QVERIFY2(created[1].endsWith(QStringLiteral(".dll.part")), qPrintable(created[1]));
    QVERIFY2(created[2].endsWith(QStringLiteral("-init.dll.part")), qPrintable(created[2]));
    QCOMPARE(ModeOf(folder), 0700);
    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(files.size(), 2);
    for (const QString& name : files)
        QCOMPARE(Octal(ModeOf(folder + u'/' + name)), Octal(0600));
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QByteArray childDir = qgetenv("VANTORA_MODES_CHILD");
    if (!childDir.isEmpty())
        return RunBackupChild(QString::fromLocal8Bit(childDir));
    TestFileModes test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_filemodes.moc"
