/*
 * Builds the help window: a scroll area whose one content widget holds headings, two paragraphs,
 * four screenshots, an exit button and a skinned bottom panel, all at fixed positions. The
 * content's height is fixed while its width has only a minimum, so the page scrolls vertically and
 * widens with the window. One event filter, installed on the content and its children, turns each
 * wheel event into a single 8-pixel step. The same filter stretches the bottom panel to the
 * content's width on each resize. Each showing focuses the exit button and scrolls it just into
 * view, both straight away and again after the first layout pass.
 */
#include "help/Un_Frmhelp.h"

#include "help/HelpResources.h"
#include "help/TextPitch.h"
#include "kit/Buttons.h"
#include "kit/Fonts.h"
#include "kit/Glyphs.h"
#include "kit/Placement.h"
#include "kit/Texts.h"
#include "kit/Wiring.h"
#include "store/Un_function.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {
// 1687 + 66 is sPanel1's top plus its height, giving 1753 pixels in all.
constexpr int kContentHeight = 1687 + 66; // down to the bottom of sPanel1
// The exit button's left edge (704), plus its width (75), plus a 16-pixel margin gives 795.
constexpr int kContentMinWidth = 704 + 75 + 16;
// Used for both scroll bars and, through FormMouseWheel, for every wheel event.
constexpr int kLineStep = 8;

// Each text line is followed by a blank one, so at a pitch of 13 the printed lines come 26 pixels
// apart. This paragraph's three lines fill the 39 pixels laid out for sLabel2, and the next
// paragraph's seven fill the 91 laid out for sLabel4.
const QString kParagraph1 = QStringLiteral(
    "Pavoline家庭理财软件，专为个人及家庭设置的理财软件。系统秉承简单、实用、专业的原则，让您把每日理财\n"
    "\n"
    "作为一件轻松而又娱乐的工作。");
const QString kParagraph2 = QStringLiteral(
    "Pavoline家庭理财软件，流程简单明了，系统登录后即进入系统主界面，默认日期为当前日期，只需把当日的收\n"
    "\n"
    "费明细做个记录保存即可，系统也自带理财小日记把您的消费或者其他事件做个记录，代替记录本的功能；\n"
    "\n"
    "查询功能提供日期段的数据统计，同时能统计出各单项的汇总数，超级简单。同时图表显示功能能把数据\n"
    "\n"
    "统计的图标保存为图片格式，方便您的日后查询和分享。");

QLabel* PlaceLabel(QWidget* content, const char* name, const QString& text, QRect place) {
    auto* label = new QLabel(content);
    label->setObjectName(QString::fromLatin1(name));
    PlaceFixedPitchText(label, text, place);
    return label;
}

QLabel* PlaceHeading(QWidget* content, const char* name, const QString& text, QRect place) {
    QLabel* label = PlaceLabel(content, name, text, place);
    // The headings stay blue whatever the skin's text colour.
    label->setStyleSheet(QStringLiteral("color: #0000ff;"));
    return label;
}

// With stretch false, the picture keeps its own size at the top-left of its place. With stretch
// true it is scaled to fill the place, as Image2 to Image4 are.
QLabel* PlaceImage(QWidget* content, const char* name, const QString& picture, QRect place, bool stretch) {
    auto* image = new QLabel(content);
    image->setObjectName(QString::fromLatin1(name));
    image->setGeometry(place);
    image->setPixmap(QPixmap(picture));
    image->setScaledContents(stretch);
    image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return image;
}
} // namespace

TFrmhelp::TFrmhelp(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                          Qt::WindowCloseButtonHint) {
    InitHelpResources();
    setObjectName(QStringLiteral("Frmhelp"));
    setWindowTitle(QStringLiteral("帮助文档"));
    setFont(SongFont(13));
    // An outer size of 928 × 480 leaves a 920 × 449 client area after the frame allowance, and the
    // user may resize from there.
    AllowResizeFromOuterSize(this, 928, 480);
    move(202, 157);

    sScrollBox1 = new QScrollArea(this);
    sScrollBox1->setObjectName(QStringLiteral("sScrollBox1"));
    sScrollBox1->setProperty("skinSection", QStringLiteral("PANEL_LOW"));
    sScrollBox1->setWidgetResizable(true);
    sScrollBox1->setFocusPolicy(Qt::NoFocus);
    sScrollBox1->verticalScrollBar()->setSingleStep(kLineStep);
    sScrollBox1->horizontalScrollBar()->setSingleStep(kLineStep);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(sScrollBox1);

    // content_ is created without a parent; setWidget below reparents it into the scroll area.
    content_ = new QWidget;
    content_->setObjectName(QStringLiteral("sScrollBox1Content"));
    // Until it is reparented, content_ would not inherit the dialog's font, and the labels placed
    // on it measure their text with the font they get from it.
    content_->setFont(font());
    content_->setMinimumSize(kContentMinWidth, kContentHeight);
    // The minimum and maximum heights are equal, so the resizable scroll area can change only the
    // content's width.
    content_->setMaximumHeight(kContentHeight);

    sLabel1 = PlaceHeading(content_, "sLabel1", QStringLiteral("一.关于系统"), {16, 16, 72, 13});
    sLabel2 = PlaceLabel(content_, "sLabel2", kParagraph1, {56, 48, 611, 39});
    sLabel3 = PlaceHeading(content_, "sLabel3", QStringLiteral("二.系统功能"), {14, 112, 72, 13});
    sLabel4 = PlaceLabel(content_, "sLabel4", kParagraph2, {54, 144, 611, 91});
    sLabel5 = PlaceHeading(content_, "sLabel5", QStringLiteral("三.系统截图"), {16, 248, 72, 13});
    sLabel6 = PlaceLabel(content_, "sLabel6", QStringLiteral("保存每日消费金额数据"), {56, 280, 130, 13});
    Image1 = PlaceImage(content_, "Image1", HelpPicture::Login, {80, 312, 553, 270}, false);
    Image2 = PlaceImage(content_, "Image2", HelpPicture::Main, {80, 590, 553, 368}, true);
    Image3 = PlaceImage(content_, "Image3", HelpPicture::Chart, {80, 990, 553, 289}, true);
    Image4 = PlaceImage(content_, "Image4", HelpPicture::List, {80, 1301, 553, 276}, true);

    sBitBtn1 = MakeButton(content_, QStringLiteral("sBitBtn1"), kExitCaption, {704, 1662, 75, 25},
                          GlyphPixmap(Glyph::Exit, 16));

    sPanel1 = new QFrame(content_);
    sPanel1->setObjectName(QStringLiteral("sPanel1"));
    sPanel1->setProperty("skinSection", QStringLiteral("PANEL"));
    sPanel1->setFrameShape(QFrame::NoFrame);
    // The panel starts at the minimum width; the resize filter widens it as the content widens.
    sPanel1->setGeometry(0, 1687, kContentMinWidth, 66);

    sScrollBox1->setWidget(content_);
    // The bottom panel follows the width of the content; the wheel is ours wherever it turns in the window.
    content_->installEventFilter(this);
    // This covers only the widgets that exist at this point, including the scroll area's viewport
    // and scroll bars; a widget added later is not filtered.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);

    Wire(sBitBtn1, &QPushButton::clicked, this, &TFrmhelp::sBitBtn1Click);
}

void TFrmhelp::sBitBtn1Click() {
    close();
}

void TFrmhelp::FormMouseWheel(int wheelDelta) {
    // A negative delta (the wheel turned toward the user) moves down one step; any other delta
    // moves up one step.
    sScrollBox1->verticalScrollBar()->triggerAction(wheelDelta < 0 ? QAbstractSlider::SliderSingleStepAdd
                                                                   : QAbstractSlider::SliderSingleStepSub);
}

void TFrmhelp::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Every opening starts on the last screenshot with 退出 just in view.
    sBitBtn1->setFocus(Qt::OtherFocusReason);
    // This first placement uses the scroll range as it stands when the window is shown.
    ScrollExitIntoView();
    // The scroll bars settle only once the first layout pass is through; place the view again then.
    QTimer::singleShot(0, this, [this] { ScrollExitIntoView(); });
}

void TFrmhelp::ScrollExitIntoView() {
    // From the top, just far enough down that the whole button shows.
    sScrollBox1->verticalScrollBar()->setValue(0);
    sScrollBox1->ensureWidgetVisible(sBitBtn1, 0, 0);
}

bool TFrmhelp::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel) {
        // Each wheel event is one line step, whichever control is under the mouse.
        const auto* wheel = static_cast<QWheelEvent*>(event);
        Guarded([this, wheel] { FormMouseWheel(wheel->angleDelta().y()); });
        // The event is consumed, so neither the widget under the mouse nor the scroll area behind
        // it scrolls by the wheel's own amount.
        return true;
    }
    if (watched == content_ && event->type() == QEvent::Resize)
        sPanel1->setGeometry(0, 1687, content_->width(), 66);
    return QDialog::eventFilter(watched, event);
}
