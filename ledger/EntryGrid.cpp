#include "ledger/EntryGrid.h"

#include "kit/TextLimits.h"

#include <QLabel>
#include <QLineEdit>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <algorithm>

namespace {

constexpr std::array<int, 7> kEditX{47, 175, 303, 431, 559, 687, 815};
constexpr std::array<int, 7> kEditY{29, 59, 89, 120, 150, 181, 211};
constexpr std::array<int, 7> kLabelX{14, 139, 270, 398, 526, 654, 782};
constexpr int kEditWidth = 68;
constexpr int kEditHeight = 21;
constexpr int kLabelDrop = 3; // labels sit 3 pixels below their edit's top

// The other-amount's own place on the bottom line.
constexpr QPoint kOtherEdit{50, 242};
constexpr QPoint kOtherLabel{17, 245};

// The few places the stored layout does not put on the grid lines.
int EditX(const ExpenseCategory& c) {
    if (QLatin1StringView(c.column) == QLatin1StringView("R1_shipin"))
        return 49;
    return kEditX[c.gridColumn - 1];
}

int LabelX(const ExpenseCategory& c) {
    const QLatin1StringView column(c.column);
    if (column == QLatin1StringView("R1_shipin"))
        return 16;
    if (column == QLatin1StringView("R2_shucai"))
        return 142;
    return kLabelX[c.gridColumn - 1];
}

} // namespace

void EntryGrid::Build(QWidget* box) {
    const auto& categories = Categories();
    for (std::size_t i = 0; i < categories.size(); ++i) {
        const ExpenseCategory& c = categories[i];
        auto* edit = new QLineEdit(box);
        edit->setObjectName(c.Edit());
        SetLengthLimit(edit, kAmountEntryLimit);
        // Amounts are typed as plain characters only; no input method composes text here.
        edit->setAttribute(Qt::WA_InputMethodEnabled, false);
        // A longer text written by the program may shrink by editing but never grow past what it holds.
        QObject::connect(edit, &QLineEdit::textEdited, edit,
                         [edit] { edit->setMaxLength(std::max<int>(kAmountEntryLimit, int(edit->text().size()))); });
        auto* label = new QLabel(c.Label(), box);
        label->setObjectName(QStringLiteral("lbl_") + c.Edit());
        if (c.gridColumn == 0) {
            edit->setGeometry(kOtherEdit.x(), kOtherEdit.y(), kEditWidth, kEditHeight);
            label->move(kOtherLabel);
        } else {
            const int y = kEditY[c.gridRow - 1];
            edit->setGeometry(EditX(c), y, kEditWidth, kEditHeight);
            label->move(LabelX(c), y + kLabelDrop);
        }
        label->adjustSize();
        label->setBuddy(edit);
        edits[i] = edit;
    }

    std::array<std::size_t, kCategoryCount> byTab{};
    for (std::size_t i = 0; i < byTab.size(); ++i)
        byTab[i] = i;
    std::sort(byTab.begin(), byTab.end(),
              [&](std::size_t a, std::size_t b) { return categories[a].tabOrder < categories[b].tabOrder; });
    for (std::size_t i = 1; i < byTab.size(); ++i)
        QWidget::setTabOrder(edits[byTab[i - 1]], edits[byTab[i]]);
}

QLineEdit* EntryGrid::LastInTabOrder() const {
    const auto& categories = Categories();
    std::size_t last = 0;
    for (std::size_t i = 1; i < categories.size(); ++i)
        if (categories[i].tabOrder > categories[last].tabOrder)
            last = i;
    return edits[last];
}

void SetAmountText(QLineEdit* edit, const QString& text) {
    // QLineEdit cuts any text to its limit, so the limit makes room for what the program writes.
    edit->setMaxLength(std::max<int>(kAmountEntryLimit, int(text.size())));
    edit->setText(text);
    // Like a stored amount in a narrow edit: its start is what shows.
    edit->setCursorPosition(0);
}
