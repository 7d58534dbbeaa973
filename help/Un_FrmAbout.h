#pragma once
// The about box: the logo and five lines about the product and its vendor.

#include <QDialog>

class QLabel;

class TFrmAbout : public QDialog {
public:
    explicit TFrmAbout(QWidget* parent = nullptr);

    void FormClick();    // a click on the empty surface closes the box
    void sLabel1Click(); // a click on the text opens the vendor's web page

    static QString WebAddress();

    QLabel* Image1 = nullptr;
    QLabel* sLabel1 = nullptr;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QObject* pressedOn_ = nullptr;
};
