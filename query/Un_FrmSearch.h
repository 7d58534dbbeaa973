#pragma once
// The query window: the saved days of a date range with their sums, the category charts, the chart picture and
// the export of the list to a spreadsheet.

#include "store/Query.h"

#include <QDialog>

class CategoryChart;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;
class SearchListModel;
class DateField;

// The range total of the last listing; the chart titles read it.
extern double RangeTotal;

class TFrmSearch : public QDialog {
public:
    explicit TFrmSearch(QWidget* parent = nullptr);

    void FormShow();
    void sSpeedButton1Click(); // 查询
    void SearchRecords(const QString& beginText, const QString& endText);
    void sPageControl1Change();
    void sSpeedButton2Click(); // 分析
    void Rb_bingClick();
    void Rb_zhuClick();
    void sSpeedButton3Click(); // 保存为图片
    void sSpeedButton4Click(); // 导出excel

    // The chart titles for the current date fields and RangeTotal.
    QString ChartTitle(int spacesBeforeTotal) const;

    QLabel* sLabel1 = nullptr;
    QLabel* sLabel2 = nullptr;
    DateField* datebegin = nullptr;
    DateField* dateend = nullptr;
    QPushButton* sSpeedButton1 = nullptr;
    QPushButton* sSpeedButton4 = nullptr;
    QTabWidget* sPageControl1 = nullptr;
    QWidget* sTabSheet1 = nullptr;
    QWidget* sTabSheet2 = nullptr;
    QTableView* sListView1 = nullptr;
    SearchListModel* listModel = nullptr;
    QRadioButton* Rb_bing = nullptr;
    QRadioButton* Rb_zhu = nullptr;
    QPushButton* sSpeedButton2 = nullptr;
    QPushButton* sSpeedButton3 = nullptr;
    CategoryChart* DBChart_bing = nullptr;
    CategoryChart* DBChart_zhu = nullptr;
    Query query_search;
    Query ADOQuery1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildListTab();
    void BuildChartTab();
    // Every column as wide as its widest text needs, never narrower than designed.
    void FitColumns();
    QRect ChartArea() const;
};
