#include "ledger/Un_FrmMain.h"

#include "kit/Buttons.h"
#include "kit/Fonts.h"
#include "kit/Glyphs.h"
#include "kit/Placement.h"
#include "kit/TextLimits.h"
#include "kit/Texts.h"
#include "kit/Wiring.h"
#include "ledger/DayCalendar.h"
#include "skin/TsSkinManager.h"
#include "store/Catalogue.h"
#include "store/DayRecord.h"
#include "store/Numbers.h"
#include "store/Un_function.h"

#include <QFrame>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>

#include <algorithm>

TFrmMain* FrmMain = nullptr;

namespace {

const QString kBlankAmount = QStringLiteral("0.0");

QString CheckMessage(const ExpenseCategory& category) {
    return category.Label() + QStringLiteral("消费金额输入非法,请检查重新输入！");
}

// Names each amount of the day that is stored as a text which is no amount; empty when there is none.
QString UnreadableAmountsText(const DayRecord& record) {
    QStringList lines;
    for (std::size_t i = 0; i < record.unreadable.size(); ++i) {
        if (record.unreadable[i])
            lines << QStringLiteral("%1：“%2”").arg(Categories()[i].Label(), *record.unreadable[i]);
    }
    if (lines.isEmpty())
        return {};
    return QStringLiteral("账本中本日的以下金额不是数字，已原样显示在输入框中：\n") + lines.join(u'\n') +
           QStringLiteral("\n请改正后再保存。");
}

QPushButton* MakeGlyphButton(QWidget* parent, const QString& name, Glyph glyph, const QString& text, int x) {
    return MakeButton(parent, name, text, {x, 448, 75, 25}, GlyphPixmap(glyph, 16));
}

} // namespace

// A window with a system menu has a close box (which asks before the program ends, see closeEvent); only the
// maximise button stays off, as the window keeps its size.
TFrmMain::TFrmMain(QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(QStringLiteral("Pavoline家庭理财通V1.0"));
    setFont(SongFont(13));
    FixOuterSize(this, 921, 585);
    sSkinManager1 = new TsSkinManager(this);
    sSkinManager1->setObjectName(QStringLiteral("sSkinManager1"));
    sSkinProvider1 = new TsSkinProvider(this);
    sSkinProvider1->setObjectName(QStringLiteral("sSkinProvider1"));
    BuildMenus();
    BuildLayout();

    // The banner changes every 10 seconds from creation on, also while a modal window is open.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(10000);
    Wire(Timer1, &QTimer::timeout, this, &TFrmMain::Timer1Timer);
    Timer1->start();

    CenterOnScreen(this);
    Guarded([this] { FormCreate(); });
}

void TFrmMain::BuildLayout() {
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);

    sPanel1 = new QFrame(client);
    sPanel1->setObjectName(QStringLiteral("sPanel1"));
    sPanel1->setFrameShape(QFrame::StyledPanel);
    sPanel1->setGeometry(0, 0, width(), 33);
    lbl_show = new QLabel(QStringLiteral("Pavoline家庭理财，您身边的理财好伙伴！"), sPanel1);
    lbl_show->setObjectName(QStringLiteral("lbl_show"));
    lbl_show->setGeometry(24, 13 - 3, width() - 48, 19);
    // Green whatever the skin: a widget's own sheet outranks the application's.
    lbl_show->setStyleSheet(QStringLiteral("color: #008000;"));

    sGroupBox1 = new QGroupBox(client);
    sGroupBox1->setObjectName(QStringLiteral("sGroupBox1"));
    sGroupBox1->setGeometry(2, 39, 908, 490);

    sMonthCalendar1 = new DayCalendar(sGroupBox1);
    sMonthCalendar1->setObjectName(QStringLiteral("sMonthCalendar1"));
    sMonthCalendar1->setGeometry(6, 13, 297, 141);

    sGroupBox2 = new QGroupBox(QStringLiteral("理财小日记"), sGroupBox1);
    sGroupBox2->setObjectName(QStringLiteral("sGroupBox2"));
    sGroupBox2->setGeometry(309, 8, 593, 144);
    // The diary sits close under the caption: lift the caption so its glyphs stay whole.
    sGroupBox2->setStyleSheet(QStringLiteral("QGroupBox::title { subcontrol-origin: margin; left: 8px; top: -3px; }"));
    s_note = new QPlainTextEdit(sGroupBox2);
    s_note->setObjectName(QStringLiteral("s_note"));
    s_note->setGeometry(8, 16, 577, 121);
    s_note->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    s_note->setTabChangesFocus(true); // Tab leaves the diary, as in every other control

    sGroupBox3 = new QGroupBox(QStringLiteral("衣食住行煤水电"), sGroupBox1);
    sGroupBox3->setObjectName(QStringLiteral("sGroupBox3"));
    sGroupBox3->setGeometry(5, 156, 897, 277);
    grid_.Build(sGroupBox3);
    for (QLineEdit* edit : grid_.edits)
        edit->installEventFilter(this);
    s_qita = grid_.edits.back();

    auto* remarkLabel = new QLabel(QStringLiteral("备注"), sGroupBox3);
    remarkLabel->setObjectName(QStringLiteral("lbl_s_beizhu"));
    remarkLabel->move(137, 245);
    s_beizhu = new QLineEdit(sGroupBox3);
    s_beizhu->setObjectName(QStringLiteral("s_beizhu"));
    s_beizhu->setGeometry(170, 242, 327, 21);
    SetLengthLimit(s_beizhu, 255);
    remarkLabel->setBuddy(s_beizhu);
    QWidget::setTabOrder(grid_.LastInTabOrder(), s_beizhu);

    auto* totalCaption = new QLabel(QStringLiteral("本日合计"), sGroupBox3);
    totalCaption->setObjectName(QStringLiteral("lbl_heji"));
    totalCaption->move(700, 192);
    sHeji = new QLabel(sGroupBox3);
    sHeji->setObjectName(QStringLiteral("sHeji"));
    sHeji->setFont(SongFont(21, true));
    // Red whatever the skin.
    sHeji->setStyleSheet(QStringLiteral("color: #ff0000;"));
    sHeji->move(697, 224);

    btnsave = MakeGlyphButton(sGroupBox1, QStringLiteral("btnsave"), Glyph::Save, QStringLiteral("保存"), 232);
    btnsearch = MakeGlyphButton(sGroupBox1, QStringLiteral("btnsearch"), Glyph::Search, QStringLiteral("查询"), 412);
    btnexit = MakeGlyphButton(sGroupBox1, QStringLiteral("btnexit"), Glyph::Exit, kExitCaption, 592);

    QWidget::setTabOrder(s_note, grid_.edits.front());
    QWidget::setTabOrder(s_beizhu, btnsave);
    QWidget::setTabOrder(btnsave, btnsearch);
    QWidget::setTabOrder(btnsearch, btnexit);

    Wire(sMonthCalendar1, &DayCalendar::Changed, this, &TFrmMain::sMonthCalendar1Change);
    Wire(btnsave, &QPushButton::clicked, this, &TFrmMain::btnsaveClick);
    Wire(btnsearch, &QPushButton::clicked, this, &TFrmMain::btnsearchClick);
    Wire(btnexit, &QPushButton::clicked, this, &TFrmMain::btnexitClick);
}

// ---- Day view ----

void TFrmMain::FormCreate() {
    // Qt paints every widget double-buffered already.
    SelectSkin(*sSkinManager1);
    ResetDayView();
}

void TFrmMain::ResetDayView() {
    sMonthCalendar1->SetDate(QDate::currentDate());
    ShowBlankDay();
}

void TFrmMain::ShowBlankDay() {
    for (QLineEdit* edit : grid_.edits)
        SetAmountText(edit, kBlankAmount);
    s_beizhu->clear();
    s_note->clear();
    ShowTotal(0);
}

void TFrmMain::ShowTotal(double total) {
    sHeji->setText(AmountText(total));
    sHeji->adjustSize();
}

void TFrmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Restoring from the task bar is no new showing.
    if (!event->spontaneous())
        Guarded([this] { FormShow(); });
}

void TFrmMain::FormShow() {
    s_note->setFocus();
    LoadDay();
    MarkRecordedDays();
}

void TFrmMain::sMonthCalendar1Change() {
    LoadDay();
    // Another day of the same month keeps the marks: the month is read once per month shown.
    const QDate day = sMonthCalendar1->Date();
    if (day.year() != markedMonth_.year() || day.month() != markedMonth_.month())
        MarkRecordedDays();
}

void TFrmMain::MarkRecordedDays() {
    const QDate day = sMonthCalendar1->Date();
    const auto [first, last] = DayCalendar::PageSpan(day);
    sMonthCalendar1->MarkDays(ReadRecordedDays(query_marks, first, last));
    markedMonth_ = QDate(day.year(), day.month(), 1);
}

void TFrmMain::LoadDay() {
    const std::optional<DayRecord> record = LoadDayRecord(query_today, sMonthCalendar1->Date());
    if (!record) {
        ShowBlankDay();
        return;
    }
    // A stored text that is no amount shows as it is, so that the check refuses to save over it until it is
    // corrected; shown as a number it would be saved as that number without a word.
    for (std::size_t i = 0; i < record->amounts.size(); ++i)
        SetAmountText(grid_.edits[i], record->unreadable[i] ? *record->unreadable[i] : Format1(record->amounts[i]));
    s_beizhu->setText(record->remark);
    s_note->setPlainText(record->diary);
    ShowTotal(record->total);
    if (const QString unreadable = UnreadableAmountsText(*record); !unreadable.isEmpty())
        ShowBox(unreadable, kPromptCaption, BoxIcon::Warning);
}

// ---- Amount entry ----

void TFrmMain::s1_fuzhuangKeyPress(QObject* /*sender*/, QChar& key) {
    const char16_t c = key.unicode();
    const bool passes = c == 8 || c == 13 || c == u'-' || c == u'.' || (c >= u'0' && c <= u'9');
    if (!passes)
        key = QChar(0);
}

bool TFrmMain::IsAmountEdit(const QObject* object) const {
    return std::find(grid_.edits.begin(), grid_.edits.end(), object) != grid_.edits.end();
}

bool TFrmMain::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && IsAmountEdit(watched)) {
        const auto* keyEvent = static_cast<QKeyEvent*>(event);
        const int key = keyEvent->key();
        // Focus keys and keys that type nothing (arrows, Home, Delete) are not characters.
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Delete)
            return false;
        QString text = keyEvent->text();
        // A control combination types a control character (Ctrl+V is code 22) even where the platform gives none.
        if ((keyEvent->modifiers() & Qt::ControlModifier) && key >= Qt::Key_A && key <= Qt::Key_Z)
            text = QString(QChar(char16_t(key - Qt::Key_A + 1)));
        if (text.isEmpty())
            return false;
        for (QChar ch : text) {
            QChar typed = ch;
            s1_fuzhuangKeyPress(watched, typed);
            if (typed.isNull())
                return true;
        }
        return false;
    }
    if (event->type() == QEvent::InputMethod && IsAmountEdit(watched)) {
        // Composed text from an input method is no typed amount character.
        return !static_cast<QInputMethodEvent*>(event)->commitString().isEmpty();
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- Saving ----

void TFrmMain::btnsaveClick() {
    DayEntry entry;
    entry.day = sMonthCalendar1->Date();
    for (std::size_t i = 0; i < entry.amounts.size(); ++i)
        entry.amounts[i] = grid_.edits[i]->text();
    entry.remark = s_beizhu->text();
    entry.diary = TrimText(s_note->toPlainText());
    const int invalid = FirstInvalidAmount(entry);
    if (invalid >= 0) {
        ShowPrompt(CheckMessage(Categories()[std::size_t(invalid)]));
        grid_.edits[std::size_t(invalid)]->setFocus();
        return;
    }
    // After a failed write the typed day stays on screen, so that nothing the user typed is lost.
    if (SaveDay(entry)) {
        LoadDay();
        MarkRecordedDays();
    }
}

bool TFrmMain::SaveDay(const DayEntry& entry) {
    const bool update = DayExists(query_today, entry.day);
    BindDaySave(query_edit, entry, update);
    bool saved = true;
    try {
        query_edit.ExecSQL();
    } catch (const VError&) {
        saved = false;
    }
    query_edit.Close();
    if (update) {
        if (saved)
            ShowPrompt(QStringLiteral("保存数据成功！"));
        else
            ShowBox(QStringLiteral("保存数据失败！"), kPromptCaption, BoxIcon::Error);
    } else {
        ShowPrompt(saved ? QStringLiteral("记录保存成功!") : QStringLiteral("保存失败！"));
    }
    return saved;
}
