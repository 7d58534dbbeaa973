/*
 * A date field made of a masked line edit and a drop button side by side, with a popup calendar
 * under it. The edit's text holds the date: Date parses it, SetDate writes it, and DropDown seeds
 * the calendar from it. A click or activation in the calendar writes the date back and hides the
 * popup.
 */
#include "query/DateField.h"

#include "skin/TsSkinManager.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The button keeps this width at the right edge and the edit takes the rest, as resizeEvent sets
// it.
constexpr int kButtonWidth = 16;
// Both parsing and writing use this format, so any text SetDate writes reads back through Date.
const QString kFormat = QStringLiteral("yyyy/MM/dd");

QIcon DropArrow() {
    QPixmap pixmap(9, 5);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    // A downward triangle that fills the 9 by 5 icon size set on the drop button.
    p.drawPolygon(QPolygonF({QPointF(0, 0), QPointF(9, 0), QPointF(4.5, 5)}));
    return QIcon(pixmap);
}

// The calendar's month buttons show the skin's arrows, else the style's. A skin's sheet sets no widget property, so
// the icons that our skins ask for are set here.
void ShowSkinArrows(QCalendarWidget* calendar) {
    struct Arrow {
        const char* button;
        const char* picture;
        QStyle::StandardPixmap standard;
    };
    for (const Arrow& arrow : {Arrow{"qt_calendar_prevmonth", "arrow_left.png", QStyle::SP_ArrowLeft},
                               Arrow{"qt_calendar_nextmonth", "arrow_right.png", QStyle::SP_ArrowRight}}) {
        // The month buttons are found by their object names; a calendar without one is skipped.
        auto* button = calendar->findChild<QToolButton*>(QLatin1String(arrow.button));
        if (!button)
            continue;
        // An empty path means the skin has no such picture, so the style's standard arrow is used.
        const QString picture = SkinEngine::AppliedPicture(QLatin1String(arrow.picture));
        button->setIcon(picture.isEmpty() ? calendar->style()->standardIcon(arrow.standard, nullptr, calendar)
                                          : QIcon(picture));
    }
}
} // namespace

DateField::DateField(QWidget* parent) : QWidget(parent) {
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("edit"));
    // Digits only, the separators fixed, a blank for each place not yet typed.
    edit_->setInputMask(QStringLiteral("9999/99/99; "));
    edit_->setTextMargins(0, 0, 0, 0);
    button_ = new QToolButton(this);
    button_->setObjectName(QStringLiteral("dropdown"));
    button_->setIcon(DropArrow());
    button_->setIconSize(QSize(9, 5));
    button_->setFocusPolicy(Qt::NoFocus);
    connect(button_, &QToolButton::clicked, this, [this] { DropDown(); });

    // As a popup window, it closes when the user clicks outside it.
    popup_ = new QWidget(this, Qt::Popup);
    auto* layout = new QVBoxLayout(popup_);
    layout->setContentsMargins(1, 1, 1, 1);
    calendar_ = new QCalendarWidget(popup_);
    calendar_->setObjectName(QStringLiteral("calendar"));
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    layout->addWidget(calendar_);
    connect(calendar_, &QCalendarWidget::clicked, this, [this](QDate date) {
        SetDate(date);
        popup_->hide();
    });
    // Activation, by Enter or a double click, also picks the date and closes the popup.
    connect(calendar_, &QCalendarWidget::activated, this, [this](QDate date) {
        SetDate(date);
        popup_->hide();
    });
}

void DateField::resizeEvent(QResizeEvent*) {
    edit_->setGeometry(0, 0, width() - kButtonWidth, height());
    button_->setGeometry(width() - kButtonWidth, 0, kButtonWidth, height());
}

QString DateField::Text() const {
    return edit_->displayText();
}

void DateField::SetText(const QString& text) {
    edit_->setText(text);
}

QDate DateField::Date() const {
    // A partly typed text still holds blanks, fails to parse and so reads as NullDate.
    const QDate date = QDate::fromString(edit_->displayText(), kFormat);
    return date.isValid() ? date : NullDate();
}

void DateField::SetDate(QDate date) {
    // An invalid date empties the field.
    edit_->setText(date.isValid() ? date.toString(kFormat) : QString());
}

void DateField::Clear() {
    edit_->clear();
}

void DateField::DropDown() {
    const QDate shown = QDate::fromString(edit_->displayText(), kFormat);
    // The calendar opens on the field's date, or on today when the field holds none.
    calendar_->setSelectedDate(shown.isValid() ? shown : QDate::currentDate());
    // The arrows are set on each drop-down, so a skin applied since the last one shows.
    ShowSkinArrows(calendar_);
    popup_->adjustSize();
    popup_->move(mapToGlobal(QPoint(0, height())));
    popup_->show();
    calendar_->setFocus();
}
