#pragma once
// The buttons of every window: a caption, an optional glyph, a fixed place, and no reaction to Enter.

#include <QPixmap>
#include <QRect>
#include <QString>

class QPushButton;
class QWidget;

QPushButton* MakeButton(QWidget* parent, const QString& name, const QString& caption, const QRect& geometry,
                        const QPixmap& glyph = {});
// A flat tool-bar button: like MakeButton, but it never takes the keyboard focus.
QPushButton* MakeSpeedButton(QWidget* parent, const QString& name, const QString& caption, const QRect& geometry);
