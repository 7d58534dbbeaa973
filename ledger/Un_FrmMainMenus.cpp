// The main window's menus, the 查询 and 退出 buttons, the exit question and the tips banner.
#include "ledger/Un_FrmMain.h"

#include "accounts/Un_FrmModifyPwd.h"
#include "help/Un_FrmAbout.h"
#include "help/Un_Frmhelp.h"
#include "kit/Texts.h"
#include "kit/Wiring.h"
#include "platform/Launcher.h"
#include "query/Un_FrmSearch.h"
#include "store/Backup.h"
#include "store/Statements.h"
#include "store/Un_function.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>

#include <memory>

namespace {

// Every secondary window is made anew without an owner and shown modally; it is gone once it closes.
template <class Window> void OpenModal() {
    auto window = std::make_unique<Window>(nullptr);
    window->exec();
}

QAction* AddItem(QMenu* menu, const QString& name, const QString& text) {
    QAction* action = menu->addAction(text);
    action->setObjectName(name);
    return action;
}

QAction* AddSeparator(QMenu* menu, const QString& name) {
    QAction* action = menu->addSeparator();
    action->setObjectName(name);
    return action;
}

} // namespace

void TFrmMain::BuildMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    bar->setNativeMenuBar(false);

    N1 = bar->addMenu(QStringLiteral("文件"));
    N1->setObjectName(QStringLiteral("N1"));
    N2 = AddItem(N1, QStringLiteral("N2"), QStringLiteral("系统初始化"));
    N3 = AddSeparator(N1, QStringLiteral("N3"));
    N7 = AddItem(N1, QStringLiteral("N7"), QStringLiteral("密码修改"));
    N5 = AddSeparator(N1, QStringLiteral("N5"));
    N4 = AddItem(N1, QStringLiteral("N4"), QStringLiteral("退出"));

    N14 = bar->addMenu(QStringLiteral("工具"));
    N14->setObjectName(QStringLiteral("N14"));
    N15 = AddItem(N14, QStringLiteral("N15"), QStringLiteral("记事本"));
    N16 = AddItem(N14, QStringLiteral("N16"), QStringLiteral("计算器"));

    N19 = bar->addMenu(QStringLiteral("帮助"));
    N19->setObjectName(QStringLiteral("N19"));
    N20 = AddItem(N19, QStringLiteral("N20"), QStringLiteral("关于"));
    N22 = AddSeparator(N19, QStringLiteral("N22"));
    N23 = AddItem(N19, QStringLiteral("N23"), QStringLiteral("帮助文件"));
    N23->setVisible(false);

    Wire(N2, &QAction::triggered, this, &TFrmMain::N2Click);
    Wire(N7, &QAction::triggered, this, &TFrmMain::N7Click);
    Wire(N4, &QAction::triggered, this, &TFrmMain::N4Click);
    Wire(N15, &QAction::triggered, this, &TFrmMain::N15Click);
    Wire(N16, &QAction::triggered, this, &TFrmMain::N16Click);
    Wire(N20, &QAction::triggered, this, &TFrmMain::N20Click);
    Wire(N23, &QAction::triggered, this, &TFrmMain::N23Click);
}

// ---- Banner ----

void TFrmMain::Timer1Timer() {
    query_show.SetSql(Sql::RandomTip);
    query_show.Open();
    // No row reads as empty text: an empty tip table clears the banner.
    lbl_show->setText(query_show.FieldString(QStringLiteral("Shows")));
    query_show.Close();
}

// ---- Menus and buttons ----

void TFrmMain::N2Click() {
    if (!AskQuestion(QStringLiteral("初始化将删除消费记录所有数据，确定吗?")))
        return;
    // Every record is copied first; when the copy cannot be made, its error ends this and nothing is deleted.
    WriteInitBackup();
    query_edit.SetSql(Sql::DeleteAllDays);
    query_edit.ExecSQL();
    ShowPrompt(QStringLiteral("初始化数据完毕！"));
    LoadDay();
    MarkRecordedDays();
    query_edit.Close();
}

void TFrmMain::N7Click() {
    OpenModal<TFrmModifyPwd>();
}

void TFrmMain::N4Click() {
    btnexitClick();
}

void TFrmMain::N15Click() {
    if (!Launcher::Start(Launcher::Tool::TextEditor))
        ShowPrompt(QStringLiteral("没有找到可用的文本编辑器，无法打开记事本。"));
}

void TFrmMain::N16Click() {
    if (!Launcher::Start(Launcher::Tool::Calculator))
        ShowPrompt(QStringLiteral("没有找到可用的计算器程序，无法打开计算器。"));
}

void TFrmMain::N20Click() {
    OpenModal<TFrmAbout>();
}

void TFrmMain::N23Click() {
    OpenModal<TFrmhelp>();
}

void TFrmMain::btnsearchClick() {
    OpenModal<TFrmSearch>();
}

void TFrmMain::btnexitClick() {
    if (FormCloseQuery())
        RequestTermination();
}

bool TFrmMain::FormCloseQuery() {
    return AskQuestion(kExitQuestion);
}

void TFrmMain::closeEvent(QCloseEvent* event) {
    // Once the program is ending, its windows close without a second question.
    if (TerminationRequested()) {
        event->accept();
        return;
    }
    bool mayClose = false;
    Guarded([&] { mayClose = FormCloseQuery(); });
    if (!mayClose) {
        event->ignore();
        return;
    }
    event->accept();
    RequestTermination();
}
