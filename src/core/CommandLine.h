#pragma once
// The program's switches: "/" + name or "/" + name + "=" + value, names matched without regard to
// case and as a prefix.

#include <QString>
#include <QStringList>

namespace ovd {

// The parameters after the program path; taken from the application object unless set (tests).
void SetCommandLineParameters(const QStringList& parameters);
QStringList GetCommandLineParameters();

QString GetCommandLineValue(const QString& name);
bool HasCommandLineSwitch(const QString& name);

}  // namespace ovd
