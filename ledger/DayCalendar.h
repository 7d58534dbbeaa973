#pragma once
// The month calendar of the main window: one date, a title with the month's name and the year, and step buttons
// that move the date itself. Changed() fires once for every change of the date and never for the same date.

#include <QDate>
#include <QWidget>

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

    QCalendarWidget* Grid() const { return grid_; }

signals:
    void Changed();

private:
    void ShowDate();

    QDate date_;
    QCalendarWidget* grid_ = nullptr;
    QLabel* title_ = nullptr;
    QToolButton* yearBack_ = nullptr;
    QToolButton* monthBack_ = nullptr;
    QToolButton* monthForward_ = nullptr;
    QToolButton* yearForward_ = nullptr;
};
