/*
 * Converts outer window sizes of a classic frame into client sizes, and centres windows over their
 * opener, over another window, or on a screen.
 */
#include "kit/Placement.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void FixOuterSize(QWidget* window, int outerWidth, int outerHeight) {
    // For example, the about box's outer size of 408 × 239 becomes a fixed client size of 400 ×
    // 208.
    window->setFixedSize(outerWidth - kFrameExtraWidth, outerHeight - kFrameExtraHeight);
}

void AllowResizeFromOuterSize(QWidget* window, int outerWidth, int outerHeight) {
    window->resize(outerWidth - kFrameExtraWidth, outerHeight - kFrameExtraHeight);
}

void CenterOnScreen(QWidget* window) {
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
}

void CenterOver(QWidget* window, const QWidget* over) {
    if (!over) {
        CenterOnScreen(window);
        return;
    }
    const QRect r = over->frameGeometry();
    window->move(r.center() - QPoint(window->width() / 2, window->height() / 2));
}

void CenterOverOpener(QWidget* window) {
    const QWidget* opener = window->parentWidget() ? window->parentWidget()->window() : QApplication::activeWindow();
    // A window made without an owner may itself be the active window; in that case it is centred
    // on the screen instead of over itself.
    CenterOver(window, opener == window ? nullptr : opener);
}
