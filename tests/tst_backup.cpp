// Backups of the ledger: the daily copy the start-up makes, its rotation, the copy before 系统初始化, the newest
// backup, and what a copy that cannot be made does.
#include "accounts/Un_FrmLogin.h"
#include "kit/Application.h"
#include "ledger/Un_FrmMain.h"
#include "store/Backup.h"
#include "store/UDM.h"
#include "store/Un_function.h"
#include "support/Fixture.h"
#include "support/Windows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>

#include <unistd.h>

namespace {

const QDateTime kMorning(QDate(2026, 3, 14), QTime(9, 30, 0));

// The backup folder beside the ledger, with a trailing slash so that file names can be appended
// directly.
QString Folder(const Session& session) {
    return session.Dir() + QStringLiteral("backup/");
}

// Every entry of the folder (files, folders, links), sorted.
QStringList Entries(const QString& folder) {
    // Hidden and system entries are listed too, so any leftover, such as a half-written file,
    // breaks a comparison with an expected list.
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

// Missing parent folders are created first, so a file can be placed in a backup folder that does
// not exist yet; a failed open fails the test but returns only from this helper.
void Place(const QString& path, const QByteArray& bytes = "not a ledger") {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A missing or unreadable file gives an empty array.
QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One value from a copy, read on a connection of its own.
QVariant ScalarOf(const QString& path, const QString& sql) {
    // The copy is opened read-only under the connection name "copy", so neither the file nor the
    // program's own connection is touched; an invalid QVariant comes back when opening, the query
    // or its first row fails.
    QVariant value;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("copy"));
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(sql) && q.next())
                value = q.value(0);
        }
        db.close();
    }
    // The QSqlDatabase object went out of scope above, as Qt wants no handle left on a connection
    // when it is removed.
    QSqlDatabase::removeDatabase(QStringLiteral("copy"));
    return value;
}

// A start of the program up to the login: the data module connects, then the ledger is checked and copied.
void Start(Session& session, const QDateTime& at) {
    // The replaced clock is held until the function ends, so both the connection and the start-up
    // check that makes and rotates the copies run at `at`.
    auto clock = BackupClock().Replace([at] { return at; });
    session.Connect();
    CheckLedgerAtStart();
}

// A small file system mounted over the backup folder; skips the test where mounting is not allowed (needs root).
struct Mount {
    QString path;
    bool mounted = false;
    // `mounted` is true only when mount exits with status 0; the caller skips the test otherwise.
    Mount(const QString& at, const QString& options) : path(at) {
        QDir().mkpath(at);
        mounted = QProcess::execute(QStringLiteral("mount"),
                                    {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"), options,
                                     QStringLiteral("tmpfs"), at}) == 0;
    }
    // The lazy unmount detaches the file system even while something in it is still open.
    ~Mount() {
        if (mounted)
            QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), path});
    }
};

// Some days with long diaries, so that a copy fills a small folder half-way.
void FillLedger(LedgerFixture& fixture, int days) {
    // One transaction around all the days keeps the inserts quick; each day carries a
    // 400-character diary, so the 300 days used below make a ledger the failure test checks to be
    // over 128 KiB.
    fixture.Exec(QStringLiteral("begin"));
    for (int d = 0; d < days; ++d)
        AddDay(fixture, QDate(2025, 1, 1).addDays(d), 1.0,
               {{QStringLiteral("R1_fuzhuang"), 1.0}, {QStringLiteral("Renote"), QString(400, QChar(u'记'))}});
    fixture.Exec(QStringLiteral("commit"));
}

} // namespace

// Each slot ending in _data supplies the rows for the slot of the same name without it.
class TestBackup : public QObject {
    Q_OBJECT
private slots:
    void dailyCopyIsTheWholeLedgerNamedForTheDay();
    void oneCopyPerDay();
    void rotationKeepsTheNewestThirtyAndNoOtherFile_data();
    void rotationKeepsTheNewestThirtyAndNoOtherFile();
    void newestBackup_data();
    void newestBackup();
    void initialisationIsCopiedFirst_data();
    void initialisationIsCopiedFirst();
    void initialisationWithoutACopyDeletesNothing_data();
    void initialisationWithoutACopyDeletesNothing();
    void failedDailyCopyShowsOneErrorBox_data();
    void failedDailyCopyShowsOneErrorBox();
    void failedDailyCopyStillLeadsToTheLogin();
};

// Two days of records, then one start-up at kMorning: exactly one copy must appear, pass
// quick_check and match the live ledger's counts, sum and diary text, with no box shown.
void TestBackup::dailyCopyIsTheWholeLedgerNamedForTheDay() {
    LedgerFixture fixture(false);
    AddDay(fixture, QDate(2026, 3, 1), 12.5,
           {{QStringLiteral("R1_fuzhuang"), 12.5}, {QStringLiteral("Renote"), "日记"}});
    AddDay(fixture, QDate(2026, 3, 2), 7.0, {{QStringLiteral("R_qita"), 7.0}});
    Start(fixture, kMorning);
    QVERIFY(Boxes().History().isEmpty());
    QCOMPARE(Entries(Folder(fixture)), QStringList{QStringLiteral("vantora-2026-03-14.dll")});
    const QString copy = Folder(fixture) + QStringLiteral("vantora-2026-03-14.dll");
    QCOMPARE(ScalarOf(copy, "pragma quick_check").toString(), QStringLiteral("ok"));
    for (const char* sql : {"select count(*) from tbl_record", "select sum(R_heji) from tbl_record",
                            "select group_concat(Renote) from tbl_record", "select count(*) from tbl_login",
                            "select count(*) from tbl_show"})
        QCOMPARE(ScalarOf(copy, QString::fromLatin1(sql)), fixture.Scalar(QString::fromLatin1(sql)));
    // The program goes on with its own connection as before.
    QVERIFY(FrmDM->ADOCon().isOpen());
    QVERIFY(!FrmDM->ReadOnlyForced());
}

// Three start-ups: the morning makes the day's copy, a later one the same day leaves it byte for
// byte, and midnight of the next day adds a second.
void TestBackup::oneCopyPerDay() {
    LedgerFixture fixture(false);
    AddDay(fixture, QDate(2026, 3, 1), 1.0);
    Start(fixture, kMorning);
    const QString first = Folder(fixture) + QStringLiteral("vantora-2026-03-14.dll");
    const QByteArray firstBytes = Bytes(first);
    QVERIFY(!firstBytes.isEmpty());

    // Later the same day the ledger has changed; the day's copy stays the morning's.
    AddDay(fixture, QDate(2026, 3, 2), 2.0);
    // 23:59:59 is still 14 March, so the name is taken and the copy is kept although the ledger
    // now has a second day.
    Start(fixture, QDateTime(QDate(2026, 3, 14), QTime(23, 59, 59)));
    QCOMPARE(Entries(Folder(fixture)), QStringList{QStringLiteral("vantora-2026-03-14.dll")});
    QCOMPARE(Bytes(first), firstBytes);

    // The next day gets its own.
    Start(fixture, QDateTime(QDate(2026, 3, 15), QTime(0, 0, 0)));
    QCOMPARE(Entries(Folder(fixture)),
             (QStringList{QStringLiteral("vantora-2026-03-14.dll"), QStringLiteral("vantora-2026-03-15.dll")}));
    // The 15 March copy holds both records, the one added before the first start and the one added
    // before the second.
    QCOMPARE(
        ScalarOf(Folder(fixture) + QStringLiteral("vantora-2026-03-15.dll"), "select count(*) from tbl_record").toInt(),
        2);
    QVERIFY(Boxes().History().isEmpty());
}

void TestBackup::rotationKeepsTheNewestThirtyAndNoOtherFile_data() {
    QTest::addColumn<int>("olderDays"); // daily copies of the days before, one a day
    QTest::addColumn<bool>("others");   // files, a folder and a link that are no daily copy
    QTest::newRow("first copy") << 0 << false;
    // 29 older copies plus today's make exactly thirty, so nothing goes; with 30 older ones the
    // oldest is removed.
    QTest::newRow("thirty with today's") << 29 << false;
    QTest::newRow("one too many") << 30 << false;
    QTest::newRow("many, among other files") << 40 << true;
    QTest::newRow("few, among other files") << 3 << true;
}

void TestBackup::rotationKeepsTheNewestThirtyAndNoOtherFile() {
    QFETCH(int, olderDays);
    QFETCH(bool, others);
    LedgerFixture fixture(false);
    QTemporaryDir outside;
    const QString folder = Folder(fixture);
    QDir().mkpath(folder);
    QStringList daily;
    // Out of order on purpose: the names decide, not the order the folder lists them in.
    for (int d = olderDays; d >= 1; --d) {
        // The copies are two days apart: with olderDays 30 they run from 2026-01-13 up to
        // 2026-03-12, all before today's.
        const QString name = DailyBackupName(kMorning.date().addDays(-d * 2));
        Place(folder + name);
        daily << name;
    }
    daily << DailyBackupName(kMorning.date());
    daily.sort();
    // Worked case: 30 older names plus today's make 31, and mid(1) keeps the newest thirty, so
    // 2026-01-13 must be gone; with three older ones all four stay.
    QStringList kept = daily.mid(std::max<qsizetype>(0, daily.size() - 30));
    if (others) {
        // Each of these must survive the rotation, so all are added to the expected list.
        const QStringList foreign{
            "notes.txt",
            "vantora-2001-02-30.dll",             // no such day
            "vantora-2001-1-05.dll",              // not the pattern
            "Vantora-2001-01-05.dll",             // letter case
            "vantora-2001-01-05.dll.bak",         // more after the name
            "vantora-2001-01-05.dll.part",        // a copy that never finished, of a day long gone
            "xvantora-2001-01-05.dll",            // more before the name
            "vantora-2001-01-05-120000-init.dll", // the copy before an initialisation is never rotated
        };
        for (const QString& name : foreign)
            Place(folder + name);
        // A folder and a link named exactly like old daily copies are no copies: neither goes, nor the link's target.
        QDir().mkpath(folder + QStringLiteral("vantora-2001-01-06.dll"));
        Place(outside.filePath(QStringLiteral("target.dll")));
        QVERIFY(QFile::link(outside.filePath(QStringLiteral("target.dll")), folder + "vantora-2001-01-07.dll"));
        kept << foreign << QStringLiteral("vantora-2001-01-06.dll") << QStringLiteral("vantora-2001-01-07.dll");
    }
    kept.sort();
    Start(fixture, kMorning);
    // Any box fails the test, and the texts of all boxes shown are printed with the failure.
    QVERIFY2(Boxes().History().isEmpty(), qPrintable(Boxes().Texts().join(u'\n')));
    // The whole folder is compared, so a copy missing, one too many, or a foreign file removed all
    // fail.
    QCOMPARE(Entries(folder), kept);
    if (others)
        QVERIFY(QFileInfo::exists(outside.filePath(QStringLiteral("target.dll"))));
}

void TestBackup::newestBackup_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("newest"); // empty: none
    QTest::newRow("no backup") << QStringList{} << "";
    QTest::newRow("daily copies") << QStringList{"vantora-2026-03-01.dll", "vantora-2026-03-14.dll",
                                                 "vantora-2026-03-02.dll"}
                                  << "vantora-2026-03-14.dll";
    // An init copy carries its time of day, so one made at 09:30:00 on the 14th counts as newer
    // than that day's daily copy.
    QTest::newRow("an init later that day")
        << QStringList{"vantora-2026-03-14.dll", "vantora-2026-03-14-093000-init.dll"}
        << "vantora-2026-03-14-093000-init.dll";
    // The reverse: the daily copy of the 14th is newer than an init copy from 23:59:59 on the
    // 13th.
    QTest::newRow("the next day's daily copy")
        << QStringList{"vantora-2026-03-13-235959-init.dll", "vantora-2026-03-14.dll"} << "vantora-2026-03-14.dll";
    QTest::newRow("init copies only") << QStringList{"vantora-2026-03-14-101010-init.dll",
                                                     "vantora-2026-03-14-091010-init.dll"}
                                      << "vantora-2026-03-14-101010-init.dll";
    // Every name but the first breaks the patterns (no 30 February, no hour 25, a suffix, a
    // capital, an init without its time, another kind of file), so the oldest real copy is still
    // the newest backup.
    QTest::newRow("names that are no backup") << QStringList{"vantora-2026-03-01.dll",
                                                             "vantora-2027-02-30.dll",
                                                             "vantora-2026-03-14-250000-init.dll",
                                                             "vantora-2099-01-01.dll.part",
                                                             "Vantora-2098-01-01.dll",
                                                             "vantora-2097-01-01-init.dll",
                                                             "notes.txt"}
                                              << "vantora-2026-03-01.dll";
}

void TestBackup::newestBackup() {
    QFETCH(QStringList, names);
    QFETCH(QString, newest);
    LedgerFixture fixture;
    for (const QString& name : names)
        Place(Folder(fixture) + name);
    // The expected value is the full path inside the backup folder, or an empty string when
    // nothing there counts.
    QCOMPARE(NewestBackup(), newest.isEmpty() ? QString() : Folder(fixture) + newest);
}

void TestBackup::initialisationIsCopiedFirst_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes") << true;
    QTest::newRow("No") << false;
}

// The clock is fixed at 10:20:30, which names the copy vantora-2026-03-14-102030-init.dll; the
// question box is answered from the data row before the N2 action is triggered.
void TestBackup::initialisationIsCopiedFirst() {
    QFETCH(bool, yes);
    LedgerFixture fixture;
    AddDay(fixture, QDate(2026, 3, 1), 5.0, {{QStringLiteral("R1_fuzhuang"), 5.0}});
    AddDay(fixture, QDate(2026, 3, 2), 3.0, {{QStringLiteral("R2_shucai"), 3.0}});
    auto clock = BackupClock().Replace([] { return QDateTime(QDate(2026, 3, 14), QTime(10, 20, 30)); });
    auto w = ShownMainWindow(QDate(2026, 3, 1));
    Boxes().SetNextAnswer(yes ? BoxAnswer::Yes : BoxAnswer::No);
    w->N2->trigger();
    // On No nothing is in the backup folder, a missing folder listing as empty, and both records
    // stay.
    if (!yes) {
        QCOMPARE(Entries(Folder(fixture)), QStringList{});
        QCOMPARE(fixture.Scalar("select count(*) from tbl_record").toInt(), 2);
        return;
    }
    // The last box must be the closing notice, and the ledger must now hold no record.
    QCOMPARE(Boxes().Texts().last(), QStringLiteral("初始化数据完毕！"));
    QCOMPARE(fixture.Scalar("select count(*) from tbl_record").toInt(), 0);
    // The copy holds every record as it was before.
    const QString copy = Folder(fixture) + QStringLiteral("vantora-2026-03-14-102030-init.dll");
    QCOMPARE(Entries(Folder(fixture)), QStringList{QFileInfo(copy).fileName()});
    QCOMPARE(ScalarOf(copy, "select count(*) from tbl_record").toInt(), 2);
    // The two days added 5.0 and 3.0, so the copy's total is 8.0.
    QCOMPARE(ScalarOf(copy, "select sum(R_heji) from tbl_record").toDouble(), 8.0);
    QCOMPARE(NewestBackup(), copy);
}

void TestBackup::initialisationWithoutACopyDeletesNothing_data() {
    QTest::addColumn<QString>("obstacle");
    QTest::newRow("the folder's name taken by a file") << "file";
    QTest::newRow("a copy of that second already there") << "name";
}

// Two ways to make the copy before initialising impossible: a plain file named backup where the
// folder should be, or a file already at the exact name the fixed clock gives.
void TestBackup::initialisationWithoutACopyDeletesNothing() {
    QFETCH(QString, obstacle);
    LedgerFixture fixture;
    AddDay(fixture, QDate(2026, 3, 1), 5.0, {{QStringLiteral("R1_fuzhuang"), 5.0}});
    const QDateTime at(QDate(2026, 3, 14), QTime(10, 20, 30));
    auto clock = BackupClock().Replace([at] { return at; });
    const QString taken = Folder(fixture) + InitBackupName(at);
    if (obstacle == QStringLiteral("file"))
        Place(fixture.Dir() + QStringLiteral("backup"));
    else
        Place(taken, "the earlier copy");
    auto w = ShownMainWindow(QDate(2026, 3, 1));
    Boxes().SetNextAnswer(BoxAnswer::Yes);
    w->N2->trigger();
    // The question, then the standard error box naming the copy; no notice, nothing deleted.
    QCOMPARE(Boxes().History().size(), 2);
    QCOMPARE(Boxes().History().back().icon, BoxIcon::Error);
    QCOMPARE(Boxes().History().back().caption, ApplicationTitle());
    QVERIFY2(Boxes().History().back().text.contains(QStringLiteral("备份")), qPrintable(Boxes().Texts().last()));
    // The record and the amount shown for 1 March are unchanged, so nothing was cleared.
    QCOMPARE(fixture.Scalar("select count(*) from tbl_record").toInt(), 1);
    QCOMPARE(w->AmountEdit(0)->text(), QStringLiteral("5.0"));
    if (obstacle == QStringLiteral("name")) {
        // The earlier file keeps its content and no second copy appears beside it.
        QCOMPARE(Bytes(taken), QByteArray("the earlier copy"));
        QCOMPARE(Entries(Folder(fixture)), QStringList{QFileInfo(taken).fileName()});
    }
}

void TestBackup::failedDailyCopyShowsOneErrorBox_data() {
    QTest::addColumn<QString>("obstacle");
    QTest::newRow("the folder's name taken by a file") << "file";
    QTest::newRow("folder without write permission") << "permission";
    QTest::newRow("read-only folder") << "ro";
    QTest::newRow("full disk") << "full";
}

// A ledger of 300 long days is filled first so the full-disk case has something too big to copy.
void TestBackup::failedDailyCopyShowsOneErrorBox() {
    QFETCH(QString, obstacle);
    LedgerFixture fixture(false);
    FillLedger(fixture, 300);
    const QString folder = Folder(fixture);
    std::unique_ptr<Mount> mount;
    if (obstacle == QStringLiteral("file")) {
        Place(fixture.Dir() + QStringLiteral("backup"));
    } else if (obstacle == QStringLiteral("permission")) {
        // Root ignores mode bits, so the permission case can only be tested as another user.
        if (::geteuid() == 0)
            QSKIP("permissions do not stop root");
        QDir().mkpath(folder);
        // Read and search without write: the folder can be listed but no file created in it.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    } else {
        // A 64 KiB tmpfs, read-only in the ro row and writable but too small in the full row; the
        // unique_ptr unmounts it on every way out, a skip included.
        mount = std::make_unique<Mount>(folder, obstacle == QStringLiteral("ro") ? QStringLiteral("ro,size=64k")
                                                                                 : QStringLiteral("size=64k"));
        if (!mount->mounted)
            QSKIP("cannot mount a small filesystem here (needs root)");
        QVERIFY(QFileInfo(fixture.DbPath()).size() > 128 * 1024); // the copy cannot fit
    }
    Start(fixture, kMorning);
    QCOMPARE(Boxes().History().size(), 1);
    QCOMPARE(Boxes().History().front().icon, BoxIcon::Error);
    QCOMPARE(Boxes().History().front().caption, ApplicationTitle());
    QVERIFY2(Boxes().History().front().text.contains(QStringLiteral("备份")), qPrintable(Boxes().Texts().first()));
    // Nothing in the folder passes for a copy, not even half of one; the ledger is open and writable as before.
    if (QFileInfo(folder).isDir())
        QCOMPARE(Entries(folder), QStringList{});
    QVERIFY(FrmDM->ADOCon().isOpen());
    QVERIFY(!FrmDM->ReadOnlyForced());
    if (obstacle == QStringLiteral("permission"))
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A whole run of the program from start-up: a file takes the backup folder's name, so the daily
// copy fails, and the login must still come.
void TestBackup::failedDailyCopyStillLeadsToTheLogin() {
    LedgerFixture fixture(false);
    Place(fixture.Dir() + QStringLiteral("backup"));
    // The fixture's data module is removed so the run below starts without one.
    delete FrmDM;
    FrmDM = nullptr;
    int boxesBeforeLogin = -1;
    bool loginShown = false;
    // Called when a modal window opens: it records whether that is the login and how many boxes
    // came before it, queues Yes for the next box and clicks sBitBtn1 on the login.
    WhenModal([&](QWidget* modal) {
        loginShown = modal == FrmLogin;
        boxesBeforeLogin = Boxes().History().size();
        Boxes().SetNextAnswer(BoxAnswer::Yes);
        FrmLogin->sBitBtn1->click();
    });
    QCOMPARE(RunVantora(*qApp), 0);
    QVERIFY(loginShown);
    // Exactly one box before the login: the error of the failed copy.
    QCOMPARE(boxesBeforeLogin, 1);
    QCOMPARE(Boxes().History().front().icon, BoxIcon::Error);
    QCOMPARE(Boxes().History().back().icon, BoxIcon::Question); // the exit question asked at the login
}

VANTORA_TEST_MAIN(TestBackup)
#include "tst_backup.moc"
