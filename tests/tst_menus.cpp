// The main window's menus, system initialisation, the tools, the exit question and the tips banner.
#include "accounts/Un_FrmModifyPwd.h"
#include "help/Un_FrmAbout.h"
#include "help/Un_Frmhelp.h"
#include "ledger/DayCalendar.h"
#include "ledger/Un_FrmMain.h"
#include "platform/Launcher.h"
#include "query/Un_FrmSearch.h"
#include "store/Catalogue.h"
#include "store/Un_function.h"
#include "support/Environment.h"
#include "support/Fixture.h"
#include "support/Windows.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

#include <sys/stat.h>

namespace {

// Texts the question boxes must carry word for word; later tests compare Boxes() history against
// them.
const QString kExitQuestion = QStringLiteral("确定要退出系统吗?");
const QString kInitQuestion = QStringLiteral("初始化将删除消费记录所有数据，确定吗?");

// "name:text" per item, "name:-" per separator, "(hidden)" after an invisible item.
QStringList Items(QMenu* menu) {
    QStringList items;
    for (QAction* action : menu->actions()) {
        // A separator shows as "-" rather than its text, so an expected list shows where each one
        // falls, e.g. "N3:-" between the initialisation and password items.
        QString item = action->objectName() + u':' + (action->isSeparator() ? QStringLiteral("-") : action->text());
        if (!action->isVisible())
            item += QStringLiteral("(hidden)");
        items << item;
    }
    return items;
}

// The permission bits of a file, as the system has them.
int Mode(const QString& path) {
    struct stat info {};
    // The mask 07777 keeps the permission, setuid, setgid and sticky bits and drops the file type
    // bits. A failed stat gives -1, which can never match an expected 0600 or 0700.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// Programs present by name, and the commands started instead of starting them, while it lives.
struct LauncherSeams {
    // Every command passed to the starter while this object lives, in call order.
    QList<Launcher::Command> started;
    Replaceable<Launcher::Finder>::Scope finder;
    Replaceable<Launcher::Starter>::Scope starter;
    explicit LauncherSeams(QStringList present)
        : finder(Launcher::TheFinder().Replace([present](const QString& name) {
              // A name in the present list resolves to /usr/bin/<name>, and any other name to an
              // empty string. For example, with {"kcalc"} present, "kcalc" gives "/usr/bin/kcalc".
              return present.contains(name) ? QStringLiteral("/usr/bin/") + name : QString();
          })),
          starter(Launcher::TheStarter().Replace([this](const Launcher::Command& command) {
              // The lambda captures this, so commands land in this instance's list. Returning true
              // reports a successful start without running any process.
              started << command;
              return true;
          })) {}
};

} // namespace

// Drives TFrmMain and Launcher through seams: Boxes() answers and records message boxes, and
// WhenModal handles modal windows as they open.
class TestMenus : public QObject {
    Q_OBJECT
private slots:
    void menuBar();
    void initialisation_data();
    void initialisation();
    void initialisationFailure();
    void exitQuestion_data();
    void exitQuestion();
    void closingAfterExitAsksNothing();
    void windowsOpenFreshAndModal_data();
    void windowsOpenFreshAndModal();
    void toolPrograms_data();
    void toolPrograms();
    void toolMenuItems();
    void banner_data();
    void banner();
    void bannerTicksDuringModalWindow();
};

void TestMenus::menuBar() {
    LedgerFixture fixture;
    TFrmMain w;
    QMenuBar* bar = w.findChild<QMenuBar*>("MainMenu1");
    QVERIFY(bar);
    QStringList menus;
    for (QAction* action : bar->actions())
        menus << action->menu()->objectName() + u':' + action->text();
    QCOMPARE(menus, (QStringList{"N1:文件", "N14:工具", "N19:帮助"}));
    QCOMPARE(Items(w.N1), (QStringList{"N2:系统初始化", "N3:-", "N7:密码修改", "N5:-", "N4:退出"}));
    QCOMPARE(Items(w.N14), (QStringList{"N15:记事本", "N16:计算器"}));
    QCOMPARE(Items(w.N19), (QStringList{"N20:关于", "N22:-", "N23:帮助文件(hidden)"}));
    // No action anywhere in the window may have a keyboard shortcut; a failure names the offending
    // action.
    for (QAction* action : w.findChildren<QAction*>())
        QVERIFY2(action->shortcut().isEmpty(), qPrintable(action->objectName()));
    // The banner timer already runs every 10 seconds after construction, without the test starting
    // it.
    QCOMPARE(w.Timer1->interval(), 10000);
    QVERIFY(w.Timer1->isActive());
}

void TestMenus::initialisation_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes") << true;
    QTest::newRow("No") << false;
}

void TestMenus::initialisation() {
    QFETCH(bool, yes);
    LedgerFixture fixture;
    const QDate day(2026, 4, 1);
    // Two records, one on the shown day and one on a distant day, so the wipe can also be checked
    // on a day not shown at first.
    fixture.Exec("insert into tbl_record(Redate, R1_fuzhuang, R_heji, Renote) values('2026-04-01', 5, 5, 'd')");
    fixture.Exec("insert into tbl_record(Redate, R2_shucai, R_heji) values('2025-01-09', 3, 3)");
    // Login and tip counts are taken first, to prove that initialisation touches only tbl_record.
    const int logins = fixture.Scalar("select count(*) from tbl_login").toInt();
    const int tips = fixture.Scalar("select count(*) from tbl_show").toInt();
    auto w = ShownMainWindow();
    w->sMonthCalendar1->SetDate(day);
    Boxes().SetNextAnswer(yes ? BoxAnswer::Yes : BoxAnswer::No);
    w->N2->trigger();

    QCOMPARE(Boxes().History().front().text, kInitQuestion);
    QCOMPARE(Boxes().History().front().icon, BoxIcon::Question);
    QCOMPARE(Boxes().History().front().caption, QStringLiteral("系统提示"));
    // Both answers leave logins, tips and the selected day unchanged.
    QCOMPARE(fixture.Scalar("select count(*) from tbl_login").toInt(), logins);
    QCOMPARE(fixture.Scalar("select count(*) from tbl_show").toInt(), tips);
    QCOMPARE(w->sMonthCalendar1->Date(), day);
    if (!yes) {
        // With No, only the question appears, both rows remain and the shown day still reads 5.0.
        QCOMPARE(Boxes().History().size(), 1);
        QCOMPARE(fixture.Scalar("select count(*) from tbl_record").toInt(), 2);
        QCOMPARE(w->AmountEdit(0)->text(), QStringLiteral("5.0"));
        return;
    }
    // With Yes, the question is followed by a completion notice and the table is empty.
    QCOMPARE(Boxes().Texts(), (QStringList{kInitQuestion, QStringLiteral("初始化数据完毕！")}));
    QCOMPARE(fixture.Scalar("select count(*) from tbl_record").toInt(), 0);
    // The view shows the blank day at once, and so does every other day.
    QCOMPARE(w->AmountEdit(0)->text(), QStringLiteral("0.0"));
    QCOMPARE(w->s_note->toPlainText(), QString());
    QCOMPARE(w->sHeji->text(), QStringLiteral("\uFFE5") + "0.0");
    // The other formerly filled day now shows 0.0 in s2_shucai, where 3 was stored.
    w->sMonthCalendar1->SetDate(QDate(2025, 1, 9));
    QCOMPARE(w->findChild<QLineEdit*>("s2_shucai")->text(), QStringLiteral("0.0"));
}

void TestMenus::initialisationFailure() {
    LedgerFixture fixture;
    fixture.Exec("insert into tbl_record(Redate, R1_fuzhuang, R_heji) values('2026-04-01', 5, 5)");
    // The trigger aborts every delete on tbl_record with the message "kept", so the wipe fails
    // inside the database.
    fixture.Exec("create trigger keep before delete on tbl_record begin select raise(abort, 'kept'); end");
    auto w = ShownMainWindow();
    w->sMonthCalendar1->SetDate(QDate(2026, 4, 1));
    // An on-screen edit that a reload would replace with the stored amount; it still reading 77
    // proves no reload happened.
    w->AmountEdit(0)->setText("77");
    Boxes().SetNextAnswer(BoxAnswer::Yes);
    w->N2->trigger();
    // The standard error box, no notice, no reload.
    QCOMPARE(Boxes().History().size(), 2);
    QCOMPARE(Boxes().History().back().icon, BoxIcon::Error);
    QVERIFY(Boxes().History().back().text.contains(QStringLiteral("kept")));
    QCOMPARE(w->AmountEdit(0)->text(), QStringLiteral("77"));
    // The row survives because its delete was aborted.
    QCOMPARE(fixture.Scalar("select count(*) from tbl_record").toInt(), 1);
}

void TestMenus::exitQuestion_data() {
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("yes");
    // "window manager": the close box or Alt+F4 as the desktop delivers them, a spontaneous close of the window.
    for (const char* way : {"button", "menu", "close box", "window manager"}) {
        // Eight rows in all: each of the four ways out, with both answers.
        QTest::addRow("%s, Yes", way) << QString::fromLatin1(way) << true;
        QTest::addRow("%s, No", way) << QString::fromLatin1(way) << false;
    }
}

void TestMenus::exitQuestion() {
    QFETCH(QString, way);
    QFETCH(bool, yes);
    LedgerFixture fixture;
    auto w = ShownMainWindow();
    // An edited field whose text must still be there after a No.
    w->AmountEdit(4)->setText("42");
    Boxes().SetNextAnswer(yes ? BoxAnswer::Yes : BoxAnswer::No);
    if (way == "button") {
        w->btnexit->click();
    } else if (way == "menu") {
        w->N4->trigger();
    } else if (way == "close box") {
        w->close();
    } else {
        // The event goes to the native window handle rather than the widget, the way a desktop
        // close arrives. Its accepted flag must follow the answer.
        QCloseEvent close;
        QApplication::sendEvent(w->windowHandle(), &close);
        QCOMPARE(close.isAccepted(), yes);
    }
    // One question per way out.
    QCOMPARE(Boxes().Texts(), QStringList{kExitQuestion});
    QCOMPARE(Boxes().History().front().icon, BoxIcon::Question);
    QCOMPARE(Boxes().History().front().buttons, BoxButtons::YesNo);
    // Only Yes asks the application to end.
    QCOMPARE(TerminationRequested(), yes);
    // On Yes, only the two close paths are checked for hiding the window; for button and menu,
    // visibility is checked only on No.
    if (way == "close box" || way == "window manager")
        QCOMPARE(w->isVisible(), !yes);
    if (!yes) {
        QVERIFY(w->isVisible());
        QCOMPARE(w->AmountEdit(4)->text(), QStringLiteral("42"));
    }
    // No way out saves a record, even with 42 typed into a field.
    QCOMPARE(fixture.Scalar("select count(*) from tbl_record").toInt(), 0);
}

void TestMenus::closingAfterExitAsksNothing() {
    LedgerFixture fixture;
    auto w = ShownMainWindow();
    Boxes().SetNextAnswer(BoxAnswer::Yes);
    w->btnexit->click();
    // The program's ending closes the window without a second question.
    QVERIFY(w->close());
    QCOMPARE(Boxes().Texts(), QStringList{kExitQuestion});
}

void TestMenus::windowsOpenFreshAndModal_data() {
    QTest::addColumn<QString>("way");
    QTest::newRow("查询") << "btnsearch";
    QTest::newRow("密码修改") << "N7";
    QTest::newRow("关于") << "N20";
    QTest::newRow("帮助文件") << "N23";
}

void TestMenus::windowsOpenFreshAndModal() {
    QFETCH(QString, way);
    LedgerFixture fixture;
    CurLogName() = QStringLiteral("Tobrin");
    auto w = ShownMainWindow();
    // Guarded pointers, so each one turns null once its window is deleted.
    QList<QPointer<QWidget>> opened;
    // Two rounds, so a second opening must bring up a window of its own.
    for (int round = 0; round < 2; ++round) {
        bool rightKind = false;
        // Runs when the next modal window appears. It records the window, checks that it has no
        // parent and checks its class with dynamic_cast, then closes it.
        WhenModal([&](QWidget* modal) {
            opened << modal;
            QCOMPARE(modal->parentWidget(), nullptr);
            if (way == "btnsearch")
                rightKind = dynamic_cast<TFrmSearch*>(modal) != nullptr;
            else if (way == "N7")
                rightKind = dynamic_cast<TFrmModifyPwd*>(modal) != nullptr;
            else if (way == "N20")
                rightKind = dynamic_cast<TFrmAbout*>(modal) != nullptr;
            else
                rightKind = dynamic_cast<TFrmhelp*>(modal) != nullptr;
            modal->close();
        });
        if (way == "btnsearch")
            w->btnsearch->click();
        else
            w->findChild<QAction*>(way)->trigger();
        // rightKind is set only inside the handler, so true here also proves a modal window
        // appeared during the click or trigger.
        QVERIFY(rightKind);
    }
    // Each opening made its own window, and each is gone once closed.
    QCOMPARE(opened.size(), 2);
    // Both pointers being null means that closing deleted each window.
    QVERIFY(opened[0].isNull());
    QVERIFY(opened[1].isNull());
    QVERIFY(w->isVisible());
}

void TestMenus::toolPrograms_data() {
    QTest::addColumn<int>("tool");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("expected"); // empty: nothing starts
    const int editor = int(Launcher::Tool::TextEditor);
    const int calculator = int(Launcher::Tool::Calculator);
    // The order of the present list plays no part: with gedit listed first, gnome-text-editor is
    // still chosen, so the preference comes from Launcher itself.
    QTest::newRow("editor: first of the list")
        << editor << QStringList{"gedit", "gnome-text-editor"} << "gnome-text-editor";
    QTest::newRow("editor: a later one") << editor << QStringList{"kate", "mousepad"} << "mousepad";
    // Only a calculator is present, so no editor resolves.
    QTest::newRow("editor: none") << editor << QStringList{"gnome-calculator"} << "";
    QTest::newRow("calculator: first") << calculator << QStringList{"gnome-calculator", "kcalc"} << "gnome-calculator";
    QTest::newRow("calculator: later") << calculator << QStringList{"gedit", "qalculate-gtk"} << "qalculate-gtk";
    // xdg-open does not count as a calculator.
    QTest::newRow("calculator: none") << calculator << QStringList{"gedit", "xdg-open"} << "";
}

void TestMenus::toolPrograms() {
    QFETCH(int, tool);
    QFETCH(QStringList, present);
    QFETCH(QString, expected);
    LauncherSeams seams(present);
    // Resolve only looks the program up. Start also hands the found command to the starter, so
    // both agree on whether the tool exists.
    const auto command = Launcher::Resolve(Launcher::Tool(tool));
    QCOMPARE(command.has_value(), !expected.isEmpty());
    QCOMPARE(Launcher::Start(Launcher::Tool(tool)), !expected.isEmpty());
    if (expected.isEmpty()) {
        QVERIFY(seams.started.isEmpty());
        return;
    }
    QCOMPARE(command->program, QStringLiteral("/usr/bin/") + expected);
    // Exactly one start, carrying the very command that Resolve returned.
    QCOMPARE(seams.started, QList<Launcher::Command>{*command});
}

void TestMenus::toolMenuItems() {
    LedgerFixture fixture;
    QTemporaryDir data;
    QTemporaryDir temp;
    const EnvironmentScope dataHome("XDG_DATA_HOME", data.path());
    const EnvironmentScope tempFolder("TMPDIR", temp.path());
    const QString notesFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/notes";
    // Confirms the app data location follows the XDG_DATA_HOME set above before later checks rely
    // on it.
    QVERIFY(notesFolder.startsWith(data.path()));
    auto w = ShownMainWindow();
    {
        // Only the opener of files: it gets a new, empty text file of the user's own, which opens in the
        // desktop's editor; never a fixed name in the shared temp folder.
        LauncherSeams seams({"xdg-open", "galculator"});
        // Two notepad triggers and one calculator trigger should give three starts.
        w->N15->trigger();
        w->N15->trigger();
        w->N16->trigger();
        QCOMPARE(seams.started.size(), 3);
        QCOMPARE(seams.started[0].program, QStringLiteral("/usr/bin/xdg-open"));
        QCOMPARE(seams.started[0].arguments.size(), 1);
        const QString notes = seams.started[0].arguments[0];
        QVERIFY(notes.endsWith(".txt"));
        QCOMPARE(QFileInfo(notes).absolutePath(), notesFolder);
        QVERIFY(QFileInfo(notes).isFile());
        QCOMPARE(QFileInfo(notes).size(), 0);
        // The file is readable and writable only by its owner, and the notes folder is open only
        // to its owner.
        QCOMPARE(Mode(notes), 0600);
        QCOMPARE(Mode(notesFolder), 0700);
        // Each trigger creates a new file rather than reusing the first one.
        QVERIFY(seams.started[1].arguments[0] != notes);
        QCOMPARE(seams.started[2].program, QStringLiteral("/usr/bin/galculator"));
        // Nothing in the shared temp folder.
        QCOMPARE(QDir(temp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList());
    }
    // Successful starts show no box.
    QVERIFY(Boxes().History().isEmpty());
    {
        // Nothing to start: a box says so.
        LauncherSeams seams({});
        w->N15->trigger();
        w->N16->trigger();
        QVERIFY(seams.started.isEmpty());
        QCOMPARE(Boxes().Texts(), (QStringList{QStringLiteral("没有找到可用的文本编辑器，无法打开记事本。"),
                                               QStringLiteral("没有找到可用的计算器程序，无法打开计算器。")}));
        for (const ShownBox& box : Boxes().History()) {
            QCOMPARE(box.icon, BoxIcon::Information);
            QCOMPARE(box.caption, QStringLiteral("系统提示"));
        }
    }
    // Cleared so the next block's check sees only its own box.
    Boxes().Clear();
    {
        // Found but not started: the standard error box names the program.
        LauncherSeams seams({"kcalc"});
        // Replaces the starter again after the seams did, so starting reports failure while the
        // finder still finds kcalc.
        auto failing = Launcher::TheStarter().Replace([](const Launcher::Command&) { return false; });
        w->N16->trigger();
        QCOMPARE(Boxes().Texts(), QStringList{QStringLiteral("无法启动程序“/usr/bin/kcalc”。")});
        QCOMPARE(Boxes().History().front().icon, BoxIcon::Error);
    }
}

void TestMenus::banner_data() {
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("banner"); // "*" keeps the first text
    QTest::addColumn<bool>("error");
    // Leaves only the tip with Keyid 3, so every tick must show that one.
    QTest::newRow("one tip") << "delete from tbl_show where Keyid <> 3"
                             << "买东西前问自己：是需要，还是只是想要？" << false;
    // With no tips, a tick leaves the banner empty.
    QTest::newRow("no tips") << "delete from tbl_show"
                             << "" << false;
    // Renaming the table makes the tick's query fail. The banner then keeps its starting text, and
    // each tick shows an error box.
    QTest::newRow("broken statement") << "alter table tbl_show rename to gone"
                                      << "*" << true;
}

void TestMenus::banner() {
    QFETCH(QString, setup);
    QFETCH(QString, banner);
    QFETCH(bool, error);
    LedgerFixture fixture;
    fixture.Exec(setup);
    auto w = ShownMainWindow();
    const QString first = QStringLiteral("Pavoline家庭理财，您身边的理财好伙伴！");
    // Before any tick, the banner shows a fixed greeting in green.
    QCOMPARE(w->lbl_show->text(), first);
    QVERIFY(w->lbl_show->styleSheet().contains(QStringLiteral("#008000")));
    for (int tick = 0; tick < 3; ++tick) {
        // Calls the timer slot directly instead of waiting 10 seconds. Three ticks show that the
        // text holds steady from tick to tick.
        Guarded([&] { w->Timer1Timer(); });
        QCOMPARE(w->lbl_show->text(), banner == "*" ? first : banner);
    }
    // When the query fails there is one error box per tick, so 3 in all.
    QCOMPARE(Boxes().History().size(), error ? 3 : 0);
    if (error)
        QCOMPARE(Boxes().History().front().icon, BoxIcon::Error);
}

void TestMenus::bannerTicksDuringModalWindow() {
    LedgerFixture fixture;
    // Only tip 1 is left, so any tick shows its text.
    fixture.Exec("delete from tbl_show where Keyid <> 1");
    auto w = ShownMainWindow();
    // A 20 ms interval lets several ticks fall within the 300 ms that the About window stays open.
    w->Timer1->setInterval(20);
    w->Timer1->start();
    QString seenWhileOpen;
    WhenModal([&](QWidget* modal) {
        // The banner is read while the About window is still open, so only a tick fired during the
        // modal run can change it from the greeting.
        QTimer::singleShot(300, modal, [&, modal] {
            seenWhileOpen = w->lbl_show->text();
            modal->close();
        });
    });
    w->N20->trigger();
    QCOMPARE(seenWhileOpen, QStringLiteral("每天花几分钟记账，月底就能看清钱都去了哪里。"));
}

VANTORA_TEST_MAIN(TestMenus)
#include "tst_menus.moc"
