/*
 * Holds the wording of the Lisko error codes and resolves a code to its text. The lookup tries the
 * table here first and falls back to the generic comms lookup, so a code known to both gets the
 * Lisko wording.
 */
#include "comms/lisko/LiskoException.h"

namespace ovd {
namespace {

// Codes 503 and 518 have no row, so a lookup of either goes on to the generic comms lookup.
const TErrorTextEntry kLiskoErrorTexts[] = {
    {501, "Access Denied Error- User has insufficient security level to perform the requested function"},
    {502, "Monitor is Busy - Command was not executed because the Monitor was too busy"},
    {504, "Command Failed - There was an Error in the Command Message Format"},
    {505, "Command not Available Error - The requested option is not fitted on this monitor"},
    {506, "Packet Received with Corrupt Data"},
    {507, "End Of File Error"},
    {508, "Packet Received with Incorrect Address"},
    {509, "Received Packet Size Incorrect"},
    {510, "Insufficient Link Data Received"},
    {511, "Checksum Error"},
    {512, "Invalid Command Error - The Command was not Recognised"},
    {513, "Error Reading Write-Only Item"},
    {514, "Local Lockout Error- Command was not executed because local user was accessing front panel functions"},
    {515, "No Response Received from Slave"},
    {516, "Null Message Received"},
    {517, "Parameter Out-Of-Range- Information in the command message was too long, or outside the allowed range"},
    {519, "Unexpected Application Data Received from Slave"},
    {520, "Unexpected General Command Field in Response from Slave"},
    {521, "Unrecognised Return Code from Monitor"},
    {522, "Unspecified Error"},
    {523, "Invalid Address"},
    {524, "Device Failed to Connect"},
    {525, "Device Dropped Connection"},
};

}  // namespace

bool ELiskoException::GetErrorText(int code, const QString& defaultText, QString& s)
{
    // The base is asked only when the table has no match, because || stops at the first success;
    // defaultText plays a part only on that second path.
    return LookUpErrorText(code, kLiskoErrorTexts, s) || ECommCodedException::GetErrorText(code, defaultText, s);
}

QString ELiskoException::TextOf(int code)
{
    return ECommCodedException::CodeText<ELiskoException>(code);
}

}  // namespace ovd
