#include "kit/TextLimits.h"

#include <QLineEdit>
#include <QValidator>

namespace {

// A validator only in name: it accepts every text, after dropping the halves of surrogate pairs. QLineEdit asks it
// after every change, after its own cut, and takes the text it hands back.
class WholeCharacters : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& text, int& position) const override {
        for (qsizetype i = 0; i < text.size();) {
            const bool paired = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
            if (paired) {
                i += 2;
            } else if (text[i].isSurrogate()) {
                text.remove(i, 1);
                if (i < position)
                    --position;
            } else {
                ++i;
            }
        }
        return Acceptable;
    }
};

} // namespace

void KeepCharactersWhole(QLineEdit* edit) {
    edit->setValidator(new WholeCharacters(edit));
}

void SetLengthLimit(QLineEdit* edit, int limit) {
    edit->setMaxLength(limit);
    KeepCharactersWhole(edit);
}
