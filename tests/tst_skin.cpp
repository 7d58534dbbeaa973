// Skin selection from config.ini, the skin lookup, the packed container and the shipped skins.
#include "accounts/Un_FrmLogin.h"
#include "ledger/DayCalendar.h"
#include "ledger/Un_FrmMain.h"
#include "query/DateField.h"
#include "skin/Profile.h"
#include "skin/SkinPack.h"
#include "skin/SkinSheet.h"
#include "skin/TsSkinManager.h"
#include "store/Un_function.h"
#include "support/Fixture.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QString SourceSkins() {
    return QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../resources/skins/");
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A small skin whose sheet carries a marker telling which copy was loaded.
QList<SkinEntry> MarkedSkin(const QString& marker) {
    return {{QStringLiteral("Options.dat"),
             QStringLiteral("/* %1 */ QDialog { background-image: url(pics/ground.png); }").arg(marker).toUtf8()},
            {QStringLiteral("pics/ground.png"), QByteArray("not really a picture")}};
}

void PlaceFolderSkin(const QString& skinDir, const QString& name, const QString& marker) {
    SkinPack::WriteFolder(MarkedSkin(marker), skinDir + name);
}

void PlacePackedSkin(const QString& skinDir, const QString& name, const QString& marker) {
    WriteFile(skinDir + name + QStringLiteral(".asz"), SkinPack::Pack(MarkedSkin(marker)));
}

QByteArray U32(quint32 v) {
    QByteArray out;
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
    return out;
}
} // namespace

class TestSkin : public QObject {
    Q_OBJECT
private slots:
    void init() { SkinEngine::Reset(); }
    void cleanup() { SkinEngine::Reset(); }

    void profileValue_data();
    void profileValue();
    void selection_data();
    void selection();
    void packedFoundFromAnotherCurrentDirectory();
    void deactivatingTakesOnlyItsOwnSkinOff();
    void picturesResolveInsideTheSkin_data();
    void picturesResolveInsideTheSkin();
    void corruptPackedFile_data();
    void corruptPackedFile();
    void corruptPackedSkinStopsLoginCreation();
    void packRoundTrip();
    void shippedSkinsDrawEveryControl_data();
    void shippedSkinsDrawEveryControl();
    void buildPlacesShippedSkinsBesideProgram();
    void sheetsWithoutPropertySettingsStayAsWritten_data();
    void sheetsWithoutPropertySettingsStayAsWritten();
    void propertySettingsDropped_data();
    void propertySettingsDropped();
    void hostileSheetSetsNoProperty_data();
    void hostileSheetSetsNoProperty();
    void hostileSkinLeavesTextsLimitsAndLoginIntact();
    void shippedSkinsShowTheirCalendarArrows_data();
    void shippedSkinsShowTheirCalendarArrows();
};

void TestSkin::profileValue_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("expected");
    const QString fallback = QStringLiteral("<default>");
    QTest::newRow("empty file") << QByteArray() << fallback;
    QTest::newRow("plain") << QByteArray("[skin]\nname=Walnut\n") << "Walnut";
    QTest::newRow("no section") << QByteArray("name=Walnut\n") << fallback;
    QTest::newRow("other section") << QByteArray("[look]\nname=Walnut\n") << fallback;
    QTest::newRow("no key") << QByteArray("[skin]\nsize=3\n") << fallback;
    QTest::newRow("empty value") << QByteArray("[skin]\nname=\n") << "";
    QTest::newRow("blanks only") << QByteArray("[skin]\nname=   \n") << "";
    QTest::newRow("names ignore case") << QByteArray("[SKIN]\nNAME=Walnut\n") << "Walnut";
    QTest::newRow("value keeps case") << QByteArray("[skin]\nname=tOpAz\n") << "tOpAz";
    QTest::newRow("inner spaces kept") << QByteArray("[skin]\nname=  My  Skin  \n") << "My  Skin";
    QTest::newRow("comma kept") << QByteArray("[skin]\nname=a,b\n") << "a,b";
    QTest::newRow("semicolon inside value") << QByteArray("[skin]\nname=a;b\n") << "a;b";
    QTest::newRow("quotes removed") << QByteArray("[skin]\nname=\"Walnut\"\n") << "Walnut";
    QTest::newRow("blanks around key") << QByteArray(" [ skin ] \n name = Walnut\n") << "Walnut";
    QTest::newRow("crlf") << QByteArray("[skin]\r\nname=Walnut\r\n") << "Walnut";
    QTest::newRow("utf-8 bom") << QByteArray("\xEF\xBB\xBF[skin]\nname=Walnut\n") << "Walnut";
    QTest::newRow("comment line") << QByteArray("[skin]\n;name=Old\nname=Walnut\n") << "Walnut";
    QTest::newRow("first key wins") << QByteArray("[skin]\nname=A\nname=B\n") << "A";
    QTest::newRow("first section wins") << QByteArray("[skin]\nother=1\n[x]\n[skin]\nname=B\n") << fallback;
    QTest::newRow("later section") << QByteArray("[x]\nname=A\n[skin]\nname=B\n") << "B";
    QTest::newRow("chinese utf-8") << QStringLiteral("[skin]\nname=琥珀\n").toUtf8() << QStringLiteral("琥珀");
    QStringEncoder gbk("GB18030");
    if (gbk.isValid())
        QTest::newRow("chinese gb18030") << QByteArray(gbk(QStringLiteral("[skin]\nname=琥珀\n")))
                                         << QStringLiteral("琥珀");
}

void TestSkin::profileValue() {
    QFETCH(QByteArray, ini);
    QFETCH(QString, expected);
    QCOMPARE(ProfileValue(ini, QStringLiteral("skin"), QStringLiteral("name"), QStringLiteral("<default>")), expected);
}

void TestSkin::selection_data() {
    QTest::addColumn<QByteArray>("config"); // null: no config.ini
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QStringList>("packed");
    QTest::addColumn<QString>("loaded"); // marker of the skin drawn, empty for the standard look

    const QStringList none;
    QTest::newRow("no config: Topaz") << QByteArray() << QStringList{"Topaz", "Walnut"} << none << "folder Topaz";
    QTest::newRow("named folder") << QByteArray("[skin]\nname=Walnut\n") << QStringList{"Topaz", "Walnut"} << none
                                  << "folder Walnut";
    QTest::newRow("named packed") << QByteArray("[skin]\nname=Walnut\n") << none << QStringList{"Walnut"}
                                  << "packed Walnut";
    QTest::newRow("packed before folder")
        << QByteArray() << QStringList{"Topaz"} << QStringList{"Topaz"} << "packed Topaz";
    QTest::newRow("unknown name") << QByteArray("[skin]\nname=Nowhere\n") << QStringList{"Topaz"}
                                  << QStringList{"Walnut"} << "";
    QTest::newRow("no skins at all") << QByteArray() << none << none << "";
    QTest::newRow("empty name") << QByteArray("[skin]\nname=\n") << QStringList{"Topaz"} << QStringList{"Topaz"} << "";
    QTest::newRow("case is not folded") << QByteArray("[skin]\nname=topaz\n") << QStringList{"Topaz"} << none << "";
    QTest::newRow("inner spaces") << QByteArray("[skin]\nname=Big  Sky\n") << QStringList{"Big  Sky", "Big Sky"} << none
                                  << "folder Big  Sky";
    QTest::newRow("name leaving the folder")
        << QByteArray("[skin]\nname=../Topaz\n") << QStringList{"Topaz"} << none << "";
}

void TestSkin::selection() {
    QFETCH(QByteArray, config);
    QFETCH(QStringList, folders);
    QFETCH(QStringList, packed);
    QFETCH(QString, loaded);
    LedgerFixture fx(false);
    const QString skinDir = fx.Dir() + QStringLiteral("skin/");
    if (!config.isNull())
        WriteFile(fx.Dir() + QStringLiteral("config.ini"), config);
    for (const QString& name : folders)
        PlaceFolderSkin(skinDir, name, QStringLiteral("folder ") + name);
    for (const QString& name : packed)
        PlacePackedSkin(skinDir, name, QStringLiteral("packed ") + name);
    // A sheet straight in the skin directory must not pass for a skin with an empty name.
    WriteFile(skinDir + QStringLiteral("Options.dat"), "/* stray */");
    // A skin outside the skin directory must not be reachable by name either.
    PlaceFolderSkin(fx.Dir(), QStringLiteral("Topaz"), QStringLiteral("outside"));

    TsSkinManager manager;
    SelectSkin(manager);

    QCOMPARE(manager.Active(), !loaded.isEmpty());
    QCOMPARE(Boxes().History().size(), 0);
    if (loaded.isEmpty()) {
        QCOMPARE(qApp->styleSheet(), QString());
    } else {
        QVERIFY2(qApp->styleSheet().contains(QStringLiteral("/* %1 */").arg(loaded)), qPrintable(qApp->styleSheet()));
    }
    // The program reads the settings file and never writes it.
    QCOMPARE(QFile::exists(fx.Dir() + QStringLiteral("config.ini")), !config.isNull());
}

void TestSkin::packedFoundFromAnotherCurrentDirectory() {
    LedgerFixture fx(false);
    PlacePackedSkin(fx.Dir() + QStringLiteral("skin/"), QStringLiteral("Topaz"), QStringLiteral("beside the program"));
    // The current directory holds a decoy skin folder of the same name.
    QTemporaryDir elsewhere;
    PlacePackedSkin(elsewhere.path() + QStringLiteral("/skin/"), QStringLiteral("Topaz"), QStringLiteral("decoy"));
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(elsewhere.path()));
    TsSkinManager manager;
    SelectSkin(manager);
    QDir::setCurrent(before);
    QVERIFY(manager.Active());
    QVERIFY(qApp->styleSheet().contains(QStringLiteral("/* beside the program */")));
}

void TestSkin::deactivatingTakesOnlyItsOwnSkinOff() {
    LedgerFixture fx(false);
    PlaceFolderSkin(fx.Dir() + QStringLiteral("skin/"), QStringLiteral("Topaz"), QStringLiteral("t"));
    TsSkinManager login;
    TsSkinManager other;
    SelectSkin(login);
    QVERIFY(login.Active());
    // A manager that never drew anything leaves the skin where it is.
    other.SetActive(false);
    QVERIFY(qApp->styleSheet().contains(QStringLiteral("/* t */")));
    {
        // Nor does a manager that goes away with its window: the other windows keep the skin.
        TsSkinManager gone;
        SelectSkin(gone);
    }
    QVERIFY(qApp->styleSheet().contains(QStringLiteral("/* t */")));
    SelectSkin(other);
    other.SetActive(false);
    QVERIFY(!other.Active());
    QCOMPARE(qApp->styleSheet(), QString());
    QCOMPARE(SkinEngine::AppliedSkin(), QString());
}

void TestSkin::picturesResolveInsideTheSkin_data() {
    QTest::addColumn<bool>("packedSkin");
    QTest::newRow("folder") << false;
    QTest::newRow("packed") << true;
}

void TestSkin::picturesResolveInsideTheSkin() {
    QFETCH(bool, packedSkin);
    LedgerFixture fx(false);
    const QString skinDir = fx.Dir() + QStringLiteral("skin/");
    if (packedSkin)
        PlacePackedSkin(skinDir, QStringLiteral("Topaz"), QStringLiteral("p"));
    else
        PlaceFolderSkin(skinDir, QStringLiteral("Topaz"), QStringLiteral("f"));
    TsSkinManager manager;
    SelectSkin(manager);
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral(R"re(url\("([^"]+)"\))re")).match(qApp->styleSheet());
    QVERIFY2(m.hasMatch(), qPrintable(qApp->styleSheet()));
    const QString picture = m.captured(1);
    QVERIFY(QDir::isAbsolutePath(picture));
    QVERIFY(picture.endsWith(QStringLiteral("/pics/ground.png")));
    QFile file(picture);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("not really a picture"));

    // Resources and absolute paths are left as written.
    const QString sheet = QStringLiteral("a { image: url(:/x.png); } b { image: url('/abs/y.png'); }");
    QCOMPARE(SkinEngine::ResolvePictures(sheet, QStringLiteral("/skin/")), sheet);
}

void TestSkin::corruptPackedFile_data() {
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray good = SkinPack::Pack(MarkedSkin(QStringLiteral("x")));
    const QByteArray magic(SkinPack::kMagic, sizeof SkinPack::kMagic);
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("text file") << QByteArray("this is not a skin at all\n");
    QTest::newRow("zip file") << QByteArray("PK\x03\x04\x14\x00\x00\x00", 8) + good.mid(8);
    QTest::newRow("magic only") << magic;
    QTest::newRow("truncated") << good.left(good.size() - 5);
    QTest::newRow("trailing bytes") << good + QByteArray("xyz");
    QTest::newRow("count too large") << magic + U32(0xFFFFFFFF);
    QTest::newRow("count beyond entries") << magic + U32(5) + good.mid(12);
    QByteArray badData = good;
    badData[badData.size() - 3] = char(badData[badData.size() - 3] ^ 0x5A);
    QTest::newRow("damaged compressed bytes") << badData;
    const QByteArray body = "QDialog {}";
    const QByteArray packed = qCompress(body).mid(4); // zlib stream without Qt's size prefix
    auto entry = [](const QByteArray& name, quint32 size, const QByteArray& data) {
        QByteArray e;
        e.append(char(name.size() & 0xFF)).append(char(name.size() >> 8)).append(name);
        return e + U32(size) + U32(quint32(data.size())) + data;
    };
    QTest::newRow("size does not match") << magic + U32(1) + entry("Options.dat", body.size() + 1, packed);
    QTest::newRow("name leaves the folder") << magic + U32(1) + entry("../Options.dat", body.size(), packed);
    QTest::newRow("absolute name") << magic + U32(1) + entry("/tmp/Options.dat", body.size(), packed);
    QTest::newRow("duplicate name") << magic + U32(2) + entry("Options.dat", body.size(), packed) +
                                           entry("Options.dat", body.size(), packed);
    QTest::newRow("huge declared size") << magic + U32(1) + entry("Options.dat", 0x7FFFFFFF, packed);
    QTest::newRow("no Options.dat") << SkinPack::Pack({{QStringLiteral("button.png"), QByteArray("png")}});
}

void TestSkin::corruptPackedFile() {
    QFETCH(QByteArray, bytes);
    LedgerFixture fx(false);
    const QString skinDir = fx.Dir() + QStringLiteral("skin/");
    WriteFile(skinDir + QStringLiteral("Topaz.asz"), bytes);
    // A good folder of the same name does not stand in for the broken packed file.
    PlaceFolderSkin(skinDir, QStringLiteral("Topaz"), QStringLiteral("folder"));
    TsSkinManager manager;
    manager.SkinName = QStringLiteral("Topaz");
    try {
        manager.SetActive(true);
        QFAIL("a broken packed skin must raise an error");
    } catch (const VError& e) {
        QVERIFY2(e.Text().contains(QStringLiteral("Topaz.asz")), qPrintable(e.Text()));
    }
    QVERIFY(!manager.Active());
    QCOMPARE(qApp->styleSheet(), QString());
}

void TestSkin::corruptPackedSkinStopsLoginCreation() {
    LedgerFixture fx;
    WriteFile(fx.Dir() + QStringLiteral("skin/Topaz.asz"), "garbage");
    TFrmLogin login;
    QCOMPARE(Boxes().History().size(), 1);
    const ShownBox box = Boxes().History().first();
    QCOMPARE(box.icon, BoxIcon::Error);
    QCOMPARE(box.caption, ApplicationTitle());
    QVERIFY2(box.text.contains(QStringLiteral("Topaz.asz")), qPrintable(box.text));
    // The rest of the creation is skipped: no pre-filled account and password.
    QCOMPARE(login.sEdit1->text(), QString());
    QCOMPARE(login.sEdit2->text(), QString());
    QVERIFY(!login.sSkinManager2->Active());
}

void TestSkin::packRoundTrip() {
    QTemporaryDir work;
    const QString source = work.filePath(QStringLiteral("source"));
    QList<SkinEntry> entries = SkinPack::ReadFolder(SourceSkins() + QStringLiteral("Topaz"));
    QVERIFY(entries.size() > 5);
    // Sub-folders, empty files and non-ASCII names survive too.
    entries.append({QStringLiteral("deep/er/empty.txt"), QByteArray()});
    entries.append({QStringLiteral("图片/标题.png"), QByteArray(3000, '\xAB')});
    SkinPack::WriteFolder(entries, source);

    const QString packedFile = work.filePath(QStringLiteral("Topaz.asz"));
    SkinPack::PackFolder(source, packedFile);
    QVERIFY(QFileInfo(packedFile).size() < 3000 + 1000 + QFileInfo(SourceSkins() + "Topaz/Options.dat").size() * 2);
    const QString back = work.filePath(QStringLiteral("back"));
    SkinPack::WriteFolder(SkinPack::ReadPacked(packedFile), back);

    const QList<SkinEntry> original = SkinPack::ReadFolder(source);
    const QList<SkinEntry> unpacked = SkinPack::ReadFolder(back);
    QCOMPARE(unpacked.size(), original.size());
    for (qsizetype i = 0; i < original.size(); ++i) {
        QCOMPARE(unpacked[i].name, original[i].name);
        QVERIFY2(unpacked[i].data == original[i].data, qPrintable(original[i].name));
    }
}

void TestSkin::shippedSkinsDrawEveryControl_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("Topaz") << QStringLiteral("Topaz");
    QTest::newRow("Walnut") << QStringLiteral("Walnut");
}

void TestSkin::shippedSkinsDrawEveryControl() {
    QFETCH(QString, name);
    LedgerFixture fx(false);
    SkinPack::WriteFolder(SkinPack::ReadFolder(SourceSkins() + name), fx.Dir() + QStringLiteral("skin/") + name);
    WriteFile(fx.Dir() + QStringLiteral("config.ini"), QStringLiteral("[skin]\nname=%1\n").arg(name).toUtf8());

    // Every picture the sheet names is in the skin.
    QFile options(SourceSkins() + name + QStringLiteral("/Options.dat"));
    QVERIFY(options.open(QIODevice::ReadOnly));
    auto urls =
        QRegularExpression(QStringLiteral(R"(url\(([^)]+)\))")).globalMatch(QString::fromUtf8(options.readAll()));
    int pictures = 0;
    while (urls.hasNext()) {
        const QString file = urls.next().captured(1);
        QVERIFY2(!QImage(SourceSkins() + name + QLatin1Char('/') + file).isNull(), qPrintable(file));
        ++pictures;
    }
    QVERIFY(pictures > 0);

    // Qt reports a sheet it cannot parse with a warning; any such warning fails the test.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("(?i)style ?sheet|could not|cannot")));
    TsSkinManager manager;
    SelectSkin(manager);
    QVERIFY(manager.Active());

    QDialog window;
    window.resize(500, 500);
    auto* layout = new QVBoxLayout(&window);
    auto* menu = new QMenuBar(&window);
    menu->addMenu(QStringLiteral("系统"))->addAction(QStringLiteral("退出"));
    layout->setMenuBar(menu);
    layout->addWidget(new QPushButton(QStringLiteral("保存"), &window));
    layout->addWidget(new QLineEdit(QStringLiteral("12.5"), &window));
    layout->addWidget(new QTextEdit(QStringLiteral("日记"), &window));
    auto* date = new QDateEdit(QDate(2024, 2, 29), &window);
    date->setCalendarPopup(true);
    layout->addWidget(date);
    layout->addWidget(new QComboBox(&window));
    layout->addWidget(new QRadioButton(QStringLiteral("饼形图"), &window));
    auto* group = new QGroupBox(QStringLiteral("服饰"), &window);
    group->setMinimumHeight(40);
    layout->addWidget(group);
    auto* tabs = new QTabWidget(&window);
    auto* table = new QTableView;
    auto* model = new QStandardItemModel(3, 3, table);
    table->setModel(model);
    tabs->addTab(table, QStringLiteral("数字显示"));
    tabs->addTab(new QCalendarWidget, QStringLiteral("图形显示"));
    layout->addWidget(tabs);
    // Colours a window gives its own labels stay whatever the skin.
    const QList<QPair<QString, QColor>> fixed = {{QStringLiteral("color: #008000;"), QColor(0, 128, 0)},
                                                 {QStringLiteral("color: red;"), QColor(Qt::red)},
                                                 {QStringLiteral("color: #0000ff;"), QColor(Qt::blue)}};
    QList<QLabel*> labels;
    for (const auto& [sheet, colour] : fixed) {
        auto* label = new QLabel(QStringLiteral("标签"), group);
        label->setStyleSheet(sheet);
        labels.append(label);
    }
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QImage shot = window.grab().toImage();
    QVERIFY(!shot.isNull());
    for (int i = 0; i < labels.size(); ++i)
        QCOMPARE(labels[i]->palette().color(QPalette::WindowText), fixed[i].second);
    // The skin really draws: the window ground differs from the standard look.
    QVERIFY(window.palette().color(QPalette::Window) !=
                QApplication::style()->standardPalette().color(QPalette::Window) ||
            shot.pixelColor(2, shot.height() - 2) != QApplication::style()->standardPalette().color(QPalette::Window));
}

void TestSkin::buildPlacesShippedSkinsBesideProgram() {
    const QString skinDir = QFileInfo(QStringLiteral(VANTORA_EXE)).absolutePath() + QStringLiteral("/skin/");
    const QList<SkinEntry> topaz = SkinPack::ReadPacked(skinDir + QStringLiteral("Topaz.asz"));
    QVERIFY(std::any_of(topaz.begin(), topaz.end(),
                        [](const SkinEntry& e) { return e.name == QLatin1String("Options.dat"); }));
    QVERIFY(QFile::exists(skinDir + QStringLiteral("Walnut/Options.dat")));
}

void TestSkin::sheetsWithoutPropertySettingsStayAsWritten_data() {
    QTest::addColumn<QString>("sheet");
    for (const char* name : {"Topaz", "Walnut"}) {
        QFile options(SourceSkins() + QString::fromLatin1(name) + QStringLiteral("/Options.dat"));
        QVERIFY(options.open(QIODevice::ReadOnly));
        QTest::newRow(name) << QString::fromUtf8(options.readAll());
    }
    QTest::newRow("the name in a comment") << "/* qproperty-maxLength: 2; */ QLineEdit { color: red; }";
    QTest::newRow("the name in a value") << "QLabel { font-family: \"qproperty-x\"; image: url(a;b.png) }";
    QTest::newRow("a property of another name") << "QLineEdit { property-maxLength: 2; xqproperty-text: a }";
    QTest::newRow("empty") << "";
}

void TestSkin::sheetsWithoutPropertySettingsStayAsWritten() {
    QFETCH(QString, sheet);
    QCOMPARE(SkinEngine::DropPropertySettings(sheet), sheet);
}

void TestSkin::propertySettingsDropped_data() {
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("dropped");
    QTest::newRow("alone") << "QLineEdit#s_beizhu{qproperty-maxLength:2}"
                           << "QLineEdit#s_beizhu{}";
    QTest::newRow("among others") << "QLineEdit { color: red; qproperty-maxLength: 2; background: white }"
                                  << "QLineEdit { color: red; background: white }";
    QTest::newRow("last, no semicolon") << "QPlainTextEdit{color:red;qproperty-maximumBlockCount:1}"
                                        << "QPlainTextEdit{color:red;}";
    QTest::newRow("two rules") << "QLineEdit{qproperty-maxLength:2;}\nQLabel{qproperty-text:'x'}"
                               << "QLineEdit{}\nQLabel{}";
    QTest::newRow("letter case") << "QLineEdit{QProperty-MaxLength:2}"
                                 << "QLineEdit{}";
    QTest::newRow("escaped letter") << "QLineEdit{q\\property-maxLength:2}"
                                    << "QLineEdit{}";
    QTest::newRow("hexadecimal escape") << "QLineEdit{\\71 property-maxLength:2}"
                                        << "QLineEdit{}";
    QTest::newRow("comment and blanks before") << "QLineEdit{ /* x */\n\tqproperty-maxLength : 2; color: red}"
                                               << "QLineEdit{ color: red}";
    QTest::newRow("bare declarations") << "qproperty-maxLength: 2; color: red"
                                       << " color: red";
}

void TestSkin::propertySettingsDropped() {
    QFETCH(QString, sheet);
    QFETCH(QString, dropped);
    QCOMPARE(SkinEngine::DropPropertySettings(sheet), dropped);
}

// Each sheet, applied as it is, changes a property Qt lets a sheet set; through a skin it changes none.
void TestSkin::hostileSheetSetsNoProperty_data() {
    QTest::addColumn<QString>("sheet");
    QTest::newRow("maxLength") << "QLineEdit{qproperty-maxLength:2}";
    QTest::newRow("block count") << "QPlainTextEdit{qproperty-maximumBlockCount:1}";
    QTest::newRow("letter case") << "QLineEdit{QPROPERTY-maxLength:2}";
    QTest::newRow("escaped") << "QLineEdit{q\\property-maxLength:2}";
    QTest::newRow("after a comment") << "QLineEdit{/*;*/qproperty-maxLength:2}";
    QTest::newRow("text of every edit") << "*{qproperty-plainText:'gone'; qproperty-text:'gone'}";
    QTest::newRow("after a string with a brace") << "QLabel{font-family:\"a}\"}QLineEdit{qproperty-maxLength:2}";
}

void TestSkin::hostileSheetSetsNoProperty() {
    QFETCH(QString, sheet);
    const QString remark = QString(200, u'备');
    const QString diary = QStringLiteral("第一行\n第二行\n第三行");
    struct Widgets {
        QWidget window;
        QLineEdit* edit = new QLineEdit(&window);
        QPlainTextEdit* note = new QPlainTextEdit(&window);
    };
    const auto intact = [&](Widgets& w) {
        w.edit->setMaxLength(255);
        w.edit->setText(remark);
        w.note->setPlainText(diary);
        w.window.show();
        w.window.ensurePolished();
        w.edit->ensurePolished();
        w.note->ensurePolished();
        return w.edit->maxLength() == 255 && w.edit->text() == remark && w.note->toPlainText() == diary;
    };
    {
        qApp->setStyleSheet(sheet); // as Qt applies it: the sheet is hostile
        Widgets w;
        QVERIFY(!intact(w));
        qApp->setStyleSheet(QString());
    }
    LedgerFixture fx(false);
    WriteFile(fx.Dir() + QStringLiteral("skin/Hostile/Options.dat"), sheet.toUtf8());
    TsSkinManager manager;
    manager.SkinName = QStringLiteral("Hostile");
    manager.SetActive(true);
    QVERIFY(manager.Active());
    Widgets w;
    QVERIFY(intact(w));
}

// The three ways a skin's sheet used to change more than the look: the remark cut to 2 characters, the diary to
// one line, and a limit on every edit that broke the pre-filled login.
void TestSkin::hostileSkinLeavesTextsLimitsAndLoginIntact() {
    LedgerFixture fx;
    WriteFile(fx.Dir() + QStringLiteral("skin/Hostile/Options.dat"), "QLineEdit#s_beizhu{qproperty-maxLength:2}\n"
                                                                     "QPlainTextEdit{qproperty-maximumBlockCount:1}\n"
                                                                     "QLineEdit{qproperty-maxLength:3}\n"
                                                                     "QDialog{background-color:#e0e0ff}\n");
    WriteFile(fx.Dir() + QStringLiteral("config.ini"), "[skin]\nname=Hostile\n");
    const QDate day(2024, 5, 6);
    const QString remark = QString(200, u'备');
    const QString diary = QStringLiteral("第一行\n第二行\n第三行");
    AddDay(fx, day, 1.5,
           {{QStringLiteral("R1_fuzhuang"), 1.5},
            {QStringLiteral("R_beizhu"), remark},
            {QStringLiteral("Renote"), diary}});

    // The login's pre-filled account and password are whole, and they log in.
    TFrmLogin login;
    login.show();
    QCOMPARE(SkinEngine::AppliedSkin(), QStringLiteral("Hostile"));
    QCOMPARE(login.sEdit1->text(), QStringLiteral("Tobrin"));
    QCOMPARE(login.sEdit2->text(), QStringLiteral("735"));
    login.sBitBtn2->click();
    QCOMPARE(login.result(), int(QDialog::Accepted));
    QVERIFY(Boxes().History().isEmpty());

    TFrmMain window;
    window.show();
    window.sMonthCalendar1->SetDate(day);
    QCOMPARE(window.s_beizhu->maxLength(), 255);
    QCOMPARE(window.s_beizhu->text(), remark);
    QCOMPARE(window.s_note->toPlainText(), diary);
    QCOMPARE(window.AmountEdit(0)->maxLength(), 8);
    window.btnsave->click();
    QCOMPARE(Boxes().Texts(), QStringList{QStringLiteral("保存数据成功！")});
    QCOMPARE(fx.Scalar(QStringLiteral("select R_beizhu from tbl_record")).toString(), remark);
    QCOMPARE(fx.Scalar(QStringLiteral("select Renote from tbl_record")).toString(), diary);
}

void TestSkin::shippedSkinsShowTheirCalendarArrows_data() {
    QTest::addColumn<QString>("name"); // empty: no skin
    QTest::newRow("Topaz") << QStringLiteral("Topaz");
    QTest::newRow("Walnut") << QStringLiteral("Walnut");
    QTest::newRow("no skin") << QString();
}

void TestSkin::shippedSkinsShowTheirCalendarArrows() {
    QFETCH(QString, name);
    LedgerFixture fx(false);
    TsSkinManager manager;
    if (!name.isEmpty()) {
        SkinPack::WriteFolder(SkinPack::ReadFolder(SourceSkins() + name), fx.Dir() + QStringLiteral("skin/") + name);
        manager.SkinName = name;
        manager.SetActive(true);
        QVERIFY(manager.Active());
    }
    DateField field;
    field.show();
    field.DropDown();
    const struct {
        const char* button;
        const char* picture;
        QStyle::StandardPixmap standard;
    } arrows[] = {{"qt_calendar_prevmonth", "arrow_left.png", QStyle::SP_ArrowLeft},
                  {"qt_calendar_nextmonth", "arrow_right.png", QStyle::SP_ArrowRight}};
    for (const auto& arrow : arrows) {
        auto* button = field.Calendar()->findChild<QToolButton*>(QLatin1String(arrow.button));
        QVERIFY(button);
        const QSize size = button->iconSize();
        const QImage shown = button->icon().pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
        const QIcon expected = name.isEmpty()
                                   ? field.Calendar()->style()->standardIcon(arrow.standard, nullptr, field.Calendar())
                                   : QIcon(SourceSkins() + name + u'/' + QLatin1String(arrow.picture));
        QCOMPARE(shown, expected.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32));
    }
}

VANTORA_TEST_MAIN(TestSkin)
#include "tst_skin.moc"
