/*
 * Trims the address, lets QUrl::fromUserInput complete it, and hands valid results to a
 * replaceable opener defaulting to QDesktopServices.
 */
#include "platform/WebPage.h"

#include <QDesktopServices>

Replaceable<WebPageOpener>& TheWebPageOpener() {
    static Replaceable<WebPageOpener> opener([](const QUrl& url) { return QDesktopServices::openUrl(url); });
    return opener;
}

bool OpenWebPage(const QString& address) {
    const QUrl url = QUrl::fromUserInput(address.trimmed());
    if (!url.isValid())
        return false;
    return TheWebPageOpener().Get()(url);
}
