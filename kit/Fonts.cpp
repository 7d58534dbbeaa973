#include "kit/Fonts.h"

#include <QStringList>

QFont SongFont(int pixelHeight, bool bold) {
    QFont font;
    font.setFamilies({QStringLiteral("宋体"), QStringLiteral("Noto Sans CJK SC")});
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    return font;
}

QFont SansFont(int pixelHeight) {
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Noto Sans CJK SC")});
    font.setPixelSize(pixelHeight);
    return font;
}
