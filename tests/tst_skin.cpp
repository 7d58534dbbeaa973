// Skin selection from config.ini, the skin lookup, the packed container and the shipped skins.
#include "accounts/Un_FrmLogin.h"
#include "ledger/DayCalendar.h"
#include "ledger/Un_FrmMain.h"
#include "query/DateField.h"
#include "skin/Profile.h"
#include "skin/RunFolder.h"
#include "skin/SkinPack.h"
#include "skin/SkinSheet.h"
#include "skin/TsSkinManager.h"
#include "store/FileRead.h"
#include "store/Un_function.h"
#include "support/Environment.h"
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
#include <QProcess>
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

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Builds the path from this source file's own location, fixed when it is compiled, not from the
// build folder or the current directory. The trailing slash lets callers append a skin name with
// plain concatenation.
QString SourceSkins() {
    return QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../resources/skins/");
}

// Creates the missing parent folders first, so callers can write nested paths such as
// skin/Hostile/Options.dat in one call. A failed open records a test failure and returns from this
// helper only; the calling test goes on.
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

// skinDir must end with a slash because the name is appended directly, for example fx.Dir() +
// "skin/" + "Topaz".
void PlaceFolderSkin(const QString& skinDir, const QString& name, const QString& marker) {
    SkinPack::WriteFolder(MarkedSkin(marker), skinDir + name);
}

// The packed copy sits beside the folder copies as <name>.asz, so a folder and a packed skin of
// the same name can both exist, as the selection rows need.
void PlacePackedSkin(const QString& skinDir, const QString& name, const QString& marker) {
    WriteFile(skinDir + name + QStringLiteral(".asz"), SkinPack::Pack(MarkedSkin(marker)));
}

// Little-endian, low byte first: 5 gives the bytes 05 00 00 00, and 0xFFFFFFFF gives four FF
// bytes.
QByteArray U32(quint32 v) {
    QByteArray out;
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
    return out;
}

// One entry of a packed skin written by hand: its name, the size it declares, its deflated bytes.
QByteArray Entry(const QByteArray& name, quint32 size, const QByteArray& deflated) {
    QByteArray e;
    // The name length is two little-endian bytes, then the name itself: "Options.dat" gives 0B 00
    // followed by its eleven letters. The declared size and the stored length follow as four bytes
    // each, then the stream.
    e.append(char(name.size() & 0xFF)).append(char(name.size() >> 8)).append(name);
    return e + U32(size) + U32(quint32(deflated.size())) + deflated;
}

QByteArray Deflated(const QByteArray& bytes) {
    // qCompress puts a four-byte size before the zlib stream. Dropping it gives the bare stream,
    // as the hand-built entries store it.
    return qCompress(bytes, 9).mid(4); // the zlib stream without Qt's size prefix
}

// A file of that size that takes no room on the disk.
void WriteSparse(const QString& path, qint64 size) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Only the length is set, so a row such as qint64(1) << 40 reports one TiB to size checks
    // without writing that data.
    QVERIFY(file.resize(size));
}

void MakePipe(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The pipe is readable and writable by the owner only. mkfifo fails if the path already
    // exists, and the compare with 0 turns that into a test failure.
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
}

int Mode(const QString& path) {
    struct stat info {};
    // stat follows links. The mask keeps the permission bits together with the setuid, setgid and
    // sticky bits, so a run folder must show exactly 0700. The result is -1 when stat fails.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// The numbered sub-folders of this run's folder: one per unpacking.
int Unpackings() {
    // Before the first unpacking of the run there is no run folder, so the count starts at 0
    // instead of failing on a missing path.
    if (!RunFolder::Exists())
        return 0;
    return static_cast<int>(QDir(RunFolder::Path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// The id of a process that has ended.
qint64 EndedProcess() {
    QProcess process;
    // The process id is read before waitForFinished because QProcess reports 0 once the process is
    // no longer running. A start failure returns 0, which the caller rejects.
    process.start(QStringLiteral("/bin/true"), {});
    if (!process.waitForStarted())
        return 0;
    const qint64 pid = process.processId();
    process.waitForFinished();
    return pid;
}

} // namespace

// A Qt Test class: each private slot is a test function, and each _data slot supplies the rows its
// partner fetches with QFETCH.
class TestSkin : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init before and cleanup after each test function, and for every data row.
    // Resetting the skin engine on both sides keeps a skin applied by one row out of the next.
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

    void readsOnlyRegularFilesOfBoundedSize_data();
    void readsOnlyRegularFilesOfBoundedSize();
    void sheetsWithByteOrderMarks_data();
    void sheetsWithByteOrderMarks();
    void packedSkinLimits_data();
    void packedSkinLimits();
    void folderSkinLimits_data();
    void folderSkinLimits();
    void packedSkinUnpackedOncePerRun();
    void leftoverRunFolders_data();
    void leftoverRunFolders();
};

void TestSkin::profileValue_data() {
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("expected");
    // The fallback text can never be a real value in these rows, so a missing section or key can
    // be told apart from a key that is present but empty.
    const QString fallback = QStringLiteral("<default>");
    QTest::newRow("empty file") << QByteArray() << fallback;
    QTest::newRow("plain") << QByteArray("[skin]\nname=Walnut\n") << "Walnut";
    QTest::newRow("no section") << QByteArray("name=Walnut\n") << fallback;
    QTest::newRow("other section") << QByteArray("[look]\nname=Walnut\n") << fallback;
    QTest::newRow("no key") << QByteArray("[skin]\nsize=3\n") << fallback;
    // A key that is present gives its value even when that value is empty or only blanks: the
    // result is "" and not the fallback.
    QTest::newRow("empty value") << QByteArray("[skin]\nname=\n") << "";
    QTest::newRow("blanks only") << QByteArray("[skin]\nname=   \n") << "";
    QTest::newRow("names ignore case") << QByteArray("[SKIN]\nNAME=Walnut\n") << "Walnut";
    QTest::newRow("value keeps case") << QByteArray("[skin]\nname=tOpAz\n") << "tOpAz";
    // Blanks around the value are trimmed and blanks inside it are kept, as the selection test's
    // "Big  Sky" folder needs.
    QTest::newRow("inner spaces kept") << QByteArray("[skin]\nname=  My  Skin  \n") << "My  Skin";
    QTest::newRow("comma kept") << QByteArray("[skin]\nname=a,b\n") << "a,b";
    // A semicolon only starts a comment at the start of a line, as the "comment line" row shows.
    // Inside a value it is kept.
    QTest::newRow("semicolon inside value") << QByteArray("[skin]\nname=a;b\n") << "a;b";
    QTest::newRow("quotes removed") << QByteArray("[skin]\nname=\"Walnut\"\n") << "Walnut";
    QTest::newRow("blanks around key") << QByteArray(" [ skin ] \n name = Walnut\n") << "Walnut";
    QTest::newRow("crlf") << QByteArray("[skin]\r\nname=Walnut\r\n") << "Walnut";
    QTest::newRow("utf-8 bom") << QByteArray("\xEF\xBB\xBF[skin]\nname=Walnut\n") << "Walnut";
    QTest::newRow("comment line") << QByteArray("[skin]\n;name=Old\nname=Walnut\n") << "Walnut";
    QTest::newRow("first key wins") << QByteArray("[skin]\nname=A\nname=B\n") << "A";
    // Only the first [skin] section is searched. It has no name key, so the later [skin] section
    // with name=B is not reached and the fallback comes back.
    QTest::newRow("first section wins") << QByteArray("[skin]\nother=1\n[x]\n[skin]\nname=B\n") << fallback;
    // A [skin] section after another section is still found when it is the first [skin].
    QTest::newRow("later section") << QByteArray("[x]\nname=A\n[skin]\nname=B\n") << "B";
    QTest::newRow("chinese utf-8") << QStringLiteral("[skin]\nname=琥珀\n").toUtf8() << QStringLiteral("琥珀");
    // Notepad's "Unicode" is UTF-16 LE with a byte-order mark; its "Unicode big endian" is UTF-16 BE.
    for (const auto& [row, encoding] : {std::pair{"utf-16 le with a mark", QStringConverter::Utf16LE},
                                        std::pair{"utf-16 be with a mark", QStringConverter::Utf16BE},
                                        std::pair{"utf-32 le with a mark", QStringConverter::Utf32LE}}) {
        // WriteBom puts the byte-order mark first, and the text uses CRLF line ends, so each row
        // checks the decoding and the line splitting together.
        QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
        QTest::newRow(row) << QByteArray(encoder(QStringLiteral("[skin]\r\nname=琥珀\r\n"))) << QStringLiteral("琥珀");
    }
    QTest::newRow("utf-8 bom, chinese") << QByteArray("\xEF\xBB\xBF") + QStringLiteral("[skin]\nname=琥珀\n").toUtf8()
                                        << QStringLiteral("琥珀");
    // Encoding by name only works where the Qt build supports GB18030, so this row exists only on
    // such builds. Its bytes carry no mark, so the row checks that the name is still recovered.
    QStringEncoder gbk("GB18030");
    if (gbk.isValid())
        QTest::newRow("chinese gb18030") << QByteArray(gbk(QStringLiteral("[skin]\nname=琥珀\n")))
                                         << QStringLiteral("琥珀");
}

void TestSkin::profileValue() {
    QFETCH(QByteArray, ini);
    QFETCH(QString, expected);
    // Every row reads the name key of the skin section with the same fallback that the _data rows
    // expect.
    QCOMPARE(ProfileValue(ini, QStringLiteral("skin"), QStringLiteral("name"), QStringLiteral("<default>")), expected);
}

void TestSkin::selection_data() {
    // A null array means no config.ini is written at all. This is different from an empty file,
    // which would be written.
    QTest::addColumn<QByteArray>("config"); // null: no config.ini
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QStringList>("packed");
    QTest::addColumn<QString>("loaded"); // marker of the skin drawn, empty for the standard look

    const QStringList none;
    // With no config.ini, Topaz is chosen over Walnut although both are present.
    QTest::newRow("no config: Topaz") << QByteArray() << QStringList{"Topaz", "Walnut"} << none << "folder Topaz";
    QTest::newRow("named folder") << QByteArray("[skin]\nname=Walnut\n") << QStringList{"Topaz", "Walnut"} << none
                                  << "folder Walnut";
    QTest::newRow("named packed") << QByteArray("[skin]\nname=Walnut\n") << none << QStringList{"Walnut"}
                                  << "packed Walnut";
    // When a packed file and a folder share a name, the packed copy is the one drawn.
    QTest::newRow("packed before folder")
        << QByteArray() << QStringList{"Topaz"} << QStringList{"Topaz"} << "packed Topaz";
    // A name that matches nothing gives the standard look. It does not fall back to the Topaz
    // folder that is present.
    QTest::newRow("unknown name") << QByteArray("[skin]\nname=Nowhere\n") << QStringList{"Topaz"}
                                  << QStringList{"Walnut"} << "";
    QTest::newRow("no skins at all") << QByteArray() << none << none << "";
    // An empty name counts as a choice of no skin. Neither the Topaz folder nor the packed Topaz
    // is used.
    QTest::newRow("empty name") << QByteArray("[skin]\nname=\n") << QStringList{"Topaz"} << QStringList{"Topaz"} << "";
    QTest::newRow("case is not folded") << QByteArray("[skin]\nname=topaz\n") << QStringList{"Topaz"} << none << "";
    // The two folders differ only in inner blanks, and the exact name with two blanks wins.
    QTest::newRow("inner spaces") << QByteArray("[skin]\nname=Big  Sky\n") << QStringList{"Big  Sky", "Big Sky"} << none
                                  << "folder Big  Sky";
    // ../Topaz would reach the Topaz folder that selection() places in fx.Dir() itself, marked
    // "outside". The expected result is the standard look.
    QTest::newRow("name leaving the folder")
        << QByteArray("[skin]\nname=../Topaz\n") << QStringList{"Topaz"} << none << "";
}

void TestSkin::selection() {
    QFETCH(QByteArray, config);
    QFETCH(QStringList, folders);
    QFETCH(QStringList, packed);
    QFETCH(QString, loaded);
    LedgerFixture fx(false);
    // In these tests fx.Dir() is where the lookup finds config.ini and the skin/ folder.
    const QString skinDir = fx.Dir() + QStringLiteral("skin/");
    // isNull rather than isEmpty: only the null rows skip writing the file.
    if (!config.isNull())
        WriteFile(fx.Dir() + QStringLiteral("config.ini"), config);
    // The "folder " and "packed " prefixes in the markers show which copy of a name ended up in
    // the application sheet.
    for (const QString& name : folders)
        PlaceFolderSkin(skinDir, name, QStringLiteral("folder ") + name);
    for (const QString& name : packed)
        PlacePackedSkin(skinDir, name, QStringLiteral("packed ") + name);
    // A sheet straight in the skin directory must not pass for a skin with an empty name.
    WriteFile(skinDir + QStringLiteral("Options.dat"), "/* stray */");
    // A skin outside the skin directory must not be reachable by name either.
    PlaceFolderSkin(fx.Dir(), QStringLiteral("Topaz"), QStringLiteral("outside"));

    TsSkinManager manager;
    // SelectSkin reads config.ini from fx.Dir() and turns the manager on with the chosen skin, if
    // there is one.
    SelectSkin(manager);

    // The manager is active exactly when some skin is expected.
    QCOMPARE(manager.Active(), !loaded.isEmpty());
    // No row shows a message box: a missing, unknown or refused name falls back without a word.
    QCOMPARE(Boxes().History().size(), 0);
    if (loaded.isEmpty()) {
        // The standard look means an empty application style sheet.
        QCOMPARE(qApp->styleSheet(), QString());
    } else {
        // On failure, QVERIFY2 prints the whole sheet, so the marker that was loaded instead can
        // be seen.
        QVERIFY2(qApp->styleSheet().contains(QStringLiteral("/* %1 */").arg(loaded)), qPrintable(qApp->styleSheet()));
    }
    // The program reads the settings file and never writes it.
    QCOMPARE(QFile::exists(fx.Dir() + QStringLiteral("config.ini")), !config.isNull());
}

void TestSkin::packedFoundFromAnotherCurrentDirectory() {
    LedgerFixture fx(false);
    // This copy sits under fx.Dir(), where the program's own skins are looked up; its marker is
    // the one expected.
    PlacePackedSkin(fx.Dir() + QStringLiteral("skin/"), QStringLiteral("Topaz"), QStringLiteral("beside the program"));
    // The current directory holds a decoy skin folder of the same name.
    QTemporaryDir elsewhere;
    // The decoy is packed too and has the same name, so only the directory it is searched from can
    // tell the two apart.
    PlacePackedSkin(elsewhere.path() + QStringLiteral("/skin/"), QStringLiteral("Topaz"), QStringLiteral("decoy"));
    const QString before = QDir::currentPath();
    // The current directory is switched only around SelectSkin and restored before any check. A
    // failing check returns at once, and restoring first keeps later tests out of the temporary
    // directory that goes away at the end of this function.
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
        // The manager is destroyed at the end of this block after it has drawn the skin. The check
        // that follows shows that destruction alone does not clear the application sheet.
        SelectSkin(gone);
    }
    QVERIFY(qApp->styleSheet().contains(QStringLiteral("/* t */")));
    SelectSkin(other);
    // Once this manager has drawn the skin itself, turning it off clears both the application
    // sheet and AppliedSkin, although login was never turned off.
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
    // The rewritten path is absolute and points at the picture inside the skin. For the packed
    // form it lies in an unpacked copy.
    QVERIFY(QDir::isAbsolutePath(picture));
    QVERIFY(picture.endsWith(QStringLiteral("/pics/ground.png")));
    QFile file(picture);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Reading the file back shows that the picture's bytes really were extracted or found there,
    // not just that a path was written.
    QCOMPARE(file.readAll(), QByteArray("not really a picture"));

    // Resources and absolute paths are left as written.
    const QString sheet = QStringLiteral("a { image: url(:/x.png); } b { image: url('/abs/y.png'); }");
    // Resource paths starting with ":/" and quoted absolute paths are left alone, so the whole
    // sheet comes back unchanged.
    QCOMPARE(SkinEngine::ResolvePictures(sheet, QStringLiteral("/skin/")), sheet);
}

void TestSkin::corruptPackedFile_data() {
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray good = SkinPack::Pack(MarkedSkin(QStringLiteral("x")));
    // The magic is taken whole from SkinPack::kMagic, so these rows follow it if it changes.
    const QByteArray magic(SkinPack::kMagic, sizeof SkinPack::kMagic);
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("text file") << QByteArray("this is not a skin at all\n");
    // The first eight bytes of a good pack are replaced by a zip local header, and the rest is
    // kept.
    QTest::newRow("zip file") << QByteArray("PK\x03\x04\x14\x00\x00\x00", 8) + good.mid(8);
    QTest::newRow("magic only") << magic;
    QTest::newRow("truncated") << good.left(good.size() - 5);
    QTest::newRow("trailing bytes") << good + QByteArray("xyz");
    // The count is 0xFFFFFFFF with nothing after it. Reading must stop on the count or on the
    // missing entries, not try to reserve that much.
    QTest::newRow("count too large") << magic + U32(0xFFFFFFFF);
    // The entries of the good pack are kept after a count of 5, but MarkedSkin supplies only two.
    QTest::newRow("count beyond entries") << magic + U32(5) + good.mid(12);
    QByteArray badData = good;
    // The pack ends with the picture's deflated stream, as the "trailing bytes" row shows.
    // Flipping bits near its end leaves every header readable, so the error must come from
    // inflating.
    badData[badData.size() - 3] = char(badData[badData.size() - 3] ^ 0x5A);
    QTest::newRow("damaged compressed bytes") << badData;
    const QByteArray body = "QDialog {}";
    const QByteArray packed = qCompress(body).mid(4); // zlib stream without Qt's size prefix
    // The same layout as Entry: two-byte name length, name, declared size, stored length, then the
    // stream.
    auto entry = [](const QByteArray& name, quint32 size, const QByteArray& data) {
        QByteArray e;
        e.append(char(name.size() & 0xFF)).append(char(name.size() >> 8)).append(name);
        return e + U32(size) + U32(quint32(data.size())) + data;
    };
    // The stream inflates to body.size() bytes but declares one more, so it fails on the size
    // check alone.
    QTest::newRow("size does not match") << magic + U32(1) + entry("Options.dat", body.size() + 1, packed);
    // Both names would place the file outside the folder it is unpacked into, one through .. and
    // one as an absolute path.
    QTest::newRow("name leaves the folder") << magic + U32(1) + entry("../Options.dat", body.size(), packed);
    QTest::newRow("absolute name") << magic + U32(1) + entry("/tmp/Options.dat", body.size(), packed);
    // Two entries with the same name are refused, even though each one is valid on its own.
    QTest::newRow("duplicate name") << magic + U32(2) + entry("Options.dat", body.size(), packed) +
                                           entry("Options.dat", body.size(), packed);
    // The declared size is 0x7FFFFFFF with a tiny stream, so the size must be refused before any
    // buffer of that size is made.
    QTest::newRow("huge declared size") << magic + U32(1) + entry("Options.dat", 0x7FFFFFFF, packed);
    // A valid pack that has no Options.dat sheet is refused as a skin.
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
    // Setting SkinName directly skips config.ini; SetActive then loads exactly this name.
    manager.SkinName = QStringLiteral("Topaz");
    try {
        manager.SetActive(true);
        // This point is reached only if SetActive did not throw.
        QFAIL("a broken packed skin must raise an error");
    } catch (const VError& e) {
        // The error text must name the broken file, so a user can tell which file to replace.
        QVERIFY2(e.Text().contains(QStringLiteral("Topaz.asz")), qPrintable(e.Text()));
    }
    // After the failure the manager is off and the application has no sheet: a half-loaded skin
    // leaves nothing behind.
    QVERIFY(!manager.Active());
    QCOMPARE(qApp->styleSheet(), QString());
}

void TestSkin::corruptPackedSkinStopsLoginCreation() {
    LedgerFixture fx;
    // There is no config.ini, so the default name Topaz picks up this unreadable packed file.
    WriteFile(fx.Dir() + QStringLiteral("skin/Topaz.asz"), "garbage");
    TFrmLogin login;
    // Building the login shows exactly one message box, an error with the program title. Its text
    // names the file, and the constructor stops after it.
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
    // The shipped Topaz folder gives a real mix of a sheet and several pictures to pack.
    QList<SkinEntry> entries = SkinPack::ReadFolder(SourceSkins() + QStringLiteral("Topaz"));
    QVERIFY(entries.size() > 5);
    // Sub-folders, empty files and non-ASCII names survive too.
    entries.append({QStringLiteral("deep/er/empty.txt"), QByteArray()});
    entries.append({QStringLiteral("图片/标题.png"), QByteArray(3000, '\xAB')});
    // The shipped entries and the two added ones are written out together as the folder that gets
    // packed.
    SkinPack::WriteFolder(entries, source);

    const QString packedFile = work.filePath(QStringLiteral("Topaz.asz"));
    SkinPack::PackFolder(source, packedFile);
    // A loose ceiling: the 3000 added bytes counted uncompressed, 1000 bytes for headers and
    // names, and twice the shipped sheet's size.
    QVERIFY(QFileInfo(packedFile).size() < 3000 + 1000 + QFileInfo(SourceSkins() + "Topaz/Options.dat").size() * 2);
    const QString back = work.filePath(QStringLiteral("back"));
    // ReadPacked goes straight to entries, and WriteFolder puts them back on disk, so the
    // comparison below runs folder against folder.
    SkinPack::WriteFolder(SkinPack::ReadPacked(packedFile), back);

    const QList<SkinEntry> original = SkinPack::ReadFolder(source);
    const QList<SkinEntry> unpacked = SkinPack::ReadFolder(back);
    // The entries are compared by position, so ReadFolder must list the two folders in the same
    // order.
    QCOMPARE(unpacked.size(), original.size());
    for (qsizetype i = 0; i < original.size(); ++i) {
        QCOMPARE(unpacked[i].name, original[i].name);
        // QVERIFY2 on the bytes prints only the entry's name on failure, not up to 3000 bytes of
        // data.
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
    // The shipped skin is copied from the source tree into the fixture's skin folder, and
    // config.ini names it, so the normal selection path loads it.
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
    // The sheet names at least one picture; a count of zero would make the loop above prove
    // nothing.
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
    // The calendar popup gives the date edit its drop-down button, so that part of the skin is
    // drawn as well.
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
    // The calendar gets its parent from addTab, like the table, so the tabs delete both.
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
    // The macro gives the path of the built program. Its skin/ folder is where the build places
    // the shipped skins.
    const QString skinDir = QFileInfo(QStringLiteral(VANTORA_EXE)).absolutePath() + QStringLiteral("/skin/");
    // Topaz is expected there in packed form, holding a sheet named Options.dat.
    const QList<SkinEntry> topaz = SkinPack::ReadPacked(skinDir + QStringLiteral("Topaz.asz"));
    QVERIFY(std::any_of(topaz.begin(), topaz.end(),
                        [](const SkinEntry& e) { return e.name == QLatin1String("Options.dat"); }));
    // Walnut is expected there as a plain folder.
    QVERIFY(QFile::exists(skinDir + QStringLiteral("Walnut/Options.dat")));
}

void TestSkin::sheetsWithoutPropertySettingsStayAsWritten_data() {
    QTest::addColumn<QString>("sheet");
    for (const char* name : {"Topaz", "Walnut"}) {
        // Both shipped sheets are rows, so neither shipped skin may contain anything that the
        // dropping step would remove.
        QFile options(SourceSkins() + QString::fromLatin1(name) + QStringLiteral("/Options.dat"));
        QVERIFY(options.open(QIODevice::ReadOnly));
        QTest::newRow(name) << QString::fromUtf8(options.readAll());
    }
    // The property name appears only inside a comment, inside a quoted value or url, or as part of
    // a longer name, so nothing may be removed.
    QTest::newRow("the name in a comment") << "/* qproperty-maxLength: 2; */ QLineEdit { color: red; }";
    QTest::newRow("the name in a value") << "QLabel { font-family: \"qproperty-x\"; image: url(a;b.png) }";
    QTest::newRow("a property of another name") << "QLineEdit { property-maxLength: 2; xqproperty-text: a }";
    QTest::newRow("empty") << "";
}

void TestSkin::sheetsWithoutPropertySettingsStayAsWritten() {
    QFETCH(QString, sheet);
    // A sheet with no property setting must come back character for character.
    QCOMPARE(SkinEngine::DropPropertySettings(sheet), sheet);
}

void TestSkin::propertySettingsDropped_data() {
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("dropped");
    // Only the declaration goes; the selector and the braces stay.
    QTest::newRow("alone") << "QLineEdit#s_beizhu{qproperty-maxLength:2}"
                           << "QLineEdit#s_beizhu{}";
    QTest::newRow("among others") << "QLineEdit { color: red; qproperty-maxLength: 2; background: white }"
                                  << "QLineEdit { color: red; background: white }";
    // The last declaration has no semicolon of its own. It goes, and the semicolon of the one
    // before it stays.
    QTest::newRow("last, no semicolon") << "QPlainTextEdit{color:red;qproperty-maximumBlockCount:1}"
                                        << "QPlainTextEdit{color:red;}";
    QTest::newRow("two rules") << "QLineEdit{qproperty-maxLength:2;}\nQLabel{qproperty-text:'x'}"
                               << "QLineEdit{}\nQLabel{}";
    // Both the letter case of the qproperty prefix and a backslash before a letter are seen
    // through.
    QTest::newRow("letter case") << "QLineEdit{QProperty-MaxLength:2}"
                                 << "QLineEdit{}";
    QTest::newRow("escaped letter") << "QLineEdit{q\\property-maxLength:2}"
                                    << "QLineEdit{}";
    // A CSS hexadecimal escape, ended by the space after it, is also seen through, and the
    // declaration is dropped.
    QTest::newRow("hexadecimal escape") << "QLineEdit{\\71 property-maxLength:2}"
                                        << "QLineEdit{}";
    // The comment and the blanks in front of the declaration go with it, and a single blank before
    // "color" is left.
    QTest::newRow("comment and blanks before") << "QLineEdit{ /* x */\n\tqproperty-maxLength : 2; color: red}"
                                               << "QLineEdit{ color: red}";
    // Declarations with no selector and no braces are handled too. Everything up to and including
    // the semicolon is removed.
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
    // The semicolon inside the comment must not be taken as the end of a declaration.
    QTest::newRow("after a comment") << "QLineEdit{/*;*/qproperty-maxLength:2}";
    QTest::newRow("text of every edit") << "*{qproperty-plainText:'gone'; qproperty-text:'gone'}";
    // The closing brace inside the quoted font name must not be taken as the end of the QLabel
    // rule.
    QTest::newRow("after a string with a brace") << "QLabel{font-family:\"a}\"}QLineEdit{qproperty-maxLength:2}";
}

void TestSkin::hostileSheetSetsNoProperty() {
    QFETCH(QString, sheet);
    // 200 characters, well past the limits of 2 or 3 that the hostile rows try to set.
    const QString remark = QString(200, u'备');
    const QString diary = QStringLiteral("第一行\n第二行\n第三行");
    // Both edits are children of the window, so each Widgets value deletes them when it goes.
    struct Widgets {
        QWidget window;
        QLineEdit* edit = new QLineEdit(&window);
        QPlainTextEdit* note = new QPlainTextEdit(&window);
    };
    // The texts are set after the limit of 255, then the widgets are shown and polished. A sheet's
    // qproperty settings take effect when a widget is polished, so the lambda is true only if the
    // limit, the remark and the diary all survived.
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
        // Applying the row's sheet straight to the application first proves that the row really
        // changes a property. Otherwise the skin half below would prove nothing.
        qApp->setStyleSheet(sheet); // as Qt applies it: the sheet is hostile
        Widgets w;
        QVERIFY(!intact(w));
        // The direct sheet is cleared before the same text is loaded as a skin.
        qApp->setStyleSheet(QString());
    }
    LedgerFixture fx(false);
    // The raw row is written as the sheet of a folder skin named Hostile, with no pictures.
    WriteFile(fx.Dir() + QStringLiteral("skin/Hostile/Options.dat"), sheet.toUtf8());
    TsSkinManager manager;
    manager.SkinName = QStringLiteral("Hostile");
    manager.SetActive(true);
    QVERIFY(manager.Active());
    Widgets w;
    // The same sheet, loaded through the skin, must leave the limit and both texts untouched.
    QVERIFY(intact(w));
}

// The three ways a skin's sheet used to change more than the look: the remark cut to 2 characters, the diary to
// one line, and a limit on every edit that broke the pre-filled login.
void TestSkin::hostileSkinLeavesTextsLimitsAndLoginIntact() {
    LedgerFixture fx;
    // Three rules target properties and the last one only colours dialogs, so the skin still has
    // some effect once the property rules are dropped.
    WriteFile(fx.Dir() + QStringLiteral("skin/Hostile/Options.dat"), "QLineEdit#s_beizhu{qproperty-maxLength:2}\n"
                                                                     "QPlainTextEdit{qproperty-maximumBlockCount:1}\n"
                                                                     "QLineEdit{qproperty-maxLength:3}\n"
                                                                     "QDialog{background-color:#e0e0ff}\n");
    WriteFile(fx.Dir() + QStringLiteral("config.ini"), "[skin]\nname=Hostile\n");
    const QDate day(2024, 5, 6);
    const QString remark = QString(200, u'备');
    const QString diary = QStringLiteral("第一行\n第二行\n第三行");
    // The stored day holds a 200-character remark and a three-line diary, which the hostile rules
    // would have cut to 2 characters and one line.
    AddDay(fx, day, 1.5,
           {{QStringLiteral("R1_fuzhuang"), 1.5},
            {QStringLiteral("R_beizhu"), remark},
            {QStringLiteral("Renote"), diary}});

    // The login's pre-filled account and password are whole, and they log in.
    TFrmLogin login;
    login.show();
    // The hostile skin really is the one applied, so the checks below are made under it.
    QCOMPARE(SkinEngine::AppliedSkin(), QStringLiteral("Hostile"));
    // The pre-filled account and password are longer than the three characters the QLineEdit rule
    // would allow, and they come through whole.
    QCOMPARE(login.sEdit1->text(), QStringLiteral("Tobrin"));
    QCOMPARE(login.sEdit2->text(), QStringLiteral("735"));
    // Logging in with the pre-filled values is accepted, and no message box is shown.
    login.sBitBtn2->click();
    QCOMPARE(login.result(), int(QDialog::Accepted));
    QVERIFY(Boxes().History().isEmpty());

    TFrmMain window;
    window.show();
    // Choosing the day loads its stored record into the main window's fields.
    window.sMonthCalendar1->SetDate(day);
    QCOMPARE(window.s_beizhu->maxLength(), 255);
    QCOMPARE(window.s_beizhu->text(), remark);
    QCOMPARE(window.s_note->toPlainText(), diary);
    // The amount edit keeps its own limit of 8, not the 3 that the hostile QLineEdit rule sets.
    QCOMPARE(window.AmountEdit(0)->maxLength(), 8);
    window.btnsave->click();
    // Saving succeeds, and the database then holds the full remark and diary, not cut-down copies.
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
    // The manager is declared outside the if, so the skin stays applied while the field is shown
    // and checked.
    TsSkinManager manager;
    if (!name.isEmpty()) {
        SkinPack::WriteFolder(SkinPack::ReadFolder(SourceSkins() + name), fx.Dir() + QStringLiteral("skin/") + name);
        manager.SkinName = name;
        manager.SetActive(true);
        QVERIFY(manager.Active());
    }
    DateField field;
    field.show();
    // DropDown opens the calendar, so its navigation buttons exist and have been styled before
    // they are looked up.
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
        // Both images are converted to ARGB32 before comparing, so only the pixels count and not
        // the pixel format.
        const QImage shown = button->icon().pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
        // With no skin, the button must show the style's own arrow. With a skin, it must show that
        // skin's picture, read from the source tree at the same size.
        const QIcon expected = name.isEmpty()
                                   ? field.Calendar()->style()->standardIcon(arrow.standard, nullptr, field.Calendar())
                                   : QIcon(SourceSkins() + name + u'/' + QLatin1String(arrow.picture));
        QCOMPARE(shown, expected.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32));
    }
}

void TestSkin::readsOnlyRegularFilesOfBoundedSize_data() {
    QTest::addColumn<QString>("kind");
    // FileCheck values are stored as int here and compared as int below.
    QTest::addColumn<int>("check"); // FileCheck
    QTest::newRow("small file") << "small" << int(FileCheck::Read);
    QTest::newRow("empty file") << "empty" << int(FileCheck::Read);
    QTest::newRow("exactly the limit") << "limit" << int(FileCheck::Read);
    QTest::newRow("one byte over") << "over" << int(FileCheck::TooLarge);
    // The sparse file is one TiB long, so its length alone must make it TooLarge before any
    // reading.
    QTest::newRow("large sparse file") << "sparse" << int(FileCheck::TooLarge);
    // A link to a regular file is followed and read. A dangling link counts as Missing, not as an
    // error of another kind.
    QTest::newRow("link to a file") << "link" << int(FileCheck::Read);
    QTest::newRow("missing") << "missing" << int(FileCheck::Missing);
    QTest::newRow("dangling link") << "dangling" << int(FileCheck::Missing);
    QTest::newRow("folder") << "folder" << int(FileCheck::NotRegular);
    // A pipe, a link to a pipe and a character device are all refused by their type. Opening a
    // pipe for reading would wait for a writer, and /dev/zero never ends.
    QTest::newRow("pipe") << "pipe" << int(FileCheck::NotRegular);
    QTest::newRow("link to a pipe") << "pipe link" << int(FileCheck::NotRegular);
    QTest::newRow("link to /dev/zero") << "zero" << int(FileCheck::NotRegular);
    QTest::newRow("/dev/zero itself") << "/dev/zero" << int(FileCheck::NotRegular);
    // A file that says it is empty and is not: read to its end, within the limit.
    QTest::newRow("/proc file") << "/proc/self/status" << int(FileCheck::Read);
}

void TestSkin::readsOnlyRegularFilesOfBoundedSize() {
    QFETCH(QString, kind);
    QFETCH(int, check);
    // 1000 bytes; the limit row writes exactly this many and the over row one more.
    constexpr qint64 limit = 1000;
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("config.ini"));
    QByteArray bytes;
    if (kind == u"small" || kind == u"link")
        bytes = "[skin]\nname=Walnut\n";
    else if (kind == u"limit")
        bytes = QByteArray(limit, 'a');
    else if (kind == u"over")
        bytes = QByteArray(limit + 1, 'a');
    if (kind == u"small" || kind == u"empty" || kind == u"limit" || kind == u"over")
        WriteFile(path, bytes);
    else if (kind == u"sparse")
        WriteSparse(path, qint64(1) << 40);
    else if (kind == u"link") {
        WriteFile(dir.filePath(QStringLiteral("real.ini")), bytes);
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("real.ini")), path));
    } else if (kind == u"dangling")
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone.ini")), path));
    else if (kind == u"folder")
        QVERIFY(QDir().mkpath(path));
    else if (kind == u"pipe")
        MakePipe(path);
    else if (kind == u"pipe link") {
        MakePipe(dir.filePath(QStringLiteral("pipe")));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("pipe")), path));
    } else if (kind == u"zero")
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    else if (kind.startsWith(u'/'))
        path = kind;
    // A /proc file reports a size of zero but holds text, so it gets a larger limit of 64 KiB to
    // be read to its end.
    const qint64 pathLimit = kind == u"/proc/self/status" ? 64 * 1024 : limit;

    // CheckRegularFile only looks at the path, while ReadRegularFile opens and reads it. Both must
    // reach the same verdict.
    QCOMPARE(int(CheckRegularFile(path, pathLimit)), kind == u"/proc/self/status" ? int(FileCheck::Read) : check);
    const FileContents contents = ReadRegularFile(path, pathLimit);
    QCOMPARE(int(contents.check), check);
    // Every refusal comes back with empty bytes, so a caller never sees a partial read.
    if (contents.check != FileCheck::Read)
        QVERIFY(contents.bytes.isEmpty());
    else if (kind.startsWith(u'/'))
        QVERIFY(contents.bytes.contains("Name:"));
    else
        QCOMPARE(contents.bytes, bytes);
}

void TestSkin::sheetsWithByteOrderMarks_data() {
    QTest::addColumn<int>("encoding"); // QStringConverter::Encoding
    QTest::addColumn<bool>("packedSkin");
    // Each of the three encodings is tried in both the folder and the packed form, giving six
    // rows.
    for (bool packedSkin : {false, true}) {
        const char* form = packedSkin ? "packed" : "folder";
        QTest::addRow("%s, utf-8 with a mark", form) << int(QStringConverter::Utf8) << packedSkin;
        QTest::addRow("%s, utf-16 le with a mark", form) << int(QStringConverter::Utf16LE) << packedSkin;
        QTest::addRow("%s, utf-16 be with a mark", form) << int(QStringConverter::Utf16BE) << packedSkin;
    }
}

void TestSkin::sheetsWithByteOrderMarks() {
    QFETCH(int, encoding);
    QFETCH(bool, packedSkin);
    LedgerFixture fx(false);
    const QString sheet = QStringLiteral("/* 琥珀 */ QDialog { background-image: url(pics/ground.png); }");
    // The int from the row is cast back to QStringConverter::Encoding, and the encoder is asked to
    // write the byte-order mark.
    QStringEncoder encoder(QStringConverter::Encoding(encoding), QStringConverter::Flag::WriteBom);
    const QList<SkinEntry> skin{{QStringLiteral("Options.dat"), encoder(sheet)},
                                {QStringLiteral("pics/ground.png"), QByteArray("picture")}};
    const QString skinDir = fx.Dir() + QStringLiteral("skin/");
    if (packedSkin)
        WriteFile(skinDir + QStringLiteral("Topaz.asz"), SkinPack::Pack(skin));
    else
        SkinPack::WriteFolder(skin, skinDir + QStringLiteral("Topaz"));
    TsSkinManager manager;
    SelectSkin(manager);
    QVERIFY(manager.Active());
    // Decoded, and the mark itself is no part of the sheet.
    QVERIFY2(qApp->styleSheet().startsWith(QStringLiteral("/* 琥珀 */ QDialog")), qPrintable(qApp->styleSheet()));
}

void TestSkin::packedSkinLimits_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");
    const QByteArray magic(SkinPack::kMagic, sizeof SkinPack::kMagic);
    const QByteArray sheet = "QDialog {}";
    // Zero-filled data deflates to very little, so these streams are made once and reused by
    // several rows.
    const QByteArray mib = Deflated(QByteArray(1 << 20, '\0'));
    const QByteArray eightMib = Deflated(QByteArray(8 << 20, '\0'));
    const QByteArray sixtyFourMib = Deflated(QByteArray(64 << 20, '\0'));
    // A sheet of exactly 1 MiB is accepted and one byte more is refused; pictures get the same
    // boundary at 8 MiB below.
    QTest::newRow("sheet of 1 MiB") << magic + U32(1) + Entry("Options.dat", 1 << 20, mib) << true;
    QTest::newRow("sheet over 1 MiB") << magic + U32(1) +
                                             Entry("Options.dat", (1 << 20) + 1,
                                                   Deflated(QByteArray((1 << 20) + 1, '\0')))
                                      << false;
    QTest::newRow("picture of 8 MiB") << magic + U32(2) + Entry("Options.dat", sheet.size(), Deflated(sheet)) +
                                             Entry("a.png", 8 << 20, eightMib)
                                      << true;
    QTest::newRow("picture over 8 MiB") << magic + U32(2) + Entry("Options.dat", sheet.size(), Deflated(sheet)) +
                                               Entry("a.png", (8 << 20) + 1, Deflated(QByteArray((8 << 20) + 1, 'x')))
                                        << false;
    // 48 entries of 64 MiB: 3 GB once inflated, refused by the first entry's declared size.
    QByteArray bomb = magic + U32(48);
    for (int i = 0; i < 48; ++i)
        bomb += Entry("p" + QByteArray::number(i) + ".png", 64 << 20, sixtyFourMib);
    QTest::newRow("48 entries of 64 MiB") << bomb << false;
    // Within every entry's limit, over the total: refused before any is inflated.
    QByteArray total = magic + U32(9);
    for (int i = 0; i < 9; ++i)
        total += Entry("p" + QByteArray::number(i) + ".png", 8 << 20, eightMib);
    QTest::newRow("9 pictures of 8 MiB") << total << false;
    // Eight entries: a 1 MiB sheet, six 8 MiB pictures and a seventh picture that is smaller.
    QByteArray exact = magic + U32(8) + Entry("Options.dat", 1 << 20, mib);
    for (int i = 0; i < 7; ++i)
        exact += Entry("p" + QByteArray::number(i) + ".png", i == 6 ? 7 << 20 : 8 << 20,
                       i == 6 ? Deflated(QByteArray(7 << 20, '\0')) : eightMib);
    QTest::newRow("exactly 64 MiB in all") << exact << true;
    // A stream that inflates to more than the entry declares stops at the declared size.
    QTest::newRow("declares 1 KiB, holds 64 MiB") << magic + U32(1) + Entry("Options.dat", 1024, sixtyFourMib) << false;
    // 4097 empty entries are refused on the number of entries alone, although each one is tiny.
    QByteArray many = magic + U32(4097);
    for (int i = 0; i < 4097; ++i)
        many += Entry("p" + QByteArray::number(i), 0, Deflated(QByteArray()));
    QTest::newRow("4097 entries") << many << false;
}

void TestSkin::packedSkinLimits() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    QList<SkinEntry> entries;
    try {
        // The name passed to Unpack appears in any error message, which the catch below checks.
        entries = SkinPack::Unpack(bytes, QStringLiteral("Topaz.asz"));
        QVERIFY(valid);
    } catch (const VError& e) {
        QVERIFY2(!valid, qPrintable(e.Text()));
        QVERIFY(e.Text().contains(QStringLiteral("Topaz.asz")));
        // A refused row ends here, after its message has been checked.
        return;
    }
    // What loads packs again, and what does not cannot be packed.
    QCOMPARE(SkinPack::Unpack(SkinPack::Pack(entries), QStringLiteral("again")).size(), entries.size());
    // A picture of 8 MiB plus one byte makes Pack throw, so Pack refuses what Unpack would refuse.
    entries.append({QStringLiteral("one-more.png"), QByteArray((8 << 20) + 1, 'x')});
    QVERIFY_THROWS_EXCEPTION(VError, SkinPack::Pack(entries));
}

void TestSkin::folderSkinLimits_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("within");
    QTest::newRow("as shipped") << "" << true;
    QTest::newRow("picture a pipe") << "pipe" << false;
    QTest::newRow("picture a pipe in a sub-folder") << "deep pipe" << false;
    QTest::newRow("picture a link to /dev/zero") << "zero" << false;
    // The picture and sheet rows go over the per-file limits of 8 MiB and 1 MiB; the "many" row
    // goes over the file count.
    QTest::newRow("picture of 9 MiB") << "large picture" << false;
    QTest::newRow("sheet of 2 MiB") << "large sheet" << false;
    QTest::newRow("4097 files") << "many" << false;
    // A dangling link and a link to / leave the folder within its limits: the dangling link is not
    // counted against it, and the folder link is not followed.
    QTest::newRow("a dangling link") << "dangling" << true;
    QTest::newRow("a link to a folder is not walked") << "folder link" << true;
}

void TestSkin::folderSkinLimits() {
    QFETCH(QString, kind);
    QFETCH(bool, within);
    LedgerFixture fx(false);
    const QString folder = fx.Dir() + QStringLiteral("skin/Walnut/");
    // A fresh copy of the shipped Walnut is made for each row, which then changes one file or adds
    // one.
    SkinPack::WriteFolder(SkinPack::ReadFolder(SourceSkins() + QStringLiteral("Walnut")), folder);
    WriteFile(fx.Dir() + QStringLiteral("config.ini"), "[skin]\nname=Walnut\n");
    if (kind == u"pipe")
        MakePipe(folder + QStringLiteral("extra.png"));
    else if (kind == u"deep pipe")
        MakePipe(folder + QStringLiteral("a/b/extra.png"));
    else if (kind == u"zero")
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), folder + QStringLiteral("extra.png")));
    else if (kind == u"large picture")
        WriteSparse(folder + QStringLiteral("button.png"), qint64(9) << 20);
    else if (kind == u"large sheet")
        WriteFile(folder + QStringLiteral("Options.dat"), QByteArray(2 << 20, ' '));
    else if (kind == u"many")
        for (int i = 0; i < 4097; ++i)
            WriteFile(folder + QStringLiteral("many/%1.png").arg(i), QByteArray());
    else if (kind == u"dangling")
        QVERIFY(QFile::link(folder + QStringLiteral("gone.png"), folder + QStringLiteral("extra.png")));
    else if (kind == u"folder link")
        QVERIFY(QFile::link(QStringLiteral("/"), folder + QStringLiteral("root")));
    // FolderWithinLimits must agree with the row. The selection below must then agree with it.
    QCOMPARE(SkinPack::FolderWithinLimits(folder), within);
    TsSkinManager manager;
    SelectSkin(manager);
    // A skin beyond its limits is no skin: the standard look, without a word.
    QCOMPARE(manager.Active(), within);
    QCOMPARE(SkinEngine::AppliedSkin(), within ? QStringLiteral("Walnut") : QString());
    QVERIFY(Boxes().History().isEmpty());
}

void TestSkin::packedSkinUnpackedOncePerRun() {
    LedgerFixture fx;
    PlacePackedSkin(fx.Dir() + QStringLiteral("skin/"), QStringLiteral("Topaz"), QStringLiteral("first"));
    // The run folder may already hold unpackings from earlier tests in this process, so only the
    // growth is counted.
    const int before = Unpackings();
    {
        // The login and the main window each activate the skin; the packed file is unpacked once.
        TFrmLogin login;
        TFrmMain main;
        QVERIFY(login.sSkinManager2->Active());
        QVERIFY(main.sSkinManager1->Active());
    }
    // Two activations of the same file lead to a single unpacking.
    QCOMPARE(Unpackings(), before + 1);
    const QString folder = RunFolder::Path();
    QVERIFY(folder.startsWith(QDir::tempPath() + u'/'));
    // The run folder lies in the temp folder, its name carries this process's id, and only its
    // owner may enter it.
    QVERIFY(
        QDir(folder).dirName().startsWith(QStringLiteral("vantora-skin-%1-").arg(QCoreApplication::applicationPid())));
    QCOMPARE(Mode(folder), 0700);
    QVERIFY(qApp->styleSheet().contains(QStringLiteral("/* first */")));
    // The applied sheet refers to paths inside the run folder, where the unpacked pictures are.
    QVERIFY(qApp->styleSheet().contains(folder));

    // Another packed file in its place is unpacked anew, beside the first: pictures still shown stay.
    PlacePackedSkin(fx.Dir() + QStringLiteral("skin/"), QStringLiteral("Topaz"), QStringLiteral("second one"));
    TsSkinManager again;
    SelectSkin(again);
    QCOMPARE(Unpackings(), before + 2);
    QVERIFY(qApp->styleSheet().contains(QStringLiteral("/* second one */")));
}

void TestSkin::leftoverRunFolders_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("removed");
    QTest::newRow("killed run, lock free") << "lock free" << true;
    QTest::newRow("killed before its lock") << "no lock" << true;
    QTest::newRow("run alive, lock held") << "lock held" << false;
    QTest::newRow("run alive before its lock") << "alive" << false;
    QTest::newRow("a link to a folder") << "link" << false;
    QTest::newRow("a file of that name") << "file" << false;
    QTest::newRow("another user's folder") << "other user" << false;
    QTest::newRow("no process in the name") << "no pid" << false;
    QTest::newRow("an older program's name") << "old name" << false;
    QTest::newRow("another prefix") << "other prefix" << false;
}

void TestSkin::leftoverRunFolders() {
    QFETCH(QString, kind);
    QFETCH(bool, removed);
    // Changing a folder's owner needs root, so that row is skipped for other users.
    if (kind == u"other user" && ::geteuid() != 0)
        QSKIP("making another user's folder needs root");
    QTemporaryDir temp;
    QTemporaryDir elsewhere;
    // The temp folder is pointed at a fresh directory, so RemoveLeftovers sees only the folder
    // this row makes. The compare that follows shows Qt picked up the change.
    const EnvironmentScope tempFolder("TMPDIR", temp.path());
    QCOMPARE(QDir::tempPath(), QDir(temp.path()).canonicalPath());
    // The id of a process that has ended, for names whose run is over. The sleeping process below
    // gives an id that is still running.
    const qint64 ended = EndedProcess();
    QVERIFY(ended > 0);
    QProcess alive;
    alive.start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
    QVERIFY(alive.waitForStarted());
    // The guard kills and reaps the sleeping process on every way out of the test, including a
    // failed check.
    struct Stop {
        QProcess& p;
        ~Stop() {
            p.kill();
            p.waitForFinished();
        }
    } stop{alive};

    // Names follow the run-folder pattern with a process id. The rows below break that pattern in
    // one way each.
    QString name = QStringLiteral("vantora-skin-%1-AbC123").arg(kind == u"alive" ? alive.processId() : ended);
    if (kind == u"no pid")
        name = QStringLiteral("vantora-skin-x-AbC123");
    else if (kind == u"old name")
        name = QStringLiteral("vantora-skin-AbC123");
    else if (kind == u"other prefix")
        name = QStringLiteral("vantora-export-%1-AbC123").arg(ended);
    const QString path = temp.filePath(name);
    int held = -1;
    if (kind == u"link") {
        WriteFile(elsewhere.filePath(QStringLiteral("keep.png")), "picture");
        QVERIFY(QFile::link(elsewhere.path(), path));
    } else if (kind == u"file") {
        WriteFile(path, "not a folder");
    } else {
        // A numbered sub-folder with a sheet, like an unpacking. Its parent folders are made by
        // WriteFile.
        WriteFile(path + QStringLiteral("/1/Options.dat"), "QDialog {}");
        if (kind != u"no lock" && kind != u"alive") {
            WriteFile(path + QStringLiteral("/.lock"), QByteArray());
            if (kind == u"lock held") {
                // flock locks belong to an open file description, so this lock, held while
                // RemoveLeftovers runs, conflicts with any other open of the same file, even from
                // this process.
                held = ::open(QFile::encodeName(path + QStringLiteral("/.lock")).constData(), O_RDWR | O_CLOEXEC);
                QCOMPARE(::flock(held, LOCK_EX | LOCK_NB), 0);
            }
        }
        // The folder is given to a different owner, which should keep it from being removed.
        if (kind == u"other user")
            QCOMPARE(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
    }

    const int count = RunFolder::RemoveLeftovers();
    // The lock is released only after RemoveLeftovers has returned.
    if (held >= 0)
        ::close(held);
    QCOMPARE(count, removed ? 1 : 0);
    // exists follows links, and isSymLink also catches a link that was left in place, so a kept
    // link counts as present.
    QCOMPARE(QFileInfo::exists(path) || QFileInfo(path).isSymLink(), !removed);
    // What a link points to is never touched.
    if (kind == u"link")
        QVERIFY(QFile::exists(elsewhere.filePath(QStringLiteral("keep.png"))));
}

VANTORA_TEST_MAIN(TestSkin)
#include "tst_skin.moc"
