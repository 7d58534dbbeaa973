/*
 * Keeps the process-wide values in one struct built on first use through Values(), so each
 * accessor hands out a reference into the same storage and ResetProcessValues can restore it in
 * place. RequestTermination sets the flag that TerminationRequested reads, runs any hook given to
 * SetTerminationHook, then quits the Qt event loop. The remaining helpers trim blank characters
 * from text and convert between "yyyy-MM-dd" text and QDate.
 */
#include "store/Un_function.h"

#include <QCoreApplication>

namespace {

struct ProcessValues {
    QString curLogName;
    QString connection;
    bool databaseMissing = false;
    bool terminationRequested = false;
    std::function<void()> terminationHook;
};

ProcessValues& Values() {
    // A function-local static: it is built on the first call, and every accessor shares it.
    static ProcessValues values;
    return values;
}

} // namespace

QString& CurLogName() {
    return Values().curLogName;
}
QString& ConnectionString() {
    return Values().connection;
}
bool& DatabaseMissing() {
    return Values().databaseMissing;
}

void ResetProcessValues() {
    ProcessValues& v = Values();
    v.curLogName.clear();
    v.connection.clear();
    v.databaseMissing = false;
    // The termination hook is left as it was set; only the values go back to their start.
    v.terminationRequested = false;
}

void RequestTermination() {
    Values().terminationRequested = true;
    // An empty std::function is skipped, because calling it would throw std::bad_function_call.
    if (Values().terminationHook)
        Values().terminationHook();
    QCoreApplication::quit();
}

bool TerminationRequested() {
    return Values().terminationRequested;
}

void SetTerminationHook(std::function<void()> hook) {
    Values().terminationHook = std::move(hook);
}

QString TrimText(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Code 32 is the space, so control characters count as blank too. For "  \tab " begin stops at
    // 3 and end at 5, giving "ab". All-blank text ends with begin equal to end and yields an empty
    // string.
    while (begin < end && text[begin].unicode() <= 32)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

QDate DateParam(const QString& isoText) {
    // The usual text, ten digits and dashes, read directly: the general parser costs microseconds per date, which
    // adds up over the rows of a long listing. Anything else, and any date this finds invalid, takes that parser.
    if (isoText.size() == 10 && isoText[4] == u'-' && isoText[7] == u'-') {
        int parts[3] = {0, 0, 0};
        const int starts[3] = {0, 5, 8};
        const int lengths[3] = {4, 2, 2};
        bool digits = true;
        for (int p = 0; p < 3 && digits; ++p) {
            for (int i = starts[p]; i < starts[p] + lengths[p]; ++i) {
                const char16_t c = isoText[i].unicode();
                digits = digits && c >= u'0' && c <= u'9';
                parts[p] = parts[p] * 10 + (c - u'0');
            }
        }
        if (digits) {
            // A month of 13 or a "2024-02-30" gives an invalid QDate here, so the text falls
            // through to fromString, which rejects it too and throws.
            const QDate direct(parts[0], parts[1], parts[2]);
            if (direct.isValid())
                return direct;
        }
    }
    const QDate date = QDate::fromString(isoText, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        throw VError(QStringLiteral("'%1' is not a valid date").arg(isoText));
    return date;
}

QString DateText(QDate date) {
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}
