#include "skin/Profile.h"

#include "store/AppDir.h"

#include <QFile>
#include <QStringConverter>
#include <QStringDecoder>

namespace {
// Profile files are plain text: UTF-8 (with or without a byte order mark), else the Chinese ANSI code page.
QString DecodeProfile(const QByteArray& bytes) {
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
    QFile ini(AppDir() + QStringLiteral("config.ini"));
    if (!ini.open(QIODevice::ReadOnly))
        return fallback;
    const QByteArray text = ini.readAll();
    // The file is released before the skin is loaded.
    ini.close();
    return ProfileValue(text, QStringLiteral("skin"), QStringLiteral("name"), fallback);
}
