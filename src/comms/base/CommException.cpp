/*
 * Turns numeric comms codes into translated text and adds where the error occurred or that it came
 * from the protocol layer. GetErrorText puts a default text in place and LookUpErrorText
 * overwrites it when the table knows the code. AsProtocolError recognises text that
 * ProtocolErrorText has already marked by comparing it with the start of the same translated
 * format. No state is kept between calls.
 */
#include "comms/base/CommException.h"

#include "core/Translations.h"

namespace ovd {
namespace {

// Searched first to last; 127 and 129 are deliberately absent.
const TErrorTextEntry kCommErrorTexts[] = {
    {101, "Incorrect Application Data Format"},
    {102, "Unexpected Data ID received"},
    {103, "Communications Hardware Error"},
    {104, "COM Port Already in Use"},
    {105, "Specified COM Port does not exist"},
    {106, "Modem Failed to Connect"},
    {107, "COM Port does not Support Specified Baud Rate"},
    {108, "Target modem failed to hang up for callback"},
    {109, "Modem Script Failed"},
    {110, "Target modem disconnected during script execution"},
    {111, "Connection Dropped"},
    {112, "Expected Target Callback did not occur"},
    {113, "Callback Occurred, but not for this Target"},
    {114, "Unknown COM Port error"},
    {115, "Unspecified Error"},
    {116, "Session Request is not valid outside of session."},
    {117, "Cannot End a Session which is not running."},
    {118, "Target failed to respond.  Closing Link."},
    {119, "Communications Link went down.  Request incomplete."},
    {120, "Communications Link went down.  Request not started."},
    {121, "Communications Link went down.  Request state indeterminate."},
    {122, "The database is not available for the attempted operation."},
    {123, "That request is not currently legal for this Target"},
    {124, "Access Failure, Target database state cannot be determined."},
    {125, "Target database unavailable (It is being accessed by other management software)"},
    {126, "Target database unavailable (It is being accessed via the front panel or by other management software)"},
    {128, "Database validation failed"},
    {130, "Not all MIB objects have their value set."},
    {131, "Failed to establish ethernet connection"},
    {132, "The COM Port did not open"},
    {133, "Modem Unavailable"},
    {134, "Modem Not Installed"},
    {800, "SNMP Unspecified Error"},
    {801, "SNMP Reply could not fit into a single SNMP message"},
    {802, "SNMP Operation specified on a non-existent variable"},
    {803, "SNMP Set Operation specified an invalid value"},
    {804, "SNMP Illegal Error"},
    {805, "SNMP General Error"},
    {806, "SNMP Illegal Data Format"},
    {807, "SNMP Internal Error"},
    {808, "Unexpected OID Found"},
    {809, "Returned object is of an unexpected type"},
};

}  // namespace

// The parameter s is both input and output: on a miss it keeps the caller's text and the result is
// false. The first match wins, so a second entry with the same code would never be reached.
bool ECommCodedException::LookUpErrorText(int code, std::span<const TErrorTextEntry> table, QString& s)
{
    bool found = false;
    for (const TErrorTextEntry& entry : table) {
        if (entry.Code == code) {
            // Reads each byte as one Latin-1 character, so table texts should stay within that
            // set; UTF-8 sequences would come out garbled.
            s = QString::fromLatin1(entry.Text);
            found = true;
            break;
        }
    }
    // Runs after a miss as well, so the text the caller left in s is also translated.
    s = TranslateText(s);
    return found;
}

bool ECommCodedException::GetErrorText(int code, const QString& defaultText, QString& s)
{
    // Has to come before the lookup, which leaves s alone on a miss. Code 106 ends as "Modem
    // Failed to Connect" with true; code 127 is not in the table, so the default stays and the
    // result is false.
    s = TranslateText(defaultText);
    return LookUpErrorText(code, kCommErrorTexts, s);
}

QString ECommCodedException::AtItemText(const QString& message, int itemId)
{
    return TranslateFormat(QStringLiteral("%s at item ID %d"), {message, itemId});
}

QString ECommCodedException::AtObjectText(const QString& message, const TCodedItemRef& object)
{
    // The object name is translated here, while message is passed on as given.
    return TranslateFormat(QStringLiteral("%s at item \"%s\" Data ID %d"),
                           {message, TranslateText(object.Name), object.DataId});
}

QString ProtocolErrorText(int code, const QString& message)
{
    return TranslateFormat(QStringLiteral("Protocol Error: %d %s"), {code, message});
}

QString AsProtocolError(const QString& text)
{
    // The words before the code, as the dictionary gives them.
    const QString layerFormat = TranslateText(QStringLiteral("Protocol Error: %d %s"));
    // In the untranslated format the first percent sign is at index 16, which gives "Protocol
    // Error: " with its trailing space. Without a percent sign indexOf returns -1, and left then
    // yields the whole string.
    const QString layerPrefix = layerFormat.left(layerFormat.indexOf(QLatin1Char('%')));
    // The empty check matters because startsWith is true for an empty prefix; a translation that
    // begins with the code would otherwise make every text count as already marked.
    if (!layerPrefix.isEmpty() && text.startsWith(layerPrefix))
        return text;
    // Uses a format without a code because none is known here. If its translation starts with the
    // same words, passing the result in again returns it unchanged.
    return TranslateFormat(QStringLiteral("Protocol Error: %s"), {text});
}

}  // namespace ovd
