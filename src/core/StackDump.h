#pragma once
// Stack dumps carried in exception messages: behind the message, a zero character, the fault line,
// the date and time, and one line per return address of the program's own code, each as the
// offset from the start of the program's image in 8 hexadecimal digits.

#include <QString>
#include <QStringList>
#include <cstdint>

namespace ovd {

class Exception;

// The line that separates the dump's heading from its offset lines.
inline constexpr char kStackDumpRule[] = "----------";
inline constexpr int kMaxStackDumpLines = 24;

// Rewrites E's message into the dump layout; faultOffset (0 for none) is listed first. Leaves E
// unchanged when the stack holds no address of the program's code.
void AppendStackDump(Exception& e, std::uint32_t faultOffset = 0);

// The offset of an address of the program's code from the start of its image, 0 outside it.
std::uint32_t CodeOffset(const void* address);

// The message of E's layout made of message and offsets (empty offsets give message unchanged).
QString MakeStackDumpMessage(const QString& message, const QList<std::uint32_t>& offsets);

}  // namespace ovd
