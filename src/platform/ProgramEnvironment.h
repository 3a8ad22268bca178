#pragma once
// The environment the programs we start get: the one the program received. What the program sets
// for itself alone (QT_NO_GLIB, its own choice of event dispatcher) is set through here, which
// keeps the value from before, and every child gets that value back (or no such variable).

#include <QByteArray>
#include <QProcessEnvironment>

class QProcess;

namespace ovd {

// Sets name for this process; the first call for a name keeps the value it had (or that it had none).
void SetOwnEnvironmentVariable(const char* name, const QByteArray& value);
// Ours, with what we set for ourselves back as it was.
QProcessEnvironment ProgramEnvironment();
// Every QProcess the program starts goes through here.
void UseProgramEnvironment(QProcess& process);

}  // namespace ovd
