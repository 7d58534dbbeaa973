// The help window (opening position, wheel, layout when maximised, pictures) and the about box (click rules).
#include "help/HelpResources.h"
#include "help/Un_FrmAbout.h"
#include "help/Un_Frmhelp.h"
#include "ledger/Un_FrmMain.h"
#include "platform/WebPage.h"
#include "store/Un_function.h"
#include "support/Fixture.h"

#include <QApplication>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

namespace {
// Builds a purely vertical wheel event at the centre of `target`, with `delta` as the angle delta
// and no pixel delta. It is delivered with sendEvent, so the event is handled before this returns
// and the caller can read the scroll bar straight away.
void Wheel(QWidget* target, int delta) {
    const QPointF pos(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent event(pos, target->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

// The help window's vertical scroll bar; every scrolling check compares its value.
QScrollBar* Bar(TFrmhelp& help) {
    return help.sScrollBox1->verticalScrollBar();
}
} // namespace

// Each test builds its own help or about window. The boxes the code shows are read back through
// Boxes() and its History.
class TestHelp : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls init before every test function, so each History count covers only the current
    // test.
    void init() { Boxes().Clear(); }
    void helpOpensWithExitInView();
    void wheelMovesOneLine_data();
    void wheelMovesOneLine();
    void maximisingStretchesOnlyTheBottomPanel();
    void helpPictures_data();
    void helpPictures();
    void exitAndCloseBoxClose();
    void aboutClicks_data();
    void aboutClicks();
    void aboutLogoIsProgressiveJpeg();
    void aboutCentresOverItsWindow_data();
    void aboutCentresOverItsWindow();

private:
    // Lives as long as the test object, so it spans every test function.
    ScriptedBoxes boxes_;
};

// The help window is run with exec, which does not return until the window closes. The callback
// therefore records what the window shows and then clicks exit, and the checks happen after exec
// returns.
void TestHelp::helpOpensWithExitInView() {
    // What the window shows when it opens, read while it runs modally and compared once it is closed.
    QWidget* focus = nullptr;
    int value = -1;
    int maximum = -1;
    int viewport = -1;
    QRect button;
    QRect view;
    TFrmhelp help;
    WhenModal([&](QWidget*) {
        focus = help.focusWidget();
        value = Bar(help)->value();
        maximum = Bar(help)->maximum();
        viewport = help.sScrollBox1->viewport()->height();
        // The button is mapped into viewport coordinates so it can be tested against the
        // viewport's own rectangle below.
        button = QRect(help.sBitBtn1->mapTo(help.sScrollBox1->viewport(), QPoint(0, 0)), help.sBitBtn1->size());
        view = help.sScrollBox1->viewport()->rect();
        // Without this click exec would never return.
        help.sBitBtn1->click();
    });
    help.exec();
    QCOMPARE(help.windowTitle(), QStringLiteral("帮助文档"));
    QCOMPARE(focus, help.sBitBtn1);
    // Scrolled just far enough that the bottom of 退出 touches the bottom of the view.
    QCOMPARE(value, 1662 + 25 - viewport);
    // The scroll stops short of the maximum, so content continues below the exit button. With a
    // 400-pixel viewport, for example, the value must be 1662 + 25 - 400 = 1287.
    QVERIFY(value < maximum);
    QVERIFY(view.contains(button));

    // A second opening starts from the same place, not where the first one was left.
    TFrmhelp again;
    again.show();
    QVERIFY(QTest::qWaitForWindowExposed(&again));
    // A second window is polled with QTRY because its scroll position is only checked once it is
    // exposed. 1687 is the same 1662 + 25 bound as above.
    QTRY_COMPARE(Bar(again)->value(), 1687 - again.sScrollBox1->viewport()->height());
}

// `delta` is the wheel's angle delta and `move` is the expected change of the bar value. Every row
// that moves at all moves exactly one single step of 8, whatever the delta's size: 15, 120 or 720.
// A zero delta scrolls up.
void TestHelp::wheelMovesOneLine_data() {
    QTest::addColumn<QString>("start"); // top, middle, bottom
    QTest::addColumn<QString>("over");  // the control the wheel turns over
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("move");
    QTest::newRow("towards the user") << "middle"
                                      << "viewport" << -120 << 8;
    QTest::newRow("away from the user") << "middle"
                                        << "viewport" << 120 << -8;
    QTest::newRow("zero delta counts as up") << "middle"
                                             << "viewport" << 0 << -8;
    QTest::newRow("one notch of a fine wheel") << "middle"
                                               << "viewport" << -15 << 8;
    QTest::newRow("a big flick is still one line") << "middle"
                                                   << "viewport" << -720 << 8;
    QTest::newRow("over the exit button") << "middle"
                                          << "sBitBtn1" << -120 << 8;
    QTest::newRow("over a picture") << "middle"
                                    << "Image2" << 120 << -8;
    QTest::newRow("over the scroll bar") << "middle"
                                         << "scrollbar" << -120 << 8;
    // At either end the step is clamped, so the bar does not move.
    QTest::newRow("down at the bottom") << "bottom"
                                        << "viewport" << -120 << 0;
    QTest::newRow("up at the top") << "top"
                                   << "viewport" << 120 << 0;
    QTest::newRow("down from the top") << "top"
                                       << "viewport" << -120 << 8;
}

void TestHelp::wheelMovesOneLine() {
    QFETCH(QString, start);
    QFETCH(QString, over);
    QFETCH(int, delta);
    QFETCH(int, move);
    TFrmhelp help;
    help.show();
    QVERIFY(QTest::qWaitForWindowExposed(&help));
    QScrollBar* bar = Bar(help);
    QCOMPARE(bar->singleStep(), 8);
    // "middle" starts at value 800.
    bar->setValue(start == "top" ? 0 : start == "bottom" ? bar->maximum() : 800);
    const int before = bar->value();
    // The wheel is sent to the viewport, to the bar itself or to a named child such as the exit
    // button or a picture label. findChild returns null for an unknown name, which the QVERIFY
    // catches.
    QWidget* target = over == "viewport"    ? help.sScrollBox1->viewport()
                      : over == "scrollbar" ? static_cast<QWidget*>(bar)
                                            : help.findChild<QWidget*>(over);
    QVERIFY(target);
    Wheel(target, delta);
    QCOMPARE(bar->value() - before, move);
}

// Only the width is changed, to 1400. The bottom panel must stretch to the content widget's width
// at y 1687 with height 66, while the exit button and a picture keep their geometry.
void TestHelp::maximisingStretchesOnlyTheBottomPanel() {
    TFrmhelp help;
    help.show();
    QVERIFY(QTest::qWaitForWindowExposed(&help));
    QVERIFY(help.windowFlags() & Qt::WindowMaximizeButtonHint);
    const QRect button = help.sBitBtn1->geometry();
    const QRect picture = help.Image3->geometry();
    help.resize(1400, help.height());
    // QTRY is used because the layout settles only after the resize has been processed.
    QTRY_COMPARE(help.sPanel1->width(), help.sScrollBox1->widget()->width());
    QVERIFY(help.sPanel1->width() > 1300);
    QCOMPARE(help.sPanel1->geometry().topLeft(), QPoint(0, 1687));
    QCOMPARE(help.sPanel1->height(), 66);
    QCOMPARE(help.sBitBtn1->geometry(), button);
    QCOMPARE(help.Image3->geometry(), picture);
}

// Each picture label has its pixmap size and whether it scales its contents. A picture that is not
// stretched must sit in its label's top-left corner.
void TestHelp::helpPictures_data() {
    QTest::addColumn<QString>("image");
    QTest::addColumn<QSize>("pictureSize");
    QTest::addColumn<bool>("stretched");
    QTest::newRow("login") << "Image1" << QSize(493, 268) << false;
    QTest::newRow("main") << "Image2" << QSize(923, 587) << true;
    QTest::newRow("chart") << "Image3" << QSize(929, 505) << true;
    QTest::newRow("list") << "Image4" << QSize(927, 503) << true;
}

void TestHelp::helpPictures() {
    QFETCH(QString, image);
    QFETCH(QSize, pictureSize);
    QFETCH(bool, stretched);
    TFrmhelp help;
    auto* label = help.findChild<QLabel*>(image);
    QVERIFY(label);
    const QPixmap picture = label->pixmap();
    QCOMPARE(picture.size(), pictureSize);
    // A depth of at least 24 means the pictures keep full colour rather than a palette.
    QCOMPARE(picture.depth() >= 24, true);
    QCOMPARE(label->hasScaledContents(), stretched);
    if (!stretched)
        QCOMPARE(label->alignment(), Qt::AlignLeft | Qt::AlignTop);
}

// Both ways out are tried: the exit button and close(). A new WhenModal callback is installed
// before each exec.
void TestHelp::exitAndCloseBoxClose() {
    for (bool useButton : {true, false}) {
        WhenModal([useButton](QWidget* modal) {
            auto* help = dynamic_cast<TFrmhelp*>(modal);
            // A failing QVERIFY inside the lambda records the failure and leaves only the lambda.
            QVERIFY(help);
            if (useButton)
                help->sBitBtn1->click();
            else
                help->close();
        });
        TFrmhelp help;
        help.exec();
        QVERIFY(!help.isVisible());
    }
}

// `closes` says whether the click hides the box. `pagesOpened` says how many times the web page
// opener is called.
void TestHelp::aboutClicks_data() {
    QTest::addColumn<QString>("where");
    QTest::addColumn<QPoint>("point"); // in the coordinates of `where`
    QTest::addColumn<bool>("closes");
    QTest::addColumn<int>("pagesOpened");
    // Anywhere on sLabel1 opens the page once, including the blank line and the area right of the
    // text. The logo does nothing, and empty parts of the box close it.
    QTest::newRow("first line") << "sLabel1" << QPoint(10, 5) << false << 1;
    QTest::newRow("empty line between") << "sLabel1" << QPoint(100, 19) << false << 1;
    QTest::newRow("right of the text") << "sLabel1" << QPoint(275, 60) << false << 1;
    QTest::newRow("logo") << "Image1" << QPoint(16, 16) << false << 0;
    QTest::newRow("empty top left") << "FrmAbout" << QPoint(5, 5) << true << 0;
    QTest::newRow("empty bottom") << "FrmAbout" << QPoint(200, 190) << true << 0;
    QTest::newRow("under the logo") << "FrmAbout" << QPoint(30, 100) << true << 0;
}

void TestHelp::aboutClicks() {
    QFETCH(QString, where);
    QFETCH(QPoint, point);
    QFETCH(bool, closes);
    QFETCH(int, pagesOpened);
    QList<QUrl> opened;
    // The browser cannot be started: the box ignores that.
    auto opener = TheWebPageOpener().Replace([&opened](const QUrl& url) {
        opened.append(url);
        return false;
    });
    TFrmAbout about;
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    // The name "FrmAbout" selects the dialog itself; any other name is looked up among its
    // children.
    QWidget* target = where == about.objectName() ? static_cast<QWidget*>(&about) : about.findChild<QWidget*>(where);
    QVERIFY(target);
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, point);
    QCOMPARE(about.isVisible(), !closes);
    QCOMPARE(opened.size(), pagesOpened);
    if (pagesOpened)
        QCOMPARE(opened.first(), QUrl(TFrmAbout::WebAddress()));
    QVERIFY(QUrl(TFrmAbout::WebAddress()).host().endsWith(QStringLiteral(".example")));
    // Neither a click nor a failed page open may show a message box.
    QCOMPARE(Boxes().History().size(), 0);
}

// The resources must be initialised before the logo path can be opened.
void TestHelp::aboutLogoIsProgressiveJpeg() {
    InitHelpResources();
    QFile logo(HelpPicture::Logo);
    QVERIFY(logo.open(QIODevice::ReadOnly));
    const QByteArray bytes = logo.readAll();
    // These are standard JPEG markers: FF D8 starts the file, FF C2 is a progressive frame header,
    // and FF C0 would be a baseline one.
    QVERIFY(bytes.startsWith("\xFF\xD8"));
    QVERIFY2(bytes.contains("\xFF\xC2"), "no progressive frame header");
    QVERIFY(!bytes.contains("\xFF\xC0"));
    TFrmAbout about;
    QCOMPARE(about.Image1->pixmap().size(), QSize(32, 32));
    // The logo is shown unscaled at 32 by 32, placed at (24, 24).
    QCOMPARE(about.Image1->geometry(), QRect(24, 24, 32, 32));
}

void TestHelp::aboutCentresOverItsWindow_data() {
    QTest::addColumn<bool>("ownerless");
    QTest::newRow("given a parent") << false;
    QTest::newRow("ownerless, as the menu opens it") << true;
}

// The main window is placed at (60, 40). The about box's centre may differ from the main frame's
// centre by up to 8 pixels across and 20 down.
void TestHelp::aboutCentresOverItsWindow() {
    QFETCH(bool, ownerless);
    LedgerFixture fx;
    FrmMain = new TFrmMain();
    FrmMain->move(60, 40);
    FrmMain->show();
    QVERIFY(QTest::qWaitForWindowExposed(FrmMain));
    {
        TFrmAbout about(ownerless ? nullptr : FrmMain);
        const QPoint mainCentre = FrmMain->frameGeometry().center();
        QVERIFY(qAbs(about.geometry().center().x() - mainCentre.x()) <= 8);
        QVERIFY(qAbs(about.geometry().center().y() - mainCentre.y()) <= 20);
    }
    delete FrmMain;
    // FrmMain is a global, so it is reset to null after deletion.
    FrmMain = nullptr;
}

VANTORA_TEST_MAIN(TestHelp)
#include "tst_help.moc"
