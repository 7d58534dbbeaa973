#pragma once
// Opening a web address in the desktop's browser, behind a seam a test can observe.

#include <QString>
#include <QUrl>

#include <functional>

// Asks the desktop to open the address; true when it accepted the request.
bool OpenWebPage(const QString& address);

namespace WebPageSeam {
// Replaces the desktop call (an empty function restores it).
void SetOpener(std::function<bool(const QUrl&)> opener);
} // namespace WebPageSeam
