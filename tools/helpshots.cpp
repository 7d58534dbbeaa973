// Renders the help window's screenshots from our own windows, and draws the about box's logo.
//   helpshots <output folder> <packed skin used for the pictures>
// Writes login.png (493x268), main.png (923x587), chart.png (929x505), list.png (927x503) and logo.jpg (32x32,
// progressive JPEG) into the output folder.
#include "accounts/Un_FrmLogin.h"
#include "kit/Application.h"
#include "ledger/Un_FrmMain.h"
#include "query/Un_FrmSearch.h"
#include "store/Catalogue.h"
#include "store/Query.h"
#include "store/UDM.h"
#include "store/Un_function.h"
#include "support/Session.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

namespace {
// Pumps the event loop ten times with 20 ms pauses, about 200 ms in all, so pending show, layout
// and paint events are handled before a window is grabbed.
void Settle() {
    for (int i = 0; i < 10; ++i) {
        QApplication::processEvents();
        QThread::msleep(20);
    }
}

// A window picture at the given outer size: a caption bar over the window's client area.
QImage Framed(QWidget* window, QSize outer) {
    // The whole image is filled with the frame colour. The top caption-plus-border rows get the
    // gradient bar and the title. The window's grab is then scaled into the inset client
    // rectangle, which for 493x268 is 487x236 at (3,29).
    constexpr int border = 3;
    constexpr int caption = 26;
    QImage image(outer, QImage::Format_RGB888);
    QPainter p(&image);
    p.fillRect(image.rect(), QColor(0x3a, 0x5f, 0x94));
    QLinearGradient bar(0, 0, 0, caption);
    bar.setColorAt(0, QColor(0x5b, 0x86, 0xc2));
    bar.setColorAt(1, QColor(0x2f, 0x55, 0x8c));
    p.fillRect(QRect(0, 0, outer.width(), caption + border), bar);
    p.setPen(Qt::white);
    QFont font = QApplication::font();
    font.setPixelSize(13);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRect(10, 0, outer.width() - 20, caption + border), Qt::AlignVCenter | Qt::AlignLeft,
               window->windowTitle());
    const QRect client(border, caption + border, outer.width() - 2 * border, outer.height() - caption - 2 * border);
    // The grab keeps the window's own size, so the smooth transform matters whenever that size
    // differs from the client rectangle.
    const QPixmap shot = window->grab();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(client, shot);
    return image;
}

void Save(const QImage& image, const QString& path) {
    // A failed write throws VError, which main reports and turns into exit code 1.
    if (!image.save(path, "PNG"))
        throw VError(QStringLiteral("Cannot write %1").arg(path));
    std::printf("wrote %s\n", qPrintable(path));
}

void SaveLogo(const QString& path) {
    // A green ledger badge with a gold coin.
    QImage logo(32, 32, QImage::Format_RGB888);
    // The white fill comes first because the RGB888 image has no alpha and JPEG keeps none, so the
    // corners outside the rounded badge come out white.
    logo.fill(Qt::white);
    QPainter p(&logo);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient cover(0, 0, 32, 32);
    cover.setColorAt(0, QColor(46, 140, 90));
    cover.setColorAt(1, QColor(18, 82, 52));
    p.setPen(Qt::NoPen);
    p.setBrush(cover);
    p.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
    p.setBrush(QColor(250, 248, 235));
    p.drawRect(QRectF(6, 6, 14, 19));
    p.setPen(QPen(QColor(150, 170, 190), 1));
    // Draws four ruled lines on the page, at y 10, 14, 18 and 22.
    for (int y = 10; y < 24; y += 4)
        p.drawLine(QPointF(8, y), QPointF(18, y));
    p.setPen(QPen(QColor(150, 100, 0), 1.2));
    p.setBrush(QColor(245, 195, 50));
    p.drawEllipse(QRectF(15, 15, 14, 14));
    p.setPen(QPen(QColor(120, 70, 0), 1.6));
    p.drawLine(QPointF(19, 19), QPointF(22, 22.5));
    p.drawLine(QPointF(25, 19), QPointF(22, 22.5));
    p.drawLine(QPointF(22, 22.5), QPointF(22, 26.5));
    p.drawLine(QPointF(19.5, 23.5), QPointF(24.5, 23.5));
    // Painting must end before the writer reads the image.
    p.end();
    QImageWriter writer(path, "jpeg");
    writer.setQuality(92);
    writer.setProgressiveScanWrite(true);
    if (!writer.write(logo))
        throw VError(QStringLiteral("Cannot write %1: %2").arg(path, writer.errorString()));
    std::printf("wrote %s\n", qPrintable(path));
}

// A month of plausible household spending, so the list and the charts have something to show.
void FillLedger(QDate today) {
    Query q;
    // Days where back % 4 == 3 are skipped (3, 7, … 27), leaving 24 rows out of the 31 days.
    for (int back = 0; back < 31; ++back) {
        if (back % 4 == 3)
            continue;
        const QDate day = today.addDays(-back);
        QStringList columns{QStringLiteral("Redate"), QStringLiteral("Renote"), QStringLiteral("R_beizhu")};
        QStringList params{QStringLiteral(":pdate"), QStringLiteral(":pnote"), QStringLiteral(":pbeizhu")};
        double total = 0;
        QList<QPair<QString, double>> amounts;
        for (const ExpenseCategory& c : Categories()) {
            // Categories of order 4 or 5 are always written, and the others only when seed is at
            // most 9. For back 0, order 1 gives seed 8 and value 5 + 8 × 6.5 = 57. Order 4 gives
            // seed 148 % 29 = 3 and value 8 + 3 × 2.5 = 15.5.
            const int seed = (c.order * 37 + back * 11) % 29;
            if (seed > 9 && c.order != 4 && c.order != 5)
                continue;
            const double value = (c.order == 4 || c.order == 5) ? 8 + (seed % 7) * 2.5 : 5 + seed * 6.5;
            total += value;
            // columns, params and amounts grow together, so each category column lines up with its
            // :aN placeholder and with the name bound below.
            columns << c.Column();
            params << QStringLiteral(":a%1").arg(c.order);
            amounts.append({QStringLiteral("a%1").arg(c.order), value});
        }
        columns << QStringLiteral("R_heji");
        params << QStringLiteral(":pheji");
        // The statement is rebuilt for each row because the set of category columns changes from
        // day to day.
        q.SetSql(QStringLiteral("insert into tbl_record(%1) values(%2)").arg(columns.join(','), params.join(',')));
        q.BindDate(QStringLiteral("pdate"), day);
        q.BindText(QStringLiteral("pnote"),
                   back == 0 ? QStringLiteral("周末和家人去超市，买了一周的蔬菜水果。") : QString());
        q.BindText(QStringLiteral("pbeizhu"), back == 0 ? QStringLiteral("超市采购") : QString());
        for (const auto& [name, value] : amounts)
            q.BindDouble(name, value);
        q.BindDouble(QStringLiteral("pheji"), total);
        q.ExecSQL();
        q.Close();
    }
}

void Render(const QString& outDir, const QString& skin) {
    // The session and skin must be in place and the ledger filled before any form is built, so the
    // forms open on the seeded rows.
    Session session;
    session.PlaceSkin(skin);
    const QDate today = QDate::currentDate();
    FillLedger(today);

    // The globals are set here and reset to nullptr after deletion, so they hold no dangling
    // pointer once Render returns.
    FrmLogin = new TFrmLogin();
    FrmLogin->show();
    Settle();
    Save(Framed(FrmLogin, {493, 268}), outDir + QStringLiteral("/login.png"));
    FrmLogin->hide();

    FrmMain = new TFrmMain();
    FrmMain->show();
    Settle();
    Save(Framed(FrmMain, {923, 587}), outDir + QStringLiteral("/main.png"));

    auto* search = new TFrmSearch();
    search->show();
    Settle();
    // The list shot is taken on the first tab. Then the second tab and the Rb_zhu button are
    // selected, and the window is settled again for the chart shot. A child that isn't found is
    // skipped without error.
    Save(Framed(search, {927, 503}), outDir + QStringLiteral("/list.png"));
    if (auto* pages = search->findChild<QTabWidget*>(QStringLiteral("sPageControl1")))
        pages->setCurrentIndex(1);
    if (auto* bars = search->findChild<QAbstractButton*>(QStringLiteral("Rb_zhu")))
        bars->click();
    Settle();
    Save(Framed(search, {929, 505}), outDir + QStringLiteral("/chart.png"));
    delete search;
    delete FrmMain;
    FrmMain = nullptr;
    delete FrmLogin;
    FrmLogin = nullptr;
}
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    SetupApplication(app);
    // mid(1) drops the program name, leaving exactly the output folder and the skin.
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: helpshots <output folder> <packed skin>\n");
        return 2;
    }
    try {
        // The logo is written only after all four screenshots succeed. Any VError stops both and
        // exits with 1.
        Render(args[0], args[1]);
        SaveLogo(args[0] + QStringLiteral("/logo.jpg"));
    } catch (const VError& e) {
        std::fprintf(stderr, "helpshots: %s\n", e.what());
        return 1;
    }
    return 0;
}
