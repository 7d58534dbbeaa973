#include "platform/WebPage.h"

#include <QDesktopServices>

namespace {
std::function<bool(const QUrl&)>& Opener() {
    static std::function<bool(const QUrl&)> opener;
    return opener;
}
} // namespace

bool OpenWebPage(const QString& address) {
    const QUrl url = QUrl::fromUserInput(address.trimmed());
    if (!url.isValid())
        return false;
    if (Opener())
        return Opener()(url);
    return QDesktopServices::openUrl(url);
}

namespace WebPageSeam {
void SetOpener(std::function<bool(const QUrl&)> opener) {
    Opener() = std::move(opener);
}
} // namespace WebPageSeam
