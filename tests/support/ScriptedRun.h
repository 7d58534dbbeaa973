#pragma once
// The environment of a program run as a child process in a test: no display, and every box answered in turn from
// `answers` ("yes,no,ok,...") and printed to its standard output.

#include <QProcessEnvironment>
#include <QString>

inline QProcessEnvironment ScriptedRunEnvironment(const QString& answers) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VANTORA_SCRIPTED_BOXES"), answers);
    return env;
}
