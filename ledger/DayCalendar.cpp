#include "ledger/DayCalendar.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QTableView>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton* StepButton(const QString& text, const QString& name, const QString& tip, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(tip);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(22, 18);
    return button;
}

} // namespace

DayCalendar::DayCalendar(QWidget* parent) : QWidget(parent) {
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("navigationBar"));
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(2, 1, 2, 1);
    barLayout->setSpacing(0);
    yearBack_ = StepButton(QStringLiteral("«"), QStringLiteral("yearBack"), QStringLiteral("上一年"), bar);
    monthBack_ = StepButton(QStringLiteral("‹"), QStringLiteral("monthBack"), QStringLiteral("上一月"), bar);
    monthForward_ = StepButton(QStringLiteral("›"), QStringLiteral("monthForward"), QStringLiteral("下一月"), bar);
    yearForward_ = StepButton(QStringLiteral("»"), QStringLiteral("yearForward"), QStringLiteral("下一年"), bar);
    title_ = new QLabel(bar);
    title_->setObjectName(QStringLiteral("title"));
    title_->setAlignment(Qt::AlignCenter);
    QFont titleFont = font();
    titleFont.setBold(true);
    title_->setFont(titleFont);
    barLayout->addWidget(yearBack_);
    barLayout->addWidget(monthBack_);
    barLayout->addWidget(title_, 1);
    barLayout->addWidget(monthForward_);
    barLayout->addWidget(yearForward_);

    grid_ = new QCalendarWidget(this);
    grid_->setObjectName(QStringLiteral("grid"));
    grid_->setNavigationBarVisible(false);
    grid_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    grid_->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    grid_->setGridVisible(false);
    // Six weeks and the weekday row must fit the calendar's fixed height: let the rows be as low as the text.
    if (auto* view = grid_->findChild<QTableView*>()) {
        view->verticalHeader()->setMinimumSectionSize(fontMetrics().height() - 2);
        view->horizontalHeader()->setMinimumSectionSize(fontMetrics().height() - 2);
    }
    // Weekends look like every other day; the locale still decides the first day of the week.
    QTextCharFormat plain;
    plain.setForeground(palette().color(QPalette::Text));
    grid_->setWeekdayTextFormat(Qt::Saturday, plain);
    grid_->setWeekdayTextFormat(Qt::Sunday, plain);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(grid_, 1);

    date_ = grid_->selectedDate();
    ShowDate();

    connect(yearBack_, &QToolButton::clicked, this, [this] { StepYears(-1); });
    connect(monthBack_, &QToolButton::clicked, this, [this] { StepMonths(-1); });
    connect(monthForward_, &QToolButton::clicked, this, [this] { StepMonths(1); });
    connect(yearForward_, &QToolButton::clicked, this, [this] { StepYears(1); });
    // A click or a key in the grid; our own SetDate has already taken the date, so it does not come back here.
    connect(grid_, &QCalendarWidget::selectionChanged, this, [this] { SetDate(grid_->selectedDate()); });
}

void DayCalendar::SetDate(QDate date) {
    if (!date.isValid() || date == date_)
        return;
    date_ = date;
    ShowDate();
    emit Changed();
}

void DayCalendar::StepMonths(int months) {
    SetDate(date_.addMonths(months)); // QDate clamps the day to the new month's end
}

void DayCalendar::StepYears(int years) {
    SetDate(date_.addYears(years)); // 29 February becomes 28 February
}

QString DayCalendar::Title() const {
    return title_->text();
}

void DayCalendar::MarkDays(const QList<QDate>& days) {
    // The calendar's own day formats are the marks alone: clearing them all takes the old marks off.
    grid_->setDateTextFormat(QDate(), QTextCharFormat());
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    for (const QDate& day : days)
        grid_->setDateTextFormat(day, bold);
    marked_ = days;
}

std::pair<QDate, QDate> DayCalendar::PageSpan(QDate date) {
    // From the week before the first of the month to two weeks after its last day: whatever the first day of the
    // week, the page's six weeks lie inside.
    const QDate first(date.year(), date.month(), 1);
    return {first.addDays(-7), first.addMonths(1).addDays(13)};
}

void DayCalendar::ShowDate() {
    if (grid_->selectedDate() != date_)
        grid_->setSelectedDate(date_);
    grid_->setCurrentPage(date_.year(), date_.month());
    title_->setText(
        QStringLiteral("%1 %2").arg(locale().monthName(date_.month(), QLocale::LongFormat)).arg(date_.year()));
}
