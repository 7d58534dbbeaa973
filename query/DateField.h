#pragma once
// A date entry field: a masked text "yyyy/mm/dd" (blanks where nothing is typed) with a button that drops down a
// calendar. It may be empty; an empty or impossible text reads as the null date 1899-12-30.

#include <QDate>
#include <QWidget>

class QCalendarWidget;
class QLineEdit;
class QToolButton;

class DateField : public QWidget {
public:
    explicit DateField(QWidget* parent = nullptr);

    // The date the field holds, or NullDate() when its text is empty or not a valid date.
    QDate Date() const;
    void SetDate(QDate date);
    void Clear();

    QString Text() const;              // the text as shown, blanks included
    void SetText(const QString& text); // typed text, through the mask

    QToolButton* DropButton() const { return button_; }

    // Day 0 of the date scale.
    static QDate NullDate() { return QDate(1899, 12, 30); }

    // Opens the calendar under the field; picking a day sets the field and closes it.
    void DropDown();
    QCalendarWidget* Calendar() const { return calendar_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLineEdit* edit_ = nullptr;
    QToolButton* button_ = nullptr;
    QWidget* popup_ = nullptr;
    QCalendarWidget* calendar_ = nullptr;
};
