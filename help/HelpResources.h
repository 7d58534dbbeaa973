#pragma once
// The pictures of the help window and the about box, compiled into the program.

#include <QString>

namespace HelpPicture {
inline const QString Login = QStringLiteral(":/help/login.png"); // 493 x 268
inline const QString Main = QStringLiteral(":/help/main.png");   // 923 x 587
inline const QString Chart = QStringLiteral(":/help/chart.png"); // 929 x 505
inline const QString List = QStringLiteral(":/help/list.png");   // 927 x 503
inline const QString Logo = QStringLiteral(":/help/logo.jpg");   // 32 x 32, progressive JPEG
} // namespace HelpPicture

// The resources live in a static library; make sure they are registered before first use.
void InitHelpResources();
