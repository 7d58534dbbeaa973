#include "query/Un_FrmSearch.h"

#include "app/Look.h"
#include "platform/Spreadsheet.h"
#include "query/CategoryChart.h"
#include "query/DateField.h"
#include "query/SearchListModel.h"
#include "store/Catalogue.h"
#include "store/Numbers.h"
#include "store/Statements.h"
#include "store/Un_function.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <unordered_map>

double RangeTotal = 0;

namespace {

constexpr int kStripHeight = 33;
constexpr int kChartMargin = 30;

QString AmountText(double value) {
    return kYen + Format1(value);
}

QPushButton* MakeButton(const QString& name, const QString& caption, QRect geometry, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

TFrmSearch::TFrmSearch(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmSearch"));
    setWindowTitle(QStringLiteral("数据查询"));
    setFont(SansFont(11));
    FixOuterSize(this, 928, 506);

    sLabel1 = new QLabel(QStringLiteral("开始日期"), this);
    sLabel1->setObjectName(QStringLiteral("sLabel1"));
    sLabel1->move(24, 12);
    datebegin = new TDateField(this);
    datebegin->setObjectName(QStringLiteral("datebegin"));
    datebegin->setGeometry(80, 8, 86, 21);
    sLabel2 = new QLabel(QStringLiteral("结束日期"), this);
    sLabel2->setObjectName(QStringLiteral("sLabel2"));
    sLabel2->move(181, 12);
    dateend = new TDateField(this);
    dateend->setObjectName(QStringLiteral("dateend"));
    dateend->setGeometry(237, 8, 86, 21);
    sSpeedButton1 = MakeButton(QStringLiteral("sSpeedButton1"), QStringLiteral("查询"), {632, 8, 81, 22}, this);
    sSpeedButton4 = MakeButton(QStringLiteral("sSpeedButton4"), QStringLiteral("导出excel"), {715, 8, 81, 22}, this);

    sPageControl1 = new QTabWidget(this);
    sPageControl1->setObjectName(QStringLiteral("sPageControl1"));
    sPageControl1->setGeometry(0, kStripHeight, width(), height() - kStripHeight);
    BuildListTab();
    BuildChartTab();

    connect(sSpeedButton1, &QPushButton::clicked, this, [this] { Guarded([this] { sSpeedButton1Click(); }); });
    connect(sSpeedButton4, &QPushButton::clicked, this, [this] { Guarded([this] { sSpeedButton4Click(); }); });
    connect(sSpeedButton2, &QPushButton::clicked, this, [this] { Guarded([this] { sSpeedButton2Click(); }); });
    connect(sSpeedButton3, &QPushButton::clicked, this, [this] { Guarded([this] { sSpeedButton3Click(); }); });
    connect(Rb_bing, &QRadioButton::clicked, this, [this] { Guarded([this] { Rb_bingClick(); }); });
    connect(Rb_zhu, &QRadioButton::clicked, this, [this] { Guarded([this] { Rb_zhuClick(); }); });
    // Opened from the main window, without an owner: centred over whatever window opened it.
    if (QWidget* opener = QApplication::activeWindow())
        CenterOver(this, opener);
    else
        CenterOnScreen(this);

    connect(sPageControl1, &QTabWidget::currentChanged, this, [this] { Guarded([this] { sPageControl1Change(); }); });
}

void TFrmSearch::BuildListTab() {
    sTabSheet1 = new QWidget();
    sTabSheet1->setObjectName(QStringLiteral("sTabSheet1"));
    sPageControl1->addTab(sTabSheet1, QStringLiteral("数字显示"));

    listModel = new SearchListModel(this);
    sListView1 = new QTableView(sTabSheet1);
    sListView1->setObjectName(QStringLiteral("sListView1"));
    sListView1->setModel(listModel);
    sListView1->setShowGrid(true);
    sListView1->setGridStyle(Qt::SolidLine);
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

    Rb_bing = new QRadioButton(QStringLiteral("饼形图"), sTabSheet2);
    Rb_bing->setObjectName(QStringLiteral("Rb_bing"));
    Rb_bing->setGeometry(32, 8, 64, 20);
    Rb_bing->setChecked(true);
    Rb_zhu = new QRadioButton(QStringLiteral("柱形图"), sTabSheet2);
    Rb_zhu->setObjectName(QStringLiteral("Rb_zhu"));
    Rb_zhu->setGeometry(136, 8, 64, 20);
    sSpeedButton2 = MakeButton(QStringLiteral("sSpeedButton2"), QStringLiteral("分析"), {352, 8, 81, 22}, sTabSheet2);
    sSpeedButton3 =
        MakeButton(QStringLiteral("sSpeedButton3"), QStringLiteral("保存为图片"), {472, 8, 89, 22}, sTabSheet2);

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
    const auto& categories = Categories();
    query_search.SetSql(Sql::RangeRows);
    query_search.BindDate(QStringLiteral("p1"), DateParam(beginText));
    query_search.BindDate(QStringLiteral("p2"), DateParam(endText));
    query_search.Open();

    // Whatever ends the listing, the list is redrawn once with what it holds.
    listModel->BeginUpdate();
    struct EndUpdate {
        SearchListModel* model;
        Query& query;
        ~EndUpdate() {
            query.Close();
            model->EndUpdate();
        }
    } endUpdate{listModel, query_search};
    listModel->Clear();

    const QLocale locale;
    QStringList columns;
    for (const ExpenseCategory& c : categories)
        columns << c.Column();
    // Amounts repeat a great deal (most are 0); each distinct one is formatted once per listing.
    std::unordered_map<double, QString> amountTexts;
    auto amountText = [&amountTexts](double value) -> const QString& {
        auto found = amountTexts.find(value);
        if (found == amountTexts.end())
            found = amountTexts.emplace(value, AmountText(value)).first;
        return found->second;
    };
    while (!query_search.Eof()) {
        QStringList texts;
        texts.reserve(SearchListModel::kColumnCount);
        const QDate day = DateParam(query_search.FieldString(QStringLiteral("Redate")));
        texts << locale.toString(day, QLocale::ShortFormat);
        texts << amountText(query_search.FieldDouble(QStringLiteral("R_heji")));
        for (const QString& column : columns)
            texts << amountText(query_search.FieldDouble(column));
        listModel->AddRow(std::move(texts));
        query_search.Next();
    }

    const int summary = listModel->AddRow({QStringLiteral("单项合计:")});
    query_search.SetSql(Sql::RangeTotal);
    query_search.BindDate(QStringLiteral("p1"), DateParam(beginText));
    query_search.BindDate(QStringLiteral("p2"), DateParam(endText));
    query_search.Open();
    const double total = query_search.FieldDouble(QStringLiteral("R_heji"));
    listModel->AppendText(summary, QStringLiteral("总:") + AmountText(total));
    RangeTotal = total;

    for (const ExpenseCategory& c : categories) {
        query_search.SetSql(Sql::RangeColumnSum(c.Column()));
        query_search.BindDate(QStringLiteral("p1"), DateParam(beginText));
        query_search.BindDate(QStringLiteral("p2"), DateParam(endText));
        query_search.Open();
        listModel->AppendText(summary, AmountText(query_search.FieldDouble(c.Column())));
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
           QString(spacesBeforeTotal, u' ') + QStringLiteral("消费总金额") + kYen + Format1(RangeTotal);
}

void TFrmSearch::sSpeedButton2Click() {
    DBChart_bing->setVisible(Rb_bing->isChecked());
    DBChart_zhu->setVisible(Rb_zhu->isChecked());
    DBChart_bing->SetTitle(ChartTitle(2));
    DBChart_zhu->SetTitle(ChartTitle(3));

    ADOQuery1.SetSql(Sql::CategorySums());
    ADOQuery1.BindDate(QStringLiteral("p1"), DateParam(DateText(datebegin->Date())));
    ADOQuery1.BindDate(QStringLiteral("p2"), DateParam(DateText(dateend->Date())));
    ADOQuery1.Open();
    std::vector<double> sums;
    for (const ExpenseCategory& c : Categories())
        sums.push_back(ADOQuery1.FieldDouble(c.Column()));
    // Closed at once rather than left open until the next 分析: an open read would hold the ledger's read lock.
    ADOQuery1.Close();

    DBChart_bing->setGeometry(ChartArea());
    DBChart_bing->LoadPoints(sums);
    DBChart_zhu->setGeometry(ChartArea());
    DBChart_zhu->LoadPoints(sums);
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
    const QString name = AskSaveFileName({QStringLiteral(".bmp"), QStringLiteral(".jpg")}, QStringLiteral("bmp"));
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
        ShowBox(QStringLiteral("无法打开Xls文件，请确认已经安装EXCEL."), QStringLiteral("系统提示"), BoxIcon::Error);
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
            const QStringList& texts = listModel->RowTexts(i);
            for (int column = 1; column <= SearchListModel::kColumnCount; ++column)
                book->WorkSheets(1)->Cells(i + 2, column)->SetValue(texts.value(column - 1));
        }
    } catch (...) {
        // A failure among the data rows ends them quietly; what was written stays in the sheet.
    }
    application.reset();
}
