#include "skin/SkinSheet.h"

namespace {

bool IsHexDigit(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// The sheet with its comments (outside strings) blanked out, position for position: the parser skips them
// between the tokens.
QString CommentsBlanked(const QString& sheet) {
    QString out = sheet;
    QChar quote;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out[i];
        if (c == u'\\') {
            ++i;
        } else if (!quote.isNull()) {
            if (c == quote || c == u'\n')
                quote = QChar(); // an unclosed string ends with its line, as the parser's does
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'/' && i + 1 < out.size() && out[i + 1] == u'*') {
            qsizetype end = out.indexOf(QStringLiteral("*/"), i + 2);
            end = end < 0 ? out.size() : end + 2;
            for (qsizetype k = i; k < end; ++k)
                out[k] = u' ';
            i = end - 1;
        }
    }
    return out;
}

// The first word of a declaration with its escapes resolved, in lower case.
QString DeclarationName(QStringView segment) {
    QString name;
    qsizetype i = 0;
    while (i < segment.size() && segment[i].isSpace())
        ++i;
    while (i < segment.size() && name.size() < 10) {
        QChar c = segment[i];
        if (c == u'\\' && i + 1 < segment.size()) {
            ++i;
            if (IsHexDigit(segment[i])) {
                qsizetype end = i;
                while (end < segment.size() && end - i < 6 && IsHexDigit(segment[end]))
                    ++end;
                const char32_t code = segment.mid(i, end - i).toString().toUInt(nullptr, 16);
                c = code < 0x10000 ? QChar(char16_t(code)) : QChar(u'?');
                i = end;
                if (i < segment.size() && segment[i].isSpace())
                    ++i; // the blank that ends a hexadecimal escape belongs to it
                name += c.toLower();
                continue;
            }
            c = segment[i];
        } else if (c.isSpace() || c == u':') {
            break;
        }
        name += c.toLower();
        ++i;
    }
    return name;
}

} // namespace

namespace SkinEngine {

QString DropPropertySettings(const QString& sheet) {
    static const QString prefix = QStringLiteral("qproperty-");
    const QString text = CommentsBlanked(sheet);
    QString out;
    out.reserve(sheet.size());
    qsizetype start = 0;
    // Segments end at every brace and semicolon, even inside a string or parentheses: every place where the parser
    // may begin a declaration begins a segment here. One that does not open a block is taken for a declaration, at
    // the top level too. Dropping more than a declaration can only happen to a sheet that hides a property setting
    // inside a string.
    const auto endSegment = [&](qsizetype end, QChar delimiter) {
        const bool property =
            delimiter != u'{' && DeclarationName(QStringView(text).mid(start, end - start)).startsWith(prefix);
        if (!property)
            out += QStringView(sheet).mid(start, end - start);
        if (!delimiter.isNull() && !(property && delimiter == u';'))
            out += delimiter;
        start = end + 1;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\\')
            ++i; // an escaped character belongs to the word it is in
        else if (c == u'{' || c == u'}' || c == u';')
            endSegment(i, c);
    }
    if (start < text.size())
        endSegment(text.size(), QChar());
    return out;
}

} // namespace SkinEngine
