#include "query/Un_FrmSearch.h"

#include "kit/Buttons.h"
#include "kit/Fonts.h"
#include "kit/Placement.h"
#include "kit/Wiring.h"
#include "platform/Spreadsheet.h"
#include "query/CategoryChart.h"
#include "query/DateField.h"
#include "query/SearchListDelegate.h"
#include "query/SearchListModel.h"
#include "query/SearchListView.h"
#include "store/DayRecord.h"
#include "store/Numbers.h"
#include "store/Un_function.h"

#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

double RangeTotal = 0;

namespace {

// The list's header. Qt measures a section's label in bold, for sections drawn highlighted; this header highlights
// none, and measuring 36 Chinese labels in bold loaded megabytes of the bold Chinese face for nothing else.
class ListHeader : public QHeaderView {
public:
    explicit ListHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override {
        if (!model())
            return {};
        QStyleOptionHeader option;
        initStyleOption(&option);
        option.section = logicalIndex;
        option.text = model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
        option.fontMetrics = fontMetrics();
        return style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), this);
    }
};

constexpr int kStripHeight = 33;
constexpr int kChartMargin = 30;

} // namespace

TFrmSearch::TFrmSearch(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmSearch"));
    setWindowTitle(QStringLiteral("数据查询"));
    setFont(SansFont(11));
    FixOuterSize(this, 928, 506);

    sLabel1 = new QLabel(QStringLiteral("开始日期"), this);
    sLabel1->setObjectName(QStringLiteral("sLabel1"));
    sLabel1->move(24, 12);
    datebegin = new DateField(this);
    datebegin->setObjectName(QStringLiteral("datebegin"));
    datebegin->setGeometry(80, 8, 86, 21);
    sLabel2 = new QLabel(QStringLiteral("结束日期"), this);
    sLabel2->setObjectName(QStringLiteral("sLabel2"));
    sLabel2->move(181, 12);
    dateend = new DateField(this);
    dateend->setObjectName(QStringLiteral("dateend"));
    dateend->setGeometry(237, 8, 86, 21);
    sSpeedButton1 = MakeSpeedButton(this, QStringLiteral("sSpeedButton1"), QStringLiteral("查询"), {632, 8, 81, 22});
    sSpeedButton4 =
        MakeSpeedButton(this, QStringLiteral("sSpeedButton4"), QStringLiteral("导出excel"), {715, 8, 81, 22});

    sPageControl1 = new QTabWidget(this);
    sPageControl1->setObjectName(QStringLiteral("sPageControl1"));
    sPageControl1->setGeometry(0, kStripHeight, width(), height() - kStripHeight);
    BuildListTab();
    BuildChartTab();

    Wire(sSpeedButton1, &QPushButton::clicked, this, &TFrmSearch::sSpeedButton1Click);
    Wire(sSpeedButton4, &QPushButton::clicked, this, &TFrmSearch::sSpeedButton4Click);
    Wire(sSpeedButton2, &QPushButton::clicked, this, &TFrmSearch::sSpeedButton2Click);
    Wire(sSpeedButton3, &QPushButton::clicked, this, &TFrmSearch::sSpeedButton3Click);
    Wire(Rb_bing, &QRadioButton::clicked, this, &TFrmSearch::Rb_bingClick);
    Wire(Rb_zhu, &QRadioButton::clicked, this, &TFrmSearch::Rb_zhuClick);
    // Opened from the main window, without an owner: centred over whatever window opened it.
    CenterOverOpener(this);

    Wire(sPageControl1, &QTabWidget::currentChanged, this, &TFrmSearch::sPageControl1Change);
}

void TFrmSearch::BuildListTab() {
    sTabSheet1 = new QWidget();
    sTabSheet1->setObjectName(QStringLiteral("sTabSheet1"));
    sPageControl1->addTab(sTabSheet1, QStringLiteral("数字显示"));
    // Under a skin's style sheet the window's font stops at the tab control's page stack, and the pages, the list
    // and its header would draw in the application's 13 px font; they take the window's font explicitly.
    sTabSheet1->setFont(font());

    listModel = new SearchListModel(this);
    sListView1 = new SearchListView(sTabSheet1);
    sListView1->setObjectName(QStringLiteral("sListView1"));
    sListView1->setHorizontalHeader(new ListHeader(sListView1));
    sListView1->setModel(listModel);
    sListView1->setItemDelegate(new SearchListDelegate(sListView1));
    // Solid grid lines, which the list's view draws itself.
    sListView1->setShowGrid(true);
    sListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    sListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    sListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sListView1->setWordWrap(false);
    sListView1->setTextElideMode(Qt::ElideNone);
    sListView1->verticalHeader()->hide();
    // Fixed row heights and column widths: the view never measures 36,525 rows.
    sListView1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    sListView1->verticalHeader()->setDefaultSectionSize(QFontMetrics(font()).height() + 3);
    QHeaderView* header = sListView1->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setHighlightSections(false);
    sListView1->setFont(font());
    header->setFont(font());
    sListView1->verticalHeader()->setFont(font());
    for (int column = 0; column < SearchListModel::kColumnCount; ++column)
        header->resizeSection(column, SearchListModel::ColumnWidth(column));
    auto* fill = new QVBoxLayout(sTabSheet1);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(sListView1);
}

void TFrmSearch::BuildChartTab() {
    sTabSheet2 = new QWidget();
    sTabSheet2->setObjectName(QStringLiteral("sTabSheet2"));
    sPageControl1->addTab(sTabSheet2, QStringLiteral("图形显示"));
    sTabSheet2->setFont(font());

    Rb_bing = new QRadioButton(QStringLiteral("饼形图"), sTabSheet2);
    Rb_bing->setObjectName(QStringLiteral("Rb_bing"));
    Rb_bing->setGeometry(32, 8, 64, 20);
    Rb_bing->setChecked(true);
    Rb_zhu = new QRadioButton(QStringLiteral("柱形图"), sTabSheet2);
    Rb_zhu->setObjectName(QStringLiteral("Rb_zhu"));
    Rb_zhu->setGeometry(136, 8, 64, 20);
    sSpeedButton2 =
        MakeSpeedButton(sTabSheet2, QStringLiteral("sSpeedButton2"), QStringLiteral("分析"), {352, 8, 81, 22});
    sSpeedButton3 =
        MakeSpeedButton(sTabSheet2, QStringLiteral("sSpeedButton3"), QStringLiteral("保存为图片"), {472, 8, 89, 22});

    DBChart_bing = new CategoryChart(CategoryChart::Kind::Pie, sTabSheet2);
    DBChart_bing->setObjectName(QStringLiteral("DBChart_bing"));
    DBChart_zhu = new CategoryChart(CategoryChart::Kind::Bar, sTabSheet2);
    DBChart_zhu->setObjectName(QStringLiteral("DBChart_zhu"));
    DBChart_zhu->hide();
    // The bar chart lies above the pie: 柱形图 leaves the pie visible underneath it.
    DBChart_zhu->raise();
    DBChart_bing->setGeometry(ChartArea());
    DBChart_zhu->setGeometry(ChartArea());
}

QRect TFrmSearch::ChartArea() const {
    // The page area of the tab control, laid out even while the chart tab has never been shown.
    const QSize page = sTabSheet2->parentWidget() ? sTabSheet2->parentWidget()->size() : sTabSheet2->size();
    return QRect(kChartMargin, kStripHeight, page.width() - 2 * kChartMargin, page.height() - kStripHeight);
}

void TFrmSearch::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        Guarded([this] { FormShow(); });
    }
}

void TFrmSearch::FormShow() {
    const QDate today = QDate::currentDate();
    datebegin->SetDate(today.addDays(-30));
    dateend->SetDate(today);
    sPageControl1->setCurrentWidget(sTabSheet1);
    sPageControl1Change();
    sSpeedButton1Click();
    sSpeedButton2Click();
    RangeTotal = 0;
}

void TFrmSearch::sSpeedButton1Click() {
    SearchRecords(DateText(datebegin->Date()), DateText(dateend->Date()));
}

void TFrmSearch::SearchRecords(const QString& beginText, const QString& endText) {
    const QDate begin = DateParam(beginText);
    const QDate end = DateParam(endText);

    // Whatever ends the listing, the list is redrawn once with what it holds.
    listModel->BeginUpdate();
    struct EndUpdate {
        SearchListModel* model;
        Query& query;
        TFrmSearch* window;
        ~EndUpdate() {
            query.Close();
            model->EndUpdate();
            // Wide enough for what the list holds now, whatever ended the listing.
            window->FitColumns();
        }
    } endUpdate{listModel, query_search, this};
    listModel->Clear();
    ReadRangeDays(query_search, begin, end, [this](const RangeDay& day) { listModel->AddDay(day); });

    const int summary = listModel->AddRow({QStringLiteral("单项合计:")});
    const RangeSums sums = ReadRangeSums(query_search, begin, end);
    listModel->AppendText(summary, QStringLiteral("总:") + AmountText(sums.total));
    RangeTotal = sums.total;
    for (double sum : sums.amounts)
        listModel->AppendText(summary, AmountText(sum));
}

void TFrmSearch::FitColumns() {
    // A cell's text sits between the style's margins, and the grid line takes the column's last pixel.
    const int margins = 2 * (sListView1->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, sListView1) + 1) +
                        (sListView1->showGrid() ? 1 : 0);
    const QFontMetricsF metrics(sListView1->font());
    QHeaderView* header = sListView1->horizontalHeader();
    for (int column = 0; column < SearchListModel::kColumnCount; ++column) {
        const int needed = static_cast<int>(std::ceil(listModel->WidestText(column, metrics))) + margins;
        header->resizeSection(column, std::max(SearchListModel::ColumnWidth(column), needed));
    }
}

void TFrmSearch::sPageControl1Change() {
    const bool onList = sPageControl1->currentWidget() == sTabSheet1;
    sSpeedButton1->setVisible(onList);
    sSpeedButton4->setVisible(onList);
}

QString TFrmSearch::ChartTitle(int spacesBeforeTotal) const {
    return QStringLiteral("消费明细项分析图  ") + datebegin->Date().toString(QStringLiteral("yyyyMMdd")) +
           QStringLiteral(" / ") + dateend->Date().toString(QStringLiteral("yyyyMMdd")) +
           QString(spacesBeforeTotal, u' ') + QStringLiteral("消费总金额") + AmountText(RangeTotal);
}

void TFrmSearch::sSpeedButton2Click() {
    DBChart_bing->setVisible(Rb_bing->isChecked());
    DBChart_zhu->setVisible(Rb_zhu->isChecked());
    DBChart_bing->SetTitle(ChartTitle(2));
    DBChart_zhu->SetTitle(ChartTitle(3));

    const CategoryAmounts sums = ReadCategorySums(ADOQuery1, datebegin->Date(), dateend->Date());
    // Closed at once rather than left open until the next 分析: an open read would hold the ledger's read lock.
    ADOQuery1.Close();

    DBChart_bing->setGeometry(ChartArea());
    DBChart_bing->LoadPoints({sums.begin(), sums.end()});
    DBChart_zhu->setGeometry(ChartArea());
    DBChart_zhu->LoadPoints({sums.begin(), sums.end()});
}

void TFrmSearch::Rb_bingClick() {
    DBChart_bing->setVisible(Rb_bing->isChecked());
    DBChart_zhu->setVisible(!Rb_bing->isChecked());
}

void TFrmSearch::Rb_zhuClick() {
    DBChart_zhu->setVisible(Rb_zhu->isChecked());
    // The pie follows 柱形图, not 饼形图: asking 饼形图 here left both charts shown, one over the other.
    DBChart_bing->setVisible(!Rb_zhu->isChecked());
}

void TFrmSearch::sSpeedButton3Click() {
    const QString name = AskSaveFileName({{}, {QStringLiteral(".bmp"), QStringLiteral(".jpg")}, QStringLiteral("bmp")});
    if (name.isEmpty())
        return;
    // The pie as it draws itself, at its own size, whichever chart is showing.
    const QImage picture = DBChart_bing->grab().toImage();
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw VError(QStringLiteral("Cannot create file \"%1\". %2").arg(name, file.errorString()));
    if (!picture.save(&file, "BMP"))
        throw VError(QStringLiteral("Cannot write file \"%1\". %2").arg(name, file.errorString()));
}

void TFrmSearch::sSpeedButton4Click() {
    std::shared_ptr<SpreadsheetApplication> application;
    std::shared_ptr<SheetObject> sheetObject;
    try {
        application = Spreadsheets().CreateApplication();
        sheetObject = Spreadsheets().CreateSheetObject();
    } catch (...) {
        ShowBox(kCannotOpenWorkbook, kPromptCaption, BoxIcon::Error);
        return;
    }
    std::shared_ptr<WorkbookCollection> books = application->WorkBooks();
    std::shared_ptr<Workbook> book = books->Add();
    sheetObject.reset();
    application->SetVisible(true);

    const QStringList headers = SearchListModel::Headers();
    for (int column = 1; column <= SearchListModel::kColumnCount; ++column)
        book->WorkSheets(1)->Cells(1, column)->SetValue(headers[column - 1]);

    try {
        for (int i = 0; i < listModel->RowCount(); ++i) {
            const QStringList texts = listModel->RowTexts(i);
            for (int column = 1; column <= SearchListModel::kColumnCount; ++column)
                book->WorkSheets(1)->Cells(i + 2, column)->SetValue(texts.value(column - 1));
        }
    } catch (...) {
        // A failure among the data rows ends them quietly; what was written stays in the sheet.
    }
    application.reset();
}
