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
    // A Latin sans, and the simplified Chinese face named for the glyphs it lacks: a face the system picked could
    // give Chinese its Japanese forms.
    font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK SC")});
    font.setPixelSize(pixelHeight);
    return font;
}
