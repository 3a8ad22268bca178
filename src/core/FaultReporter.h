#pragma once
// The fault reporter: writes fault reports to the fault file (the executable's name with ".RIP",
// moved into the data directory by the configuration) and symbolises stack dumps with the symbol
// map. It never raises: a file problem only loses the report.

#include <QString>
#include <exception>

namespace ovd {

class Exception;
class TSymbolMap;

// At program start: start time, fault file name, the edge handler and the fatal-signal reports.
void InstallFaultReporter();

// Appends one report for E to the fault file (E's dump is symbolised first). Safe from any thread.
void WriteFaultReport(Exception& e);
// The same for any exception; one not of the program's own gets a dump of the reporting place.
void WriteFaultReport(std::exception_ptr fault);
// WriteFaultReport for the exception being handled; call it inside a catch block.
void ReportCurrentException();

// Replaces the dump lines of E's message by symbolic lines when a symbol map is available.
void SymbolizeStackDump(Exception& e);
void SymbolizeStackDump(Exception& e, const TSymbolMap& map);

// The symbolised dump of the current call stack: the text after the dump's rule line.
QString GetCurrentStackDump();

QString FaultFileName();
// The configuration moves the fault file into the data directory.
void SetFaultFileName(const QString& fileName);

// Back to the state at installation: no report written, symbol map not tried (tests).
void ResetFaultReporter();

}  // namespace ovd
