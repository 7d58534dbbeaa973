#pragma once
// The main window: one day of the ledger at a time, its amount entry and saving, the tips banner and the menus.

#include "ledger/EntryGrid.h"
#include "store/Query.h"

#include <QMainWindow>

class DayCalendar;
class QAction;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class TsSkinManager;
class TsSkinProvider;
struct DayEntry;

class TFrmMain : public QMainWindow {
public:
    explicit TFrmMain(QWidget* parent = nullptr);

    // Day view
    void FormCreate();
    void ResetDayView();
    void FormShow();
    void sMonthCalendar1Change();
    void LoadDay();
    // Marks the saved days of the month shown in the calendar, with one statement.
    void MarkRecordedDays();

    // Amount entry: lets `key` through unchanged or turns it into NUL, which drops the keystroke.
    void s1_fuzhuangKeyPress(QObject* sender, QChar& key);

    // Saving
    void btnsaveClick();
    // Writes the day; true when the final statement succeeded (the outcome has been shown either way).
    bool SaveDay(const DayEntry& entry);

    // Banner, menus and the other buttons
    void Timer1Timer();
    void N2Click();
    void N7Click();
    void N4Click();
    void N15Click();
    void N16Click();
    void N20Click();
    void N23Click();
    void btnsearchClick();
    void btnexitClick();
    bool FormCloseQuery();

    // The amount edits in catalogue order.
    QLineEdit* AmountEdit(int index) const { return grid_.edits[std::size_t(index)]; }

    TsSkinManager* sSkinManager1 = nullptr;
    TsSkinProvider* sSkinProvider1 = nullptr;

    QFrame* sPanel1 = nullptr;
    QLabel* lbl_show = nullptr;
    QGroupBox* sGroupBox1 = nullptr;
    DayCalendar* sMonthCalendar1 = nullptr;
    QGroupBox* sGroupBox2 = nullptr;
    QPlainTextEdit* s_note = nullptr;
    QGroupBox* sGroupBox3 = nullptr;
    QLineEdit* s_qita = nullptr;
    QLineEdit* s_beizhu = nullptr;
    QLabel* sHeji = nullptr;
    QPushButton* btnsave = nullptr;
    QPushButton* btnsearch = nullptr;
    QPushButton* btnexit = nullptr;
    QTimer* Timer1 = nullptr;

    QMenu* N1 = nullptr;
    QAction* N2 = nullptr;
    QAction* N3 = nullptr;
    QAction* N7 = nullptr;
    QAction* N5 = nullptr;
    QAction* N4 = nullptr;
    QMenu* N14 = nullptr;
    QAction* N15 = nullptr;
    QAction* N16 = nullptr;
    QMenu* N19 = nullptr;
    QAction* N20 = nullptr;
    QAction* N22 = nullptr;
    QAction* N23 = nullptr;

    Query query_today;
    Query query_edit;
    Query query_show;
    Query query_marks;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildLayout();
    void BuildMenus();
    void ShowBlankDay();
    void ShowTotal(double total);
    bool IsAmountEdit(const QObject* object) const;

    EntryGrid grid_;
    // The first day of the month whose saved days the calendar marks; null before the first marking.
    QDate markedMonth_;
};

extern TFrmMain* FrmMain;
