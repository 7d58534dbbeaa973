#pragma once
// What of a skin's style sheet is applied: its look only.

#include <QString>

namespace SkinEngine {
// The sheet without any "qproperty-" declaration. Such a declaration sets a Qt property of the widgets it selects,
// not their look: qproperty-maxLength cuts the remark or the pre-filled login, qproperty-maximumBlockCount drops
// diary lines. A declaration counts by its name as Qt's style sheet parser reads it: comments, blanks, escapes
// and letter case do not hide it. Everything else stays as written.
QString DropPropertySettings(const QString& sheet);
} // namespace SkinEngine
