#pragma once
// The skin manager: loads a named skin from the skin directory and applies it to every window of the process.

#include <QObject>
#include <QString>

class TsSkinManager : public QObject {
public:
    explicit TsSkinManager(QObject* owner = nullptr) : QObject(owner) {}

    QString SkinName;
    QString SkinDirectory = QStringLiteral(".\\skin");

    bool Active() const { return active_; }
    // Loads SkinName and applies it; without such a skin the manager turns inactive again.
    void SetActive(bool on);

private:
    bool active_ = false;
};

// Draws a window's frame and caption with the active skin.
class TsSkinProvider : public QObject {
public:
    explicit TsSkinProvider(QObject* owner = nullptr) : QObject(owner) {}
};
