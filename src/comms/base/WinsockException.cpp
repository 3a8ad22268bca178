/*
 * Turns the error codes of a TCP line into texts. The lookup is the front of a chain: the socket
 * table here, then the Tarsel table, then the generic comms table, with the caller's default text
 * handed down along the way.
 */
#include "comms/base/WinsockException.h"

namespace ovd {

namespace {

// The entries from 10013 up use Winsock's own error numbers. The 9000s lie below Winsock's base of
// 10000, so the two groups cannot collide; a new entry needs a number not yet in the table, or one
// of the two texts would be hidden.
const TErrorTextEntry kWinsockErrorTexts[] = {
    {9002, "The winsock DLL, required for ethernet socket communications, could not be loaded"},
    {9003, "The winsock DLL, required for ethernet socket communications, is an incorrect version"},
    {9004, "Winsock is not initialised"},
    {9005, "The server port specified is not valid"},
    {9007, "The server IP address could not be resolved"},
    {10013, "Permission denied"},
    {10040, "The datagram was too large to fit into the message buffer"},
    {10042, "The option is unknown or not supported by this ethernet socket"},
    {10043, "No buffer space available to create ethernet socket"},
    {10045, "The operation is not supported by this ethernet socket"},
    {10046, "The specified protocol family is not supported by this ethernet socket"},
    {10047, "The specified address family is not supported by this protocol"},
    {10048, "The address is already in use for this operation"},
    {10049, "The address is not available from this machine"},
    {10050, "The network subsystem has failed"},
    {10051, "The network is unreachable from this machine at this time"},
    {10052, "The network has been reset"},
    {10053, "The ethernet socket connection has been aborted due to timeout or other reasons"},
    {10054, "The ethernet socket connection has been reset by the server"},
    {10055, "No buffer space is available"},
    {10056, "The ethernet socket is already connected"},
    {10057, "The ethernet socket is not connected"},
    {10058, "The ethernet socket connection has been shut down"},
    {10060, "There was no response from the server"},
    {10061, "The ethernet socket connection was refused by the server"},
    {10063, "The name is too long"},
    {10064, "The server is down"},
    {10065, "The server is unreachable"},
    {10091, "The network subsystem is unusable"},
    {10092, "The winsock DLL version required is not support by the loaded winsock DLL"},
    {11001, "The server was not found"},
    {11002, "The server was not found, or it failed, the ethernet socket connection can be attempted later"},
    {11004, "No address"},
};

}  // namespace

// Code 10061 is answered from the table above, while 201 falls through to the Tarsel text "Comms
// Timeout". The method is static, so the class named in the call decides where the search starts:
// ETarselException::GetErrorText does not look at the socket table.
bool EWinsockException::GetErrorText(int code, const QString& defaultText, QString& s)
{
    return LookUpErrorText(code, kWinsockErrorTexts, s) || ETarselException::GetErrorText(code, defaultText, s);
}

}  // namespace ovd
