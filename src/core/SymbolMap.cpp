/*
 * Collects address-keyed text entries and finds the ones that cover a given code offset. Entries
 * come in through the Add methods or from a linker map, Sort orders them, and SymbolizeLine then
 * searches both lists by binary search. Every lookup relies on the fixed-width address at the head
 * of an entry and on Sort using the same case-insensitive comparison as the search. The packed
 * file time at the end is independent of the map's contents.
 */
#include "core/SymbolMap.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>
#include <algorithm>
#include <cstdlib>
#include <cxxabi.h>

namespace ovd {

namespace {

constexpr int kAddressLength = 13;
const QString kAddressPrefix = QStringLiteral("0001:");
constexpr int kPackedYearBase = 1980;

bool LessCaseInsensitive(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) < 0;
}

// The entry at or before key: the insertion place, or the entry before it when that one does not
// begin with key; -1 when key lies before the first entry.
template <class List, class TextOf>
int FindAtOrBefore(const List& list, const QString& key, TextOf textOf)
{
    if (list.isEmpty())
        return -1;
    // An entry is longer than the bare address, so it sorts after a key with the same address and
    // lower_bound stops on it. With entries at 00001000 and 00002000, key 00001000 gives index 0
    // by the prefix test; key 00001800 stops at index 1, fails that test and falls back to 0.
    const auto it = std::lower_bound(list.begin(), list.end(), key, [&](const auto& entry, const QString& k) {
        return LessCaseInsensitive(textOf(entry), k);
    });
    const int index = static_cast<int>(it - list.begin());
    if (index == list.size())
        return index - 1;
    if (textOf(list[index]).startsWith(key, Qt::CaseInsensitive))
        return index;
    return index - 1;
}

QString Demangle(const QByteArray& name)
{
    int status = 0;
    // The demangler allocates the result with malloc, hence the free below. Names it cannot
    // demangle, such as plain C symbols, are kept as they are.
    char* plain = abi::__cxa_demangle(name.constData(), nullptr, nullptr, &status);
    if (status != 0 || plain == nullptr)
        return QString::fromLatin1(name);
    const QString result = QString::fromLatin1(plain);
    std::free(plain);
    return result;
}

}  // namespace

QString TSymbolMap::AddressKey(std::uint32_t offset)
{
    // Padding to 8 digits makes text order equal numeric order, which the binary search needs:
    // 0x1A2B becomes "0001:00001A2B".
    return kAddressPrefix + QString::number(offset, 16).rightJustified(8, QLatin1Char('0')).toUpper();
}

void TSymbolMap::AddLine(const QString& text, int fileIndex)
{
    FLines.append({text, fileIndex});
}

int TSymbolMap::AddSourceFile(const QString& name)
{
    // Line entries refer to this list by position, so it must keep its order; Sort leaves it
    // alone.
    FSourceFiles.append(name);
    return static_cast<int>(FSourceFiles.size()) - 1;
}

void TSymbolMap::AddPublic(const QString& text)
{
    FPublics.append(text);
}

void TSymbolMap::Sort()
{
    std::stable_sort(FLines.begin(), FLines.end(), [](const TLineEntry& a, const TLineEntry& b) {
        return LessCaseInsensitive(a.Text, b.Text);
    });
    std::stable_sort(FPublics.begin(), FPublics.end(), LessCaseInsensitive);
}

QString TSymbolMap::SymbolizeLine(const QString& offsetText) const
{
    // The offset must have all 8 digits, as a dump line has; a shorter one would be compared with
    // the wrong digits of the entries. Either case of the hexadecimal letters will do.
    const QString key = kAddressPrefix + offsetText;
    // Stays the bare offset when no public entry lies at or before it; a line entry, if found, is
    // still added behind it.
    QString result = offsetText;
    const int p = FindAtOrBefore(FPublics, key, [](const QString& s) -> const QString& { return s; });
    if (p >= 0)
        result = key + QStringLiteral(" > In \"") + FPublics[p] + QStringLiteral("\":");
    const int n = FindAtOrBefore(FLines, key, [](const TLineEntry& e) -> const QString& { return e.Text; });
    if (n >= 0) {
        const TLineEntry& entry = FLines[n];
        // An index outside the list yields an empty file name, so the placeholder disappears and
        // the line number remains.
        const QString file = entry.FileIndex >= 0 && entry.FileIndex < FSourceFiles.size()
                                 ? FSourceFiles[entry.FileIndex]
                                 : QString();
        QString text = entry.Text;
        const int placeholder = text.indexOf(QStringLiteral("%s"));
        if (placeholder >= 0)
            text.replace(placeholder, 2, file);
        result += QStringLiteral(" \"") + text + QLatin1Char('"');
    }
    return result;
}

bool TSymbolMap::LoadFromLinkerMap(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    // An output section starts in column 0; its symbols are indented lines "0x<address> <name>".
    static const QRegularExpression outputSection(QStringLiteral("^(\\.\\S+)"));
    // The address is followed by a size (another "0x") on input-section lines, and an assignment
    // holds " = ".
    static const QRegularExpression symbolLine(
        QStringLiteral("^\\s+0x([0-9a-fA-F]+)\\s+(?!0x)(?!PROVIDE)([^\\s=][^=]*?)\\s*$"));
    // Symbols count only between the ".text" heading and the next heading that starts with a dot
    // in column 0. Input sections are indented and so do not end the range.
    bool inText = false;
    while (!file.atEnd()) {
        const QByteArray raw = file.readLine();
        const QString line = QString::fromLatin1(raw).chopped(raw.endsWith('\n') ? 1 : 0);
        const auto section = outputSection.match(line);
        if (section.hasMatch()) {
            inText = section.captured(1) == QStringLiteral(".text");
            continue;
        }
        if (!inText)
            continue;
        const auto symbol = symbolLine.match(line);
        if (!symbol.hasMatch())
            continue;
        bool ok = false;
        const quint64 address = symbol.captured(1).toULongLong(&ok, 16);
        // Keys hold 8 hexadecimal digits, so an address above 32 bits has no key and is passed
        // over.
        if (!ok || address > 0xFFFFFFFFu)
            continue;
        AddPublic(AddressKey(static_cast<std::uint32_t>(address)) +
                  Demangle(symbol.captured(2).toLatin1()));
    }
    // The publics found are added to those already held, so the whole list is sorted again. A
    // readable file without symbols still counts as success.
    Sort();
    return true;
}

std::uint32_t PackedFileTime(const QString& fileName)
{
    const QFileInfo info(fileName);
    if (!info.exists())
        return 0;
    const QDateTime t = info.lastModified().toLocalTime();
    const QDate d = t.date();
    const QTime tm = t.time();
    if (d.year() < kPackedYearBase)
        return 0;
    // The fields are year from bit 9, month from bit 5 and day from bit 0; hour, minute and half
    // seconds sit at 11, 5 and 0. For example 14:30:10 gives 0x7000 + 0x3C0 + 5 = 0x73C5. Halving
    // the seconds makes times within the same two-second step equal.
    const std::uint32_t date = (static_cast<std::uint32_t>(d.year() - kPackedYearBase) << 9) |
                               (static_cast<std::uint32_t>(d.month()) << 5) | static_cast<std::uint32_t>(d.day());
    const std::uint32_t time = (static_cast<std::uint32_t>(tm.hour()) << 11) |
                               (static_cast<std::uint32_t>(tm.minute()) << 5) |
                               static_cast<std::uint32_t>(tm.second() / 2);
    return (date << 16) | time;
}

}  // namespace ovd
