#pragma once
// The month calendar of the main window: one date, a title with the month's name and the year, and step buttons
// that move the date itself. Changed() fires once for every change of the date and never for the same date.

#include <QDate>
#include <QList>
#include <QWidget>

#include <utility>

class QCalendarWidget;
class QLabel;
class QToolButton;

class DayCalendar : public QWidget {
    Q_OBJECT
public:
    explicit DayCalendar(QWidget* parent = nullptr);

    QDate Date() const { return date_; }
    void SetDate(QDate date);

    // The step buttons' actions: a month keeps the day or takes the new month's last day; a year turns
    // 29 February into 28 February.
    void StepMonths(int months);
    void StepYears(int years);

    // The title text, e.g. "十二月 2026".
    QString Title() const;

    // Shows these days in bold (the days that hold a saved record) and every other day plain.
    void MarkDays(const QList<QDate>& days);
    const QList<QDate>& MarkedDays() const { return marked_; }
    // From the first to the last day the month page of `date` can show, the neighbouring months' days included.
    static std::pair<QDate, QDate> PageSpan(QDate date);

    QCalendarWidget* Grid() const { return grid_; }

signals:
    void Changed();

private:
    void ShowDate();

    QDate date_;
    QList<QDate> marked_;
    QCalendarWidget* grid_ = nullptr;
    QLabel* title_ = nullptr;
    QToolButton* yearBack_ = nullptr;
    QToolButton* monthBack_ = nullptr;
    QToolButton* monthForward_ = nullptr;
    QToolButton* yearForward_ = nullptr;
};
