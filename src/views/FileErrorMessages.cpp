/*
 * Turns a failed file operation into a numbered message. FileErrorCodeOf reduces an errno value to
 * a table code, FileErrorMessages finds the English words of a code, and FileErrorText translates
 * them and appends the number. Code 0 links the two ends: it stands for no match and lies outside
 * the table, so FileErrorText answers it with the caller's own message. The table is filled once
 * and only read afterwards.
 */
#include "views/FileErrorMessages.h"

#include "core/Translations.h"

#include <array>
#include <cerrno>

namespace ovd {
namespace {

// Codes 1 to 106; empty texts have no words.
const std::array<const char*, kLastFileErrorCode> kTexts = [] {
    std::array<const char*, kLastFileErrorCode> t{};
    // The braces above leave null pointers. This gives the codes that get no words below, 91 to
    // 99, an empty text instead.
    t.fill("");
    const std::pair<int, const char*> known[] = {
        {1, "Invalid function number"}, {2, "File not found"}, {3, "Path not found"},
        {4, "Too many open files (no handles left)"}, {5, "Access denied"}, {6, "Invalid handle"},
        {7, "Memory control blocks destroyed"}, {8, "Insufficient memory"}, {9, "Invalid memory block address"},
        {10, "Invalid environment"}, {11, "Invalid format"}, {12, "Invalid access code"}, {13, "Invalid data"},
        {14, "Reserved"}, {15, "Invalid drive was specified"}, {16, "Attempt to remove the current directory"},
        {17, "Not same device"}, {18, "No more files"}, {19, "Attempt to write on write-protected media"},
        {20, "Unknown unit"}, {21, "Drive not ready"}, {22, "Unknown command"},
        {23, "Cyclic redundancy check (CRC) -- part of diskette is bad"}, {24, "Bad request structure length"},
        {25, "Seek error"}, {26, "Unknown media type"}, {27, "Sector not found"}, {28, "Printer out of paper"},
        {29, "Write fault"}, {30, "Read fault"}, {31, "General failure"}, {32, "Sharing violation"},
        {33, "Lock violation"}, {34, "Invalid disk change"}, {35, "FCB unavailable"},
        {36, "Sharing buffer overflow"}, {37, "Reserved by DOS 5.0"}, {38, "Unable to complete the operation"},
        {50, "Network request not supported"}, {51, "Remote computer not listening"},
        {52, "Duplicate name on network"}, {53, "Network path not found"}, {54, "Network busy"},
        {55, "Network device no longer exists"}, {56, "NETBIOS command limit exceeded"},
        {57, "System error; NETBIOS error"}, {58, "Incorrect response from network"},
        {59, "Unexpected network error"}, {60, "Incompatible remote adapter"}, {61, "Print queue full"},
        {62, "Not enough space for print file"}, {63, "Print file was cancelled"},
        {64, "Network name was denied"}, {65, "Access denied"}, {66, "Network device type incorrect"},
        {67, "Network name not found"}, {68, "Network name limit exceeded"},
        {69, "NETBIOS session limit exceeded"}, {70, "Sharing temporarily paused"},
        {71, "Network request not accepted"}, {72, "Print or disk redirection is paused"}, {80, "File exists"},
        {81, "Reserved"}, {82, "Cannot make directory entry"}, {83, "Fail on INT 24"},
        {84, "Too many redirections"}, {85, "Duplicate redirection"}, {86, "Invalid password"},
        {87, "Invalid parameter"}, {88, "Network data fault"}, {89, "Function not supported by network"},
        {90, "Required system component not installed"}, {100, "Disk read error"}, {101, "Disk write error"},
        {102, "File not assigned"}, {103, "File not open"}, {104, "File not open for input"},
        {105, "File not open for output"}, {106, "Invalid numeric format"},
    };
    // Codes start at 1 and slots at 0, so code 106 goes to slot 105, the last. The index is
    // unchecked: a higher code needs a larger kLastFileErrorCode first.
    for (const auto& [code, text] : known)
        t[static_cast<std::size_t>(code - 1)] = text;
    for (int code = 39; code <= 49; ++code)
        t[static_cast<std::size_t>(code - 1)] = "Reserved by DOS 5.0";
    for (int code = 73; code <= 79; ++code)
        t[static_cast<std::size_t>(code - 1)] = "Reserved";
    return t;
}();

}  // namespace

QString FileErrorMessages(int code)
{
    // Must come before the subtraction and cast: code 0 would turn into -1 and then into a huge
    // unsigned index.
    if (code < kFirstFileErrorCode || code > kLastFileErrorCode)
        return {};
    return QString::fromLatin1(kTexts[static_cast<std::size_t>(code - 1)]);
}

QString FileErrorText(int code, const QString& ownMessage)
{
    const QString text = FileErrorMessages(code);
    // True for a code out of range and for one without words, such as 95. The caller's message
    // then goes back unchanged, with no number added.
    if (text.isEmpty())
        return ownMessage;
    return TranslateFormat(QStringLiteral("%s (%d)"), {TranslateText(text), code});
}

int FileErrorCodeOf(int systemError, bool missingFolder)
{
    switch (systemError) {
    case ENOENT:
    case ENOTDIR:
        // The error number does not tell a missing file from a missing folder, so the caller's
        // flag picks between "File not found" (2) and "Path not found" (3).
        return missingFolder ? 3 : 2;
    case EMFILE:
    case ENFILE:
        return 4;
    case EACCES:
    case EPERM:
        return 5;
    case EROFS:
        return 19;
    // These four share "Disk write error", so the result no longer tells a full disk from an
    // exceeded quota.
    case ENOSPC:
    case EDQUOT:
    case EIO:
    case EFBIG:
        return 101;
    default:
        return 0;
    }
}

}  // namespace ovd
