// Packs a skin folder into one ".asz" file, or unpacks one again.
//   packskin <skin folder> <file.asz>
//   packskin -x <file.asz> <folder>
#include "skin/SkinPack.h"
#include "store/VError.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    try {
        if (args.size() == 3 && args[0] == QLatin1String("-x")) {
            SkinPack::WriteFolder(SkinPack::ReadPacked(args[1]), args[2]);
            return 0;
        }
        if (args.size() == 2) {
            SkinPack::PackFolder(args[0], args[1]);
            return 0;
        }
        std::fprintf(stderr, "usage: packskin <skin folder> <file.asz>\n       packskin -x <file.asz> <folder>\n");
        return 2;
    } catch (const VError& e) {
        std::fprintf(stderr, "packskin: %s\n", e.what());
        return 1;
    }
}
