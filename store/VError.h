#pragma once

#include <QString>

#include <exception>
#include <string>

// An error that carries the text the user must see.
class VError : public std::exception {
public:
    explicit VError(QString text) : text_(std::move(text)), utf8_(text_.toStdString()) {}
    const char* what() const noexcept override { return utf8_.c_str(); }
    const QString& Text() const { return text_; }

private:
    QString text_;
    std::string utf8_;
};
