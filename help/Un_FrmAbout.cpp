/*
 * Builds the fixed-size about box: a logo and a bold text label, centred over the window that
 * opened it. Clicks are recognised by hand. pressedOn_ records the target of a left-button press:
 * the dialog, through its own mouse handlers, or one of the two labels, through the event filter.
 * A release counts as a click only on that same target and inside its rectangle. A click on the
 * bare dialog closes it, one on the text opens WebAddress(), and one on the logo does nothing.
 */
#include "help/Un_FrmAbout.h"

#include "help/HelpResources.h"
#include "help/TextPitch.h"
#include "kit/Fonts.h"
#include "kit/Placement.h"
#include "platform/WebPage.h"
#include "store/Un_function.h"

#include <QLabel>
#include <QMouseEvent>

namespace {
// Under the reserved ".example" domain, with a telephone and QQ number that reach nobody.
constexpr auto kWebAddress = "http://www.pavoline.example";
constexpr auto kTelephone = "010-5550-0199";
constexpr auto kQQ = "00000000";

QString AboutText() {
    const QStringList lines = {
        QStringLiteral("软件名称 : Pavoline家庭理财软件-Tobrin V1.0"),
        QStringLiteral("开发单位 : Pavoline软件工作室"),
        QStringLiteral("官方网站 : ") + QLatin1String(kWebAddress) + QLatin1Char(' '),
        QStringLiteral("联系电话 : ") + QLatin1String(kTelephone) + QLatin1Char(' '),
        QStringLiteral("联系QQ    : ") + QLatin1String(kQQ),
    };
    // Blank lines between the five entries make nine lines. At the default pitch of 13,
    // PlaceFixedPitchText therefore makes the label at least 8 × 13 plus one line spacing high.
    return lines.join(QStringLiteral("\n\n"));
}

} // namespace

TFrmAbout::TFrmAbout(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    // The resources must be registered before the logo is loaded from its resource path below.
    InitHelpResources();
    setObjectName(QStringLiteral("FrmAbout"));
    setWindowTitle(QStringLiteral("关于"));
    setFont(SongFont(13));
    FixOuterSize(this, 408, 239);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    const QPixmap logo(HelpPicture::Logo);
    Image1->setPixmap(logo);
    // If the logo fails to load, a 32 × 32 slot is still kept at the same place.
    Image1->setGeometry(24, 24, logo.isNull() ? 32 : logo.width(), logo.isNull() ? 32 : logo.height());

    sLabel1 = new QLabel(this);
    sLabel1->setObjectName(QStringLiteral("sLabel1"));
    sLabel1->setFont(SongFont(13, true));
    PlaceFixedPitchText(sLabel1, AboutText(), {80, 32, 282, 117});
    sLabel1->setCursor(Qt::PointingHandCursor);

    // Labels pass clicks on to the window; these filters keep a click on the text or the logo to itself.
    Image1->installEventFilter(this);
    sLabel1->installEventFilter(this);
    // Opened without an owner from the main window, it still centres over that window.
    CenterOverOpener(this);
}

QString TFrmAbout::WebAddress() {
    return QString::fromLatin1(kWebAddress);
}

void TFrmAbout::FormClick() {
    close();
}

void TFrmAbout::sLabel1Click() {
    // The box stays open, and a browser that cannot be started is not reported.
    (void)OpenWebPage(WebAddress());
}

void TFrmAbout::mousePressEvent(QMouseEvent* event) {
    // A press with any other button clears the target, so a later left release does not complete a
    // click.
    pressedOn_ = event->button() == Qt::LeftButton ? this : nullptr;
    QDialog::mousePressEvent(event);
}

void TFrmAbout::mouseReleaseEvent(QMouseEvent* event) {
    // A release outside the dialog's own rectangle, or one after a press that began elsewhere, is
    // not a click.
    const bool click =
        pressedOn_ == this && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressedOn_ = nullptr;
    if (click)
        Guarded([this] { FormClick(); });
}

bool TFrmAbout::eventFilter(QObject* watched, QEvent* event) {
    if (watched != sLabel1 && watched != Image1)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // The second press of a double click arms the target again, so each release of a double click
    // counts as a click of its own.
    case QEvent::MouseButtonDblClick: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        pressedOn_ = mouse->button() == Qt::LeftButton ? watched : nullptr;
        // The press is consumed so it never reaches the dialog's mousePressEvent, which would
        // otherwise overwrite pressedOn_ with the dialog.
        return true;
    }
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const bool click = pressedOn_ == watched && mouse->button() == Qt::LeftButton &&
                           static_cast<QWidget*>(watched)->rect().contains(mouse->position().toPoint());
        pressedOn_ = nullptr;
        // Only the text acts on a click; a completed click on the logo is swallowed like any other
        // mouse event on it.
        if (click && watched == sLabel1)
            Guarded([this] { sLabel1Click(); });
        return true;
    }
    default:
        return QDialog::eventFilter(watched, event);
    }
}
