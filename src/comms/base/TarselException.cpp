/*
 * Turns Tarsel error codes into texts. A lookup tries the table here first and passes a code it
 * does not find to the generic comms lookup, together with the caller's default text.
 * StateErrorText runs the same lookup for states that need only the text.
 */
#include "comms/base/TarselException.h"

namespace ovd {
namespace {

const TErrorTextEntry kTarselErrorTexts[] = {
    {200, "Invalid Address"},
    {201, "Comms Timeout"},
    {202, "Unrecognised Data Link Control Code Received"},
    {203, "No Link Data Received"},
    {204, "Unexpected Amount of Link Data Received"},
    {205, "Data Received with CRC Error"},
    {206, "Received Packet Size Incorrect"},
    {207, "Slave Address Illegal"},
    {208, "Slave Response Did Not Include Slave Bit"},
    {209, "Slave Requested Response Illegally"},
    {210, "Master/Slave Comms Synchronisation Lost"},
    {212, "Illegal Data Link Control Code Received"},
    {213, "Unexpected Data Link Control Code Received"},
    {214, "Slave Buffer Overflow"},
    {215, "Slave Did Not Recognise Data Link Control Code"},
    {300, "Slave Okay"},
    {301, "Slave Command Failed"},
    {302, "Numeric Data Too Low"},
    {303, "Numeric Data Too High"},
    {304, "Invalid Data"},
    {305, "Data ID Not Recognised"},
    {306, "RCP Command Opcode Not Recognised"},
    {307, "Slave Too Busy To Process Command"},
    {400, "No Application Data Received"},
    {401, "Unexpected Application Data Received"},
    {403, "Passthrough device responce flag missing"},
    {404, "Target not responded to the passthrough device"},
    {405, "Passthrough Not Supported by this Target"},
};

}  // namespace

// The first hit ends the search, so a code listed here hides a generic entry of the same number;
// 201 gives "Comms Timeout" without asking the base class.
bool ETarselException::GetErrorText(int code, const QString& defaultText, QString& s)
{
    return LookUpErrorText(code, kTarselErrorTexts, s)
        || ECommCodedException::GetErrorText(code, defaultText, s);
}

// Drops the found-or-not result, so the caller cannot tell a listed code from an unknown one.
QString ETarselException::StateErrorText(int code)
{
    QString s;
    GetErrorText(code, QStringLiteral("Unknown TarselP communications error"), s);
    return s;
}

}  // namespace ovd
