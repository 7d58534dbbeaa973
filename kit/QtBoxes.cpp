#include "kit/QtBoxes.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QMessageBox>
#include <QTreeView>

namespace {

// Qt's file model writes sizes and dates in the system's locale, which the program leaves as the machine has it;
// the dialog shows them in the program's own, Chinese one.
class LocalisedFiles : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files || !index.isValid())
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        switch (index.column()) {
        case kSizeColumn:
            if (!files->isDir(source))
                return QLocale().formattedDataSize(files->size(source));
            break;
        case kDateColumn:
            return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
        default:
            break;
        }
        return QIdentityProxyModel::data(index, role);
    }

    // The columns of QFileSystemModel: name, size, kind, date modified.
    static constexpr int kSizeColumn = 1;
    static constexpr int kDateColumn = 3;
};

// The detail view's date column wide enough for the longest date, which Qt would otherwise cut short; the dialog
// grows by as much, so the other columns keep their room.
void FitDateColumn(QFileDialog& dialog) {
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!view)
        return;
    const QString longest = QLocale().toString(QDateTime(QDate(2000, 12, 28), QTime(23, 59, 59)), QLocale::ShortFormat);
    const int wanted = view->fontMetrics().horizontalAdvance(longest) + 24;
    const int shown = view->header()->sectionSize(LocalisedFiles::kDateColumn);
    if (shown >= wanted)
        return;
    view->header()->resizeSection(LocalisedFiles::kDateColumn, wanted);
    dialog.resize(dialog.width() + wanted - shown, dialog.height());
}

QMessageBox::Icon IconOf(BoxIcon icon) {
    switch (icon) {
    case BoxIcon::Information:
        return QMessageBox::Information;
    case BoxIcon::Question:
        return QMessageBox::Question;
    case BoxIcon::Warning:
        return QMessageBox::Warning;
    case BoxIcon::Error:
        return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

} // namespace

BoxAnswer QtBoxPresenter::Show(const ShownBox& box) {
    const QMessageBox::StandardButtons buttons =
        box.buttons == BoxButtons::YesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok;
    QMessageBox dialog(IconOf(box.icon), box.caption, box.text, buttons, QApplication::activeWindow());
    switch (dialog.exec()) {
    case QMessageBox::Yes:
        return BoxAnswer::Yes;
    case QMessageBox::Ok:
        return BoxAnswer::Ok;
    default:
        return box.buttons == BoxButtons::YesNo ? BoxAnswer::No : BoxAnswer::Ok;
    }
}

QString QtBoxPresenter::AskSaveFileName(const SaveFileRequest& request) {
    QFileDialog dialog(QApplication::activeWindow(), request.caption);
    // Qt's own dialog, which speaks the program's language whatever the desktop's is.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    // The dialog owns its proxy model.
    dialog.setProxyModel(new LocalisedFiles(&dialog));
    FitDateColumn(dialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(request.nameFilters);
    dialog.setDefaultSuffix(request.defaultSuffix);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}
