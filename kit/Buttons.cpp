/*
 * Creates the program's named push buttons at fixed geometries, with or without a glyph.
 * MakeSpeedButton is MakeButton with keyboard focus taken away.
 */
#include "kit/Buttons.h"

#include <QPushButton>

QPushButton* MakeButton(QWidget* parent, const QString& name, const QString& caption, const QRect& geometry,
                        const QPixmap& glyph) {
    // A null glyph (the default argument) selects the caption-only constructor, so no empty icon
    // is set.
    auto* button = glyph.isNull() ? new QPushButton(caption, parent) : new QPushButton(glyph, caption, parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    // Enter triggers no button of its own accord.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

QPushButton* MakeSpeedButton(QWidget* parent, const QString& name, const QString& caption, const QRect& geometry) {
    QPushButton* button = MakeButton(parent, name, caption, geometry);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}
