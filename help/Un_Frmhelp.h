#pragma once
// The help window: a long scrolling page of headings, two paragraphs and four screenshots.

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;

class TFrmhelp : public QDialog {
public:
    explicit TFrmhelp(QWidget* parent = nullptr);

    void sBitBtn1Click(); // 退出
    // One line step of the scroll box per wheel event: down for a negative delta, up otherwise.
    void FormMouseWheel(int wheelDelta);

    QScrollArea* sScrollBox1 = nullptr;
    QLabel* sLabel1 = nullptr;
    QLabel* sLabel2 = nullptr;
    QLabel* sLabel3 = nullptr;
    QLabel* sLabel4 = nullptr;
    QLabel* sLabel5 = nullptr;
    QLabel* sLabel6 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Image2 = nullptr;
    QLabel* Image3 = nullptr;
    QLabel* Image4 = nullptr;
    QPushButton* sBitBtn1 = nullptr;
    QFrame* sPanel1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ScrollExitIntoView();

    QWidget* content_ = nullptr;
};
