#pragma once
// Opening a web address in the desktop's browser, behind a seam a test can observe.

#include "store/Seam.h"

#include <QString>
#include <QUrl>

#include <functional>

// Asks the desktop to open the address; true when it accepted the request.
bool OpenWebPage(const QString& address);

// How an address is handed to the desktop (QDesktopServices by default).
using WebPageOpener = std::function<bool(const QUrl&)>;
Replaceable<WebPageOpener>& TheWebPageOpener();
