#pragma once
// Length limits that never split a character. QLineEdit cuts a pasted or set text at its maximum length in UTF-16
// units, which can leave the first half of a surrogate pair (an emoji, a rare Han character) at the cut; the text
// then holds half a character, and so would the ledger.

class QLineEdit;

// Drops any half of a surrogate pair from the edit's text whenever it changes, so a cut falls one unit earlier:
// 254 units instead of 255 when the 255th would split a pair.
void KeepCharactersWhole(QLineEdit* edit);

// Sets the edit's maximum length and keeps characters whole.
void SetLengthLimit(QLineEdit* edit, int limit);
