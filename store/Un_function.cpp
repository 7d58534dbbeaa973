#include "store/Un_function.h"

#include "store/UDM.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QQueue>
#include <QWidget>

#include <cstdio>

namespace {

struct ProcessValues {
    QString appDir;
    QString curLogName;
    QString connection;
    bool databaseMissing = false;
    bool terminationRequested = false;
};

ProcessValues& Values() {
    static ProcessValues values;
    return values;
}

struct Seam {
    bool scripted = false;
    bool echo = false;
    QQueue<QMessageBox::StandardButton> answers;
    QQueue<QString> fileNames;
    QList<ShownBox> history;
};

Seam& TheSeam() {
    static Seam seam = [] {
        Seam s;
        const QByteArray env = qgetenv("VANTORA_SCRIPTED_BOXES");
        if (!env.isNull()) {
            s.scripted = true;
            s.echo = true;
            for (const QByteArray& word : env.split(',')) {
                const QByteArray w = word.trimmed().toLower();
                if (w == "yes")
                    s.answers.enqueue(QMessageBox::Yes);
                else if (w == "no")
                    s.answers.enqueue(QMessageBox::No);
                else if (w == "ok")
                    s.answers.enqueue(QMessageBox::Ok);
            }
        }
        return s;
    }();
    return seam;
}

const char* IconName(BoxIcon icon) {
    switch (icon) {
    case BoxIcon::Information:
        return "information";
    case BoxIcon::Question:
        return "question";
    case BoxIcon::Error:
        return "error";
    }
    return "?";
}

} // namespace

QString ApplicationTitle() {
    return QStringLiteral("Pavoline家庭理财通-Tobrinv1.0");
}

QString AppDir() {
    ProcessValues& v = Values();
    if (v.appDir.isEmpty()) {
        QString dir = QCoreApplication::applicationDirPath();
        if (!dir.endsWith(u'/'))
            dir += u'/';
        return dir;
    }
    return v.appDir;
}

void SetAppDir(const QString& dir) {
    QString d = dir;
    if (!d.isEmpty() && !d.endsWith(u'/'))
        d += u'/';
    Values().appDir = d;
}

QString& CurLogName() {
    return Values().curLogName;
}
QString ConnectionString() {
    return Values().connection;
}
bool DatabaseMissing() {
    return Values().databaseMissing;
}

void ResetProcessValues() {
    ProcessValues& v = Values();
    v.curLogName.clear();
    v.connection.clear();
    v.databaseMissing = false;
    v.terminationRequested = false;
}

void ConnectDatabase() {
    ProcessValues& v = Values();
    v.connection = AppDir() + QStringLiteral("vantora.dll");
    if (!QFileInfo::exists(v.connection)) {
        v.databaseMissing = true;
        return;
    }
    try {
        FrmDM->CloseConnection();
        FrmDM->OpenConnection(v.connection);
    } catch (...) {
        // The first attempt fails silently; the data module's second attempt reports the error.
    }
}

void RequestTermination() {
    Values().terminationRequested = true;
    // A modal loop that sees the request ends with Cancel.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
    }
    QCoreApplication::quit();
}

bool TerminationRequested() {
    return Values().terminationRequested;
}

QString TrimText(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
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

QMessageBox::StandardButton ShowBox(const QString& text, const QString& caption, BoxIcon icon,
                                    QMessageBox::StandardButtons buttons) {
    Seam& seam = TheSeam();
    if (seam.scripted) {
        seam.history.append({text, caption, icon, buttons});
        if (seam.echo) {
            std::printf("BOX\t%s\t%s\t%s\n", IconName(icon), caption.toUtf8().constData(), text.toUtf8().constData());
            std::fflush(stdout);
        }
        QMessageBox::StandardButton answer = seam.answers.isEmpty() ? QMessageBox::NoButton : seam.answers.dequeue();
        if (answer == QMessageBox::NoButton || !(buttons & answer))
            answer = (buttons & QMessageBox::Ok) ? QMessageBox::Ok : QMessageBox::No;
        return answer;
    }
    QMessageBox box(icon == BoxIcon::Information ? QMessageBox::Information
                    : icon == BoxIcon::Question  ? QMessageBox::Question
                                                 : QMessageBox::Critical,
                    caption, text, buttons, QApplication::activeWindow());
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void ShowPrompt(const QString& text) {
    ShowBox(text, QStringLiteral("系统提示"), BoxIcon::Information);
}

bool AskQuestion(const QString& text) {
    return ShowBox(text, QStringLiteral("系统提示"), BoxIcon::Question, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

QString StandardErrorText(const QString& text) {
    if (!text.isEmpty() && text.back() > u'.')
        return text + u'.';
    return text;
}

void ShowStandardError(const QString& text) {
    ShowBox(StandardErrorText(text), ApplicationTitle(), BoxIcon::Error);
}

QString AskSaveFileName(const QStringList& nameFilters, const QString& defaultSuffix) {
    Seam& seam = TheSeam();
    if (seam.scripted)
        return seam.fileNames.isEmpty() ? QString() : seam.fileNames.dequeue();
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(nameFilters);
    dialog.setDefaultSuffix(defaultSuffix);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

namespace BoxSeam {
void SetScripted(bool on) {
    TheSeam().scripted = on;
}
bool Scripted() {
    return TheSeam().scripted;
}
void QueueAnswer(QMessageBox::StandardButton answer) {
    TheSeam().answers.enqueue(answer);
}
void QueueFileName(const QString& name) {
    TheSeam().fileNames.enqueue(name);
}
const QList<ShownBox>& History() {
    return TheSeam().history;
}
void ClearHistory() {
    TheSeam().history.clear();
    TheSeam().answers.clear();
    TheSeam().fileNames.clear();
}
} // namespace BoxSeam
