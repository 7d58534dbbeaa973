#include "skin/Profile.h"

#include "store/AppDir.h"
#include "store/FileRead.h"

#include <QStringConverter>
#include <QStringDecoder>
#include <QStringList>

namespace {
// Far more than any settings file needs; anything larger is no settings file of ours.
constexpr qint64 kMaxProfileBytes = 64 * 1024;

// Profile files are plain text: whatever a byte-order mark names (Notepad's "Unicode" is UTF-16 with one), else
// UTF-8, else the Chinese ANSI code page.
QString DecodeProfile(const QByteArray& bytes) {
    if (std::optional<QString> marked = DecodeMarkedText(bytes))
        return *marked;
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder gbk("GB18030");
    if (gbk.isValid())
        return gbk(bytes);
    return QString::fromLatin1(bytes);
}

QString StripBlanks(const QString& s) {
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && (s[b] == QLatin1Char(' ') || s[b] == QLatin1Char('\t')))
        ++b;
    while (e > b && (s[e - 1] == QLatin1Char(' ') || s[e - 1] == QLatin1Char('\t') || s[e - 1] == QLatin1Char('\r')))
        --e;
    return s.mid(b, e - b);
}
} // namespace

QString ProfileValue(const QByteArray& fileText, const QString& section, const QString& key, const QString& fallback) {
    const QStringList lines = DecodeProfile(fileText).split(QLatin1Char('\n'));
    bool inSection = false;
    bool sectionSeen = false;
    for (const QString& raw : lines) {
        const QString line = StripBlanks(raw);
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype close = line.indexOf(QLatin1Char(']'));
            const QString name = StripBlanks(line.mid(1, close < 0 ? -1 : close - 1));
            // Only the first section of that name counts.
            if (sectionSeen && inSection)
                return fallback;
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
            sectionSeen = sectionSeen || inSection;
            continue;
        }
        if (!inSection || line.startsWith(QLatin1Char(';')))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0 || StripBlanks(line.left(eq)).compare(key, Qt::CaseInsensitive) != 0)
            continue;
        QString value = StripBlanks(line.mid(eq + 1));
        if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
            value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return fallback;
}

QString ReadSkinName() {
    const QString fallback = QStringLiteral("Topaz");
    // A pipe, a device or an oversized file in its place counts as no settings file at all.
    const FileContents ini = ReadRegularFile(AppDir() + QStringLiteral("config.ini"), kMaxProfileBytes);
    if (ini.check != FileCheck::Read)
        return fallback;
    return ProfileValue(ini.bytes, QStringLiteral("skin"), QStringLiteral("name"), fallback);
}
