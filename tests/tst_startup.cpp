// Start-up as a process of its own: the temp folders of killed runs, and settings and skin files of any shape.
#include "accounts/Un_FrmLogin.h"
#include "skin/RunFolder.h"
#include "skin/SkinPack.h"
#include "skin/TsSkinManager.h"
#include "store/Un_function.h"
#include "support/Fixture.h"
#include "support/ScriptedRun.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <cstdio>
#include <optional>

#include <sys/stat.h>

namespace {

const QString kChildVariable = QStringLiteral("VANTORA_STARTUP_CHILD");

// The child side: the program's own start-up order over the folder, which says how long it took to the login
// and which skin draws it, then leaves through the login's 退出 as a user would.
int RunStartupChild(const QString& dir, const QElapsedTimer& sinceStart) {
    SetAppDir(dir);
    WhenModal(
        [&sinceStart](QWidget* modal) {
            std::printf("LOGIN\t%lld\t%s\n", static_cast<long long>(sinceStart.elapsed()),
                        SkinEngine::AppliedSkin().toUtf8().constData());
            std::fflush(stdout);
            if (auto* login = dynamic_cast<TFrmLogin*>(modal))
                login->sBitBtn1->click();
        },
        20000);
    return RunVantora(*qApp);
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A file of that size that takes no room on the disk.
void WriteSparse(const QString& path, qint64 size) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QVERIFY(file.resize(size));
}

void MakePipe(const QString& path) {
    QFile::remove(path);
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
}

void LinkToZero(const QString& path) {
    QFile::remove(path);
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
}

QByteArray U32(quint32 v) {
    QByteArray out;
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
    return out;
}

// A packed skin written by hand: every entry `size` zero bytes, declared as such, deflated.
QByteArray PackedZeros(int entries, qint64 size) {
    const QByteArray deflated = qCompress(QByteArray(size, '\0'), 9).mid(4); // zlib stream without Qt's prefix
    QByteArray out(SkinPack::kMagic, sizeof SkinPack::kMagic);
    out += U32(quint32(entries));
    for (int i = 0; i < entries; ++i) {
        const QByteArray name = i == 0 ? QByteArray("Options.dat") : QByteArray("p") + QByteArray::number(i) + ".png";
        out.append(char(name.size())).append(char(0)).append(name);
        out += U32(quint32(size)) + U32(quint32(deflated.size())) + deflated;
    }
    return out;
}

QByteArray Utf16(const QString& text, QStringConverter::Encoding encoding) {
    QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
    return encoder(text);
}

// What a finished child run said.
struct ChildRun {
    bool finished = false;
    int exitCode = -1;
    QStringList lines;
};

ChildRun RunChild(const QString& program, const QString& appDir, const QString& tempDir) {
    QProcess child;
    // The exit question is answered Yes, also after a box about the skin.
    QProcessEnvironment env = ScriptedRunEnvironment(QStringLiteral("yes,yes"));
    env.insert(QStringLiteral("TMPDIR"), tempDir);
    if (!appDir.isEmpty())
        env.insert(kChildVariable, appDir);
    child.setProcessEnvironment(env);
    child.start(program, {});
    ChildRun run;
    run.finished = child.waitForFinished(30000);
    if (!run.finished) {
        child.kill();
        child.waitForFinished();
    }
    run.exitCode = child.exitCode();
    run.lines = QString::fromUtf8(child.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    return run;
}

// Our folders in the temp folder.
QStringList RunFolders(const QString& tempDir) {
    return QDir(tempDir).entryList({QLatin1String(RunFolder::kPrefix) + u'*'},
                                   QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

int Mode(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// A program folder as `make install` leaves it: the ledger and the shipped skins, no config.ini.
void PlaceProgramFolder(const QString& dir, bool withLedger) {
    if (withLedger) {
        QVERIFY(QFile::copy(SeedLedger(), dir + QStringLiteral("/vantora.dll")));
        QFile::setPermissions(dir + QStringLiteral("/vantora.dll"), QFile::ReadOwner | QFile::WriteOwner);
    }
    const QString skins = QStringLiteral(VANTORA_SKIN_DIR);
    QVERIFY(QDir().mkpath(dir + QStringLiteral("/skin/Walnut")));
    QVERIFY(QFile::copy(skins + QStringLiteral("/Topaz.asz"), dir + QStringLiteral("/skin/Topaz.asz")));
    for (const QString& part : QDir(skins + QStringLiteral("/Walnut")).entryList(QDir::Files))
        QVERIFY(QFile::copy(skins + QStringLiteral("/Walnut/") + part, dir + QStringLiteral("/skin/Walnut/") + part));
}

} // namespace

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void killedRunsLeaveNoFolderBehind();
    void hostileFilesStartQuickly_data();
    void hostileFilesStartQuickly();
};

void TestStartup::killedRunsLeaveNoFolderBehind() {
    QTemporaryDir programDir;
    QTemporaryDir temp;
    PlaceProgramFolder(programDir.path(), true);
    const QString program = programDir.filePath(QStringLiteral("vantora"));
    QVERIFY(QFile::copy(QStringLiteral(VANTORA_EXE), program));
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QStringList killed;
    for (int run = 0; run < 5; ++run) {
        QProcess child;
        QProcessEnvironment env = ScriptedRunEnvironment(QStringLiteral("ok"));
        env.insert(QStringLiteral("TMPDIR"), temp.path());
        child.setProcessEnvironment(env);
        child.start(program, {});
        QVERIFY(child.waitForStarted());
        // The login unpacks the skin into the run's folder, named after the process.
        const QString own = QLatin1String(RunFolder::kPrefix) + QString::number(child.processId()) + u'-';
        QString folder;
        QVERIFY(QTest::qWaitFor(
            [&] {
                for (const QString& name : RunFolders(temp.path()))
                    if (name.startsWith(own) && QFile::exists(temp.filePath(name + QStringLiteral("/1/Options.dat"))))
                        folder = name;
                return !folder.isEmpty();
            },
            20000));
        QCOMPARE(Mode(temp.filePath(folder)), 0700);
        // By then the start has removed what the killed runs before it left: only its own folder is there.
        QCOMPARE(RunFolders(temp.path()), QStringList{folder});
        child.kill(); // SIGKILL: nothing of the program runs any more
        QVERIFY(child.waitForFinished());
        QVERIFY(QFileInfo(temp.filePath(folder)).isDir());
        killed << folder;
    }
    QCOMPARE(killed.size(), 5);
    QCOMPARE(RunFolders(temp.path()), QStringList{killed.last()});

    // The sixth start is one that ends by itself: without a ledger the program says so and ends.
    QVERIFY(QFile::remove(programDir.filePath(QStringLiteral("vantora.dll"))));
    QProcess last;
    QProcessEnvironment env = ScriptedRunEnvironment(QStringLiteral("ok"));
    env.insert(QStringLiteral("TMPDIR"), temp.path());
    last.setProcessEnvironment(env);
    last.start(program, {});
    QVERIFY(last.waitForFinished(30000));
    QCOMPARE(last.exitCode(), 0);
    QVERIFY(QString::fromUtf8(last.readAllStandardOutput()).contains(QStringLiteral("系统加载项失败")));
    QCOMPARE(RunFolders(temp.path()), QStringList());
}

void TestStartup::hostileFilesStartQuickly_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("skin"); // the skin drawing the login; empty: the standard look
    QTest::addColumn<bool>("damaged"); // one error box names the packed file
    QTest::newRow("as installed") << ""
                                  << "Topaz" << false;
    // config.ini: anything but a regular file of at most 64 KiB counts as missing (Topaz).
    QTest::newRow("config.ini a pipe") << "config pipe"
                                       << "Topaz" << false;
    QTest::newRow("config.ini a link to /dev/zero") << "config zero"
                                                    << "Topaz" << false;
    QTest::newRow("config.ini a folder") << "config folder"
                                         << "Topaz" << false;
    QTest::newRow("config.ini of 100 KiB naming Walnut") << "config large"
                                                         << "Topaz" << false;
    QTest::newRow("config.ini of 64 KiB naming Walnut") << "config limit"
                                                        << "Walnut" << false;
    QTest::newRow("config.ini a link to a file naming Walnut") << "config link"
                                                               << "Walnut" << false;
    QTest::newRow("config.ini UTF-16 LE with a mark") << "config utf16le"
                                                      << "Walnut" << false;
    QTest::newRow("config.ini UTF-16 BE with a mark") << "config utf16be"
                                                      << "Walnut" << false;
    // A skin file that is no regular file or is too large: the standard look, silently.
    QTest::newRow("packed skin a pipe") << "asz pipe"
                                        << "" << false;
    QTest::newRow("packed skin a link to /dev/zero") << "asz zero"
                                                     << "" << false;
    QTest::newRow("packed skin of 100 MiB") << "asz large"
                                            << "" << false;
    QTest::newRow("sheet of a folder skin a pipe") << "walnut sheet pipe"
                                                   << "" << false;
    QTest::newRow("sheet of a folder skin of 2 MiB") << "walnut sheet large"
                                                     << "" << false;
    QTest::newRow("picture of a folder skin a pipe") << "walnut picture pipe"
                                                     << "" << false;
    QTest::newRow("picture of a folder skin of 9 MiB") << "walnut picture large"
                                                       << "" << false;
    QTest::newRow("picture of a folder skin a link to /dev/zero") << "walnut picture zero"
                                                                  << "" << false;
    // A packed skin over its limits: damaged, the one error box.
    QTest::newRow("packed skin of 48 entries of 64 MiB") << "asz bomb"
                                                         << "" << true;
    QTest::newRow("packed skin of 9 pictures of 8 MiB") << "asz total"
                                                        << "" << true;
}

void TestStartup::hostileFilesStartQuickly() {
    QFETCH(QString, setup);
    QFETCH(QString, skin);
    QFETCH(bool, damaged);
    QTemporaryDir app;
    QTemporaryDir temp;
    PlaceProgramFolder(app.path(), true);
    const QString dir = app.path() + u'/';
    const QString config = dir + QStringLiteral("config.ini");
    const QString walnut = QStringLiteral("[skin]\nname=Walnut\n");
    const QString packed = dir + QStringLiteral("skin/Topaz.asz");
    if (setup.startsWith(QStringLiteral("walnut")))
        WriteFile(config, walnut.toUtf8());

    if (setup == u"config pipe") {
        MakePipe(config);
    } else if (setup == u"config zero") {
        LinkToZero(config);
    } else if (setup == u"config folder") {
        QVERIFY(QDir().mkpath(config));
    } else if (setup == u"config large" || setup == u"config limit") {
        QByteArray text = walnut.toUtf8() + QByteArray(";");
        text += QByteArray(64 * 1024 - text.size() - 1, 'x') + '\n';
        if (setup == u"config large")
            text += QByteArray(36 * 1024, ';');
        QCOMPARE(text.size() == 64 * 1024, setup == u"config limit");
        WriteFile(config, text);
    } else if (setup == u"config link") {
        WriteFile(dir + QStringLiteral("settings/real.ini"), walnut.toUtf8());
        QVERIFY(QFile::link(dir + QStringLiteral("settings/real.ini"), config));
    } else if (setup == u"config utf16le") {
        WriteFile(config, Utf16(walnut, QStringConverter::Utf16LE));
    } else if (setup == u"config utf16be") {
        WriteFile(config, Utf16(walnut, QStringConverter::Utf16BE));
    } else if (setup == u"asz pipe") {
        MakePipe(packed);
    } else if (setup == u"asz zero") {
        LinkToZero(packed);
    } else if (setup == u"asz large") {
        WriteSparse(packed, qint64(100) << 20);
    } else if (setup == u"asz bomb") {
        WriteFile(packed, PackedZeros(48, qint64(64) << 20));
    } else if (setup == u"asz total") {
        WriteFile(packed, PackedZeros(9, qint64(8) << 20));
    } else if (setup == u"walnut sheet pipe") {
        MakePipe(dir + QStringLiteral("skin/Walnut/Options.dat"));
    } else if (setup == u"walnut sheet large") {
        WriteFile(dir + QStringLiteral("skin/Walnut/Options.dat"), QByteArray(2 << 20, ' '));
    } else if (setup == u"walnut picture pipe") {
        MakePipe(dir + QStringLiteral("skin/Walnut/button.png"));
    } else if (setup == u"walnut picture large") {
        WriteSparse(dir + QStringLiteral("skin/Walnut/button.png"), qint64(9) << 20);
    } else if (setup == u"walnut picture zero") {
        LinkToZero(dir + QStringLiteral("skin/Walnut/button.png"));
    } else {
        QVERIFY(setup.isEmpty());
    }

    const ChildRun run = RunChild(QCoreApplication::applicationFilePath(), app.path(), temp.path());
    QVERIFY2(run.finished, "the start hung");
    QCOMPARE(run.exitCode, 0);
    const QStringList login = run.lines.filter(QRegularExpression(QStringLiteral("^LOGIN\t")));
    QVERIFY2(login.size() == 1, qPrintable(run.lines.join(u'\n')));
    const QStringList fields = login[0].split(u'\t');
    // A generous bound: the start-up itself takes a fraction of it.
    QVERIFY2(fields.value(1).toInt() < 1000, qPrintable(login[0]));
    QCOMPARE(fields.value(2), skin);
    const QStringList boxes = run.lines.filter(QRegularExpression(QStringLiteral("^BOX\t")));
    // The exit question, and for a damaged packed skin its error before it.
    QCOMPARE(boxes.size(), damaged ? 2 : 1);
    if (damaged) {
        QVERIFY2(boxes[0].startsWith(QStringLiteral("BOX\terror\t")), qPrintable(boxes[0]));
        QVERIFY2(boxes[0].contains(QStringLiteral("Topaz.asz")), qPrintable(boxes[0]));
    }
    QVERIFY(boxes.last().endsWith(QStringLiteral("确定要退出系统吗?")));
    // A run that ends normally takes its own folder with it.
    QCOMPARE(RunFolders(temp.path()), QStringList());
}

int main(int argc, char** argv) {
    QElapsedTimer sinceStart;
    sinceStart.start();
    QApplication app(argc, argv);
    SetupApplication(app);
    const QString childDir = qEnvironmentVariable("VANTORA_STARTUP_CHILD");
    if (!childDir.isEmpty())
        return RunStartupChild(childDir, sinceStart);
    TestStartup test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startup.moc"
