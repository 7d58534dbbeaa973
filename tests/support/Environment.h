#pragma once
// An environment variable set for as long as it lives, then put back as it was.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

struct EnvironmentScope {
    QByteArray name;
    QByteArray before;
    bool wasSet;
    EnvironmentScope(const char* variable, const QString& value)
        : name(variable), before(qgetenv(variable)), wasSet(qEnvironmentVariableIsSet(variable)) {
        qputenv(variable, value.toLocal8Bit());
    }
    ~EnvironmentScope() {
        if (wasSet)
            qputenv(name.constData(), before);
        else
            qunsetenv(name.constData());
    }
    EnvironmentScope(const EnvironmentScope&) = delete;
    EnvironmentScope& operator=(const EnvironmentScope&) = delete;
};
