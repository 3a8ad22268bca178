/*
 * Turns objects of a list into the bytes of a device command and back, leaving the coding of a
 * single value to the subclass's ToBytes and FromBytes. An object's spec picks one of three paths:
 * with the other rows of its block column, with the other members of its command, or alone. On the
 * first two, the objects are collected from the list in key order, and encoding, patching,
 * checking and decoding then walk that collection. A reply is meant to pass Check before Decode,
 * with the same collection given to both, so that a wrong length raises before an object has been
 * changed.
 */
#include "comms/items/ItemTranslator.h"

#include "mib/InstanceName.h"
#include "mib/MibObject.h"
#include "mib/MibObjectList.h"
#include "mib/MibTableType.h"

#include <algorithm>
#include <cmath>

namespace ovd {

namespace {

constexpr int kErrorDataFormat = 101;
constexpr int kBitsPerByte = 8;
// Bit data grows a word at a time.
constexpr int kBitGrowth = 2;

const TMibTableColumnSpec* ColumnSpecOf(const TMibObject& item)
{
    const TMibObjectSpec* spec = item.GetSpec();
    return spec ? spec->AsTableColumn() : nullptr;
}

// As "%.4d" formats it: at least four digits, a sign in front of a negative one; written at the
// end of text, which it gives the start of.
char* KeyText(int value, char* end)
{
    // Digits are written backwards from end, then padded and signed: 7 gives "0007", -12 gives
    // "-0012" and 12345 stays "12345". The value is widened to 64 bits before it is negated,
    // because the lowest int has no positive counterpart in 32 bits.
    constexpr int kDigits = 4;
    char* at = end;
    auto magnitude = static_cast<quint64>(value < 0 ? -static_cast<qint64>(value) : static_cast<qint64>(value));
    do {
        *--at = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    while (end - at < kDigits)
        *--at = '0';
    if (value < 0)
        *--at = '-';
    return at;
}

// Gives 0 for an object that is not a table column or whose column has no table;
// SameCommandInstance then compares no indexes.
int IndexColumnCount(const TMibObject& item)
{
    const TMibTableColumnSpec* column = ColumnSpecOf(item);
    return column && column->TableType ? column->TableType->IndexColumnCount : 0;
}

// A byte string that ends its command's bytes.
bool EndsInBytes(const TMibObject& member)
{
    const TMibObjectSpec& spec = *member.GetSpec();
    return spec.GetSysType() == TSysType::stBinary && spec.MibType && spec.MibType->MaxSize > 0
        && spec.ByteOffset + spec.MibType->MaxSize == spec.GroupSize;
}

// A plain Exception, not a coded one: two objects for one key is a mistake in the list, not in the
// device's data, so there is no error code to quote.
[[noreturn]] void RaiseDuplicate()
{
    throw Exception(QStringLiteral("String list does not allow duplicates"));
}

// The byte of bit k counted from the end of data; -1 when data is too short.
int BitByte(int length, int k)
{
    // With two bytes, bits 0 to 7 are in byte 1 and bits 8 to 15 in byte 0. Bit 16 gives -1 and
    // still higher bits give lower numbers, so callers test for a negative result, not for -1
    // itself.
    return k < 0 ? -1 : length - 1 - k / kBitsPerByte;
}

bool FirstByteSet(const TByteString& bytes)
{
    return bytes.GetLength() > 0 && bytes[0] != 0;
}

// Bit 0 is the lowest bit of the byte. The index is not tested here, so the caller must have grown
// or checked data first.
void SetBit(TByteString& data, int byteIndex, int bit, bool value)
{
    const auto mask = static_cast<std::uint8_t>(1u << bit);
    std::uint8_t& b = data.GetData()[byteIndex];
    b = value ? (b | mask) : (b & ~mask);
}

// A member's bytes of a reply, in a buffer the thread keeps: every member of every reply is cut
// out here and read at once. An object that held on to the buffer leaves it shared, and the next
// member then gets one of its own.
const TByteString& Slice(const TByteString& data, int offset, int count)
{
    thread_local TByteString slice;
    // Clamping keeps the copy within data: an offset past the end gives an empty slice, not a read
    // beyond it. The reference holds good until the next call on the same thread, which refills
    // the buffer.
    offset = std::clamp(offset, 0, data.GetLength());
    slice.SetBytes(data.GetData() + offset, std::clamp(count, 0, data.GetLength() - offset));
    return slice;
}

// The same for a bit's byte, the other bits cleared.
const TByteString& MaskedByte(const TByteString& data, int byteIndex, int bit)
{
    // The bit keeps its place in the byte and is not shifted down: bit 2 of 0x16 comes out as
    // 0x04. FromBytes must therefore take any nonzero byte as set. The byte index has to be
    // checked before the call.
    thread_local TByteString single;
    const auto masked = static_cast<std::uint8_t>(data[byteIndex] & (1u << bit));
    single.SetBytes(&masked, 1);
    return single;
}

}  // namespace

bool TItemKeyOrder::operator()(int a, int b) const
{
    // Up to four digits the padded texts have equal length, so comparing numbers gives the same
    // order. Outside that range the text decides: 10000 sorts before 9999, because '1' comes
    // before '9', and a negative key sorts before the others, because '-' comes before the digits.
    constexpr int kLastFourDigitKey = 9999;
    if (a >= 0 && b >= 0 && a <= kLastFourDigitKey && b <= kLastFourDigitKey)
        return a < b;
    // The longest text of an int, sign included, has 11 characters, so 16 are enough. No
    // terminator is written; the end pointers bound the texts.
    char textA[16];
    char textB[16];
    char* const endA = textA + sizeof textA;
    char* const endB = textB + sizeof textB;
    return std::lexicographical_compare(KeyText(a, endA), endA, KeyText(b, endB), endB);
}

std::pair<TCollectedItems::const_iterator, bool> TCollectedItems::emplace(int key, TMibObject* object)
{
    const TItemKeyOrder before;
    // Members mostly come in key order: they go at the end without a search.
    if (FItems.empty() || before(FItems.back().first, key)) {
        FItems.emplace_back(key, object);
        return {std::prev(FItems.end()), true};
    }
    // The search must use the same order as the append above, or the array would stop being sorted
    // and duplicates would be missed. It finds the first key that does not sort before the new
    // one; if the new one does not sort before that either, the two are equal and the object held
    // first stays.
    const auto at = std::lower_bound(FItems.begin(), FItems.end(), key,
                                     [&before](const value_type& item, int k) { return before(item.first, k); });
    if (at != FItems.end() && !before(key, at->first))
        return {at, false};
    return {FItems.emplace(at, key, object), true};
}

std::span<const std::pair<int, int>> TDataIdPositions::Of(int dataId, const TMibObjectList& list)
{
    // Only a changed count is noticed here. A list whose objects were replaced while the count
    // stayed the same, or another list of the same length, needs a Clear first, or the old
    // positions are returned.
    if (!FMade || FCount != list.Count()) {
        FCount = list.Count();
        FEntries.clear();
        FEntries.reserve(static_cast<std::size_t>(list.Count()));
        for (int i = 0; i < list.Count(); ++i)
            FEntries.emplace_back(list.GetMibObject(i)->GetSpec()->DataId, i);
        // Sorting the pairs groups equal data ids and keeps their positions ascending. Data ids 7,
        // 3, 7 become (3,1), (7,0), (7,2), and asking for 7 returns the last two.
        std::sort(FEntries.begin(), FEntries.end());
        FMade = true;
    }
    // Position -1 sorts before every real position, so the search lands on the first entry of the
    // data id. The returned span points into FEntries and must not be used after the entries are
    // remade or released.
    const auto first = std::lower_bound(FEntries.begin(), FEntries.end(), std::pair<int, int>(dataId, -1));
    auto last = first;
    while (last != FEntries.end() && last->first == dataId)
        ++last;
    return {first, last};
}

TCodedItemRef ItemRefOf(const TMibObject& item)
{
    const TMibObjectSpec* spec = item.GetSpec();
    return spec ? TCodedItemRef{spec->ComponentName, spec->DataId} : TCodedItemRef{};
}

void TItemTranslator::Raise(int code, const TMibObject& item) const
{
    // An object without a spec gives an empty reference, so the error can still be raised.
    const TCodedItemRef ref = ItemRefOf(item);
    FRaise(code, &ref);
    // Reached only if FRaise returns; it keeps the promise that this function never does.
    throw ECommCodedException::CreateAtObject(code, &ref);
}

bool TItemTranslator::IsTableColumn(const TMibObject& item)
{
    return ColumnSpecOf(item) != nullptr;
}

bool TItemTranslator::IsBlockColumnCell(const TMibObject& item)
{
    const TMibTableColumnSpec* column = ColumnSpecOf(item);
    return column && column->Block;
}

bool TItemTranslator::IsPerCellColumnCell(const TMibObject& item)
{
    const TMibTableColumnSpec* column = ColumnSpecOf(item);
    return column && !column->Block;
}

bool TItemTranslator::IsCommandMember(const TMibObject& item)
{
    // Position 0 marks an object that is not part of a multi-item command. Callers ask for a block
    // column first, so a block cell with a nonzero position is still handled as a block cell.
    return item.GetSpec()->Position != 0;
}

bool TItemTranslator::IsBitItem(const TMibObject& item)
{
    // Tests the type's own MaxSize. The method MaxSize gives 1 for a type whose sizes are both 0,
    // so it cannot tell a bit from a one-byte value.
    const TMibType* type = item.GetSpec()->MibType;
    return !type || type->MaxSize <= 0;
}

bool TItemTranslator::SameCommandInstance(const TMibObject& a, const TMibObject& b)
{
    // The same data id is enough for scalars. Cells of a table must also agree in their last n
    // instance components, n being the number of index columns, so that members of different rows
    // do not end up in one command.
    if (!a.GetSpec()->SharesDataId(*b.GetSpec()))
        return false;
    if (!IsTableColumn(a))
        return true;
    const int n = IndexColumnCount(a);
    return n <= 0 || LastInstanceComponents(a.GetInstanceName(), n) == LastInstanceComponents(b.GetInstanceName(), n);
}

int TItemTranslator::RowIndex(const QString& instanceName)
{
    // Takes the part after the last dot: "1.5.12" gives 12. Text that is not a number gives 0.
    return instanceName.section(QLatin1Char('.'), -1).toInt();
}

int TItemTranslator::FirstRowIndex(const TMibTableColumnSpec& column)
{
    const TMibTableType* table = column.TableType;
    if (!table || table->IndexColumnCount <= 0 || table->IndexColumnCount > table->GetColumnCount())
        return 1;
    // The last index column is the one RowIndex reads from the instance name, so its minimum is
    // the row that sits at the start of the block. With a minimum of 0, row 0 has place 0; with
    // the default of 1, row 1 has it.
    const TMibTableColumnSpec* lastIndex = table->GetColumn(table->IndexColumnCount - 1);
    if (!lastIndex->Range || !std::isfinite(lastIndex->Range->Minimum))
        return 1;
    return static_cast<int>(std::lround(lastIndex->Range->Minimum));
}

TCollectedItems TItemTranslator::CollectBlockCells(const TMibObject& item, const TMibObjectList& list) const
{
    TCollectedItems cells;
    const QString& name = item.GetSpec()->ComponentName;
    int index = 0;
    if (!list.FindComponent(name, index))
        return cells;
    // Cells of one column must lie next to each other in the list: the walk starts where
    // FindComponent points and ends at the first object with another component name, compared
    // without regard to case.
    for (; index < list.Count(); ++index) {
        TMibObject* cell = list.GetMibObject(index);
        if (cell->GetSpec()->ComponentName.compare(name, Qt::CaseInsensitive) != 0)
            break;
        if (!cells.emplace(RowIndex(cell->GetInstanceName()), cell).second)
            RaiseDuplicate();
    }
    return cells;
}

TCollectedItems TItemTranslator::CollectCommandItems(const TMibObject& item, const TMibObjectList& list) const
{
    TCollectedItems items;
    for (int i = 0; i < list.Count(); ++i) {
        TMibObject* other = list.GetMibObject(i);
        if (SameCommandInstance(item, *other) && !items.emplace(other->GetSpec()->Position, other).second)
            RaiseDuplicate();
    }
    return items;
}

TCollectedItems TItemTranslator::CollectCommandItems(const TMibObject& item, const TMibObjectList& list,
                                                     TDataIdPositions& positions) const
{
    // In the order of the positions, as the walk of the whole list finds them.
    TCollectedItems items;
    // The positions must belong to this list. A shared data id only narrows the search: rows of a
    // table can have the same one, so SameCommandInstance still decides on each candidate.
    const std::span<const std::pair<int, int>> candidates = positions.Of(item.GetSpec()->DataId, list);
    // A reply holds its items while its request is in flight: room for the command's members, not
    // for every object of its data id (a device's cells of one command number hundreds).
    items.reserve(std::min(candidates.size(), static_cast<std::size_t>(std::max(item.GetSpec()->GroupCount, 0))));
    for (const auto& [dataId, position] : candidates) {
        TMibObject* other = list.GetMibObject(position);
        if (SameCommandInstance(item, *other) && !items.emplace(other->GetSpec()->Position, other).second)
            RaiseDuplicate();
    }
    return items;
}

bool TItemTranslator::AllBlockCellsPresent(const TMibObject& item, const TMibObjectList& list) const
{
    const TMibTableColumnSpec* column = ColumnSpecOf(item);
    const int rowCount = column && column->TableType ? column->TableType->RowCount : 0;
    // Repeated rows raise while collecting, so the size is a count of different rows. It is
    // compared with the table's RowCount, or with 0 when there is no table.
    return static_cast<int>(CollectBlockCells(item, list).size()) == rowCount;
}

bool TItemTranslator::AllCommandItemsPresent(const TMibObject& item, const TMibObjectList& list) const
{
    // Only counts, with no collection made, so a repeated position does not raise here as it does
    // in CollectCommandItems.
    int count = 0;
    for (int i = 0; i < list.Count(); ++i)
        if (SameCommandInstance(item, *list.GetMibObject(i)))
            ++count;
    return count == item.GetSpec()->GroupCount;
}

TByteString TItemTranslator::EncodeBlockColumn(const TMibObject& item, const TMibObjectList& list) const
{
    TByteString result;
    // Cells are placed by their order in the collection, not by row index. This matches the
    // row-based places of PatchBlockColumn and DecodeBlockColumn when the rows run without a gap
    // from the first one.
    int place = 0;
    for (const auto& [key, cell] : CollectBlockCells(item, list)) {
        const TByteString bytes = ToBytes(*cell);
        if (IsBitItem(*cell)) {
            // Bits count from the end, so the data grows at its front.
            while (result.GetLength() < place / kBitsPerByte + 1)
                result.Insert(TByteString(QByteArray(kBitGrowth, '\0')), 0);
            // Growing at the front keeps the bits already set at the same distance from the end.
            // Place 0 makes two bytes and uses byte 1, bit 0; place 9 uses byte 0, bit 1; place 16
            // brings the data to four bytes. Clear bits need no write, as new bytes are zero.
            if (FirstByteSet(bytes))
                SetBit(result, BitByte(result.GetLength(), place), place % kBitsPerByte, true);
        } else {
            result.Append(bytes);
        }
        ++place;
    }
    return result;
}

TByteString TItemTranslator::EncodeCommand(const TMibObject& item, const TMibObjectList& list) const
{
    TByteString result;
    for (const auto& [key, member] : CollectCommandItems(item, list)) {
        if (IsBitItem(*member)) {
            // Such a member has no value to send: it neither sets a bit nor makes the data grow.
            if (member->GetSpec()->GetSysType() == TSysType::stNoData)
                continue;
            const TByteString bytes = ToBytes(*member);
            // A bit goes to its own ByteOffset, while sized values are appended in position order.
            // After a four-byte value, a bit at offset 5 grows the data to six bytes, and other
            // bits of that word find it already there. A clear bit grows the data too, so the word
            // is sent even when all its bits are 0.
            while (result.GetLength() <= member->GetSpec()->ByteOffset)
                result.Append(TByteString(QByteArray(kBitGrowth, '\0')));
            if (FirstByteSet(bytes))
                SetBit(result, member->GetSpec()->ByteOffset, member->GetSpec()->BitIndex, true);
        } else {
            result.Append(ToBytes(*member));
        }
    }
    return result;
}

void TItemTranslator::PatchBlockColumn(const TMibObject& item, const TMibObjectList& list, TByteString& data) const
{
    const TCollectedItems cells = CollectBlockCells(item, list);
    CheckBlockColumn(cells, data);
    // The item must be a table column cell, since its column spec is used here without a test.
    const int firstRow = FirstRowIndex(*ColumnSpecOf(item));
    // The work is done on a copy that replaces data only after the last cell, so a raise on the
    // way leaves data as it was read.
    TByteString patched = data;
    for (const auto& [key, cell] : cells) {
        const int d = RowIndex(cell->GetInstanceName()) - firstRow;
        if (IsBitItem(*cell)) {
            // Both values are written: unlike in a fresh encoding, the device's bit may be 1 and
            // has to be cleared for false.
            SetBit(patched, BitByte(patched.GetLength(), d), d % kBitsPerByte, cell->GetBooleanValue());
            continue;
        }
        const TByteString bytes = ToBytes(*cell);
        // With first row 1 and two-byte cells, row 3 goes to offset 4. The length of the encoded
        // value counts here, which may differ from the MaxSize that CheckBlockColumn used, hence
        // the second test.
        const int offset = d * bytes.GetLength();
        if (offset + bytes.GetLength() > patched.GetLength())
            Raise(kErrorDataFormat, *cell);
        std::copy_n(bytes.GetData(), bytes.GetLength(), patched.GetData() + offset);
    }
    data = patched;
}

void TItemTranslator::PatchCommand(const TMibObject& item, const TMibObjectList& list, TByteString& data) const
{
    const TCollectedItems items = CollectCommandItems(item, list);
    if (items.empty())
        return;
    // Checks the length of the whole reply; the tests in the loop then check each member's own
    // place. As with a block column, the patch is made in a copy.
    CheckCommand(items, data);
    TByteString patched = data;
    for (const auto& [key, member] : items) {
        const TMibObjectSpec& spec = *member->GetSpec();
        const TByteString bytes = ToBytes(*member);
        if (IsBitItem(*member)) {
            if (spec.ByteOffset < 0 || spec.ByteOffset >= patched.GetLength())
                Raise(kErrorDataFormat, *member);
            SetBit(patched, spec.ByteOffset, spec.BitIndex, FirstByteSet(bytes));
            continue;
        }
        // Where the protocol puts it in the data it sends, not always where the layout does.
        const int offset = Offset(*member);
        if (offset < 0 || offset + bytes.GetLength() > patched.GetLength())
            Raise(kErrorDataFormat, *member);
        std::copy_n(bytes.GetData(), bytes.GetLength(), patched.GetData() + offset);
    }
    data = patched;
}

void TItemTranslator::CheckBlockColumn(const TCollectedItems& cells, const TByteString& bytes) const
{
    if (cells.empty())
        return;
    TMibObject& first = *cells.begin()->second;
    // An empty reply is refused at once and reported at the first cell.
    if (bytes.GetLength() == 0)
        Raise(kErrorDataFormat, first);
    const int firstRow = FirstRowIndex(*ColumnSpecOf(first));
    const int size = MaxSize(first);
    for (const auto& [key, cell] : cells) {
        // A row below the first gives a negative place and is refused. With first row 1 and
        // two-byte cells, row 3 needs at least six bytes; bytes beyond the cells present are
        // accepted, so a list holding part of the column passes.
        const int d = RowIndex(cell->GetInstanceName()) - firstRow;
        const bool inside = IsBitItem(*cell) ? d >= 0 && BitByte(bytes.GetLength(), d) >= 0
                                             : d >= 0 && (d + 1) * size <= bytes.GetLength();
        if (!inside)
            Raise(kErrorDataFormat, *cell);
    }
}

void TItemTranslator::CheckCommand(const TCollectedItems& items, const TByteString& bytes) const
{
    if (items.empty())
        return;
    TMibObject& first = *items.begin()->second;
    const int size = first.GetSpec()->GroupSize;
    // A byte string that ends the command may come shorter: the device sends the bytes it uses.
    const TMibObject& last = *items.rbegin()->second;
    // For a GroupSize of 10 and a final byte string of at most 6 bytes at offset 4, lengths 4 to
    // 10 pass. This applies when the byte string is the last item collected; without it in the
    // list, the length must be exactly 10.
    const int least = EndsInBytes(last) ? last.GetSpec()->ByteOffset : size;
    if (bytes.GetLength() > size || bytes.GetLength() < least)
        Raise(kErrorDataFormat, first);
}


void TItemTranslator::DecodeBlockColumn(const TCollectedItems& cells, const TByteString& bytes) const
{
    if (cells.empty())
        return;
    const TMibObject& first = *cells.begin()->second;
    // One size, taken from the first cell, serves the whole column, so its cells must share a
    // size.
    const int size = MaxSize(first);
    const int firstRow = FirstRowIndex(*ColumnSpecOf(first));
    for (const auto& [key, cell] : cells) {
        const int d = RowIndex(cell->GetInstanceName()) - firstRow;
        if (IsBitItem(*cell)) {
            // The bounds are tested again because a cell is about to be written. Cells before one
            // that raises have already changed, which is why a reply should have passed Check
            // first.
            const int byteIndex = BitByte(bytes.GetLength(), d);
            if (byteIndex < 0 || byteIndex >= bytes.GetLength())
                Raise(kErrorDataFormat, *cell);
            FromBytes(*cell, MaskedByte(bytes, byteIndex, d % kBitsPerByte));
        } else {
            if (d < 0 || (d + 1) * size > bytes.GetLength())
                Raise(kErrorDataFormat, *cell);
            FromBytes(*cell, Slice(bytes, d * size, size));
        }
    }
}

void TItemTranslator::DecodeCommand(const TCollectedItems& items, const TByteString& bytes) const
{
    for (const auto& [key, member] : items) {
        const TMibObjectSpec& spec = *member->GetSpec();
        if (IsBitItem(*member)) {
            if (spec.ByteOffset < 0 || spec.ByteOffset >= bytes.GetLength())
                Raise(kErrorDataFormat, *member);
            FromBytes(*member, MaskedByte(bytes, spec.ByteOffset, spec.BitIndex));
        } else {
            const int offset = Offset(*member);
            int size = MaxSize(*member);
            // The final byte string takes what is left: at offset 4 with a maximum of 6, a reply
            // of 7 bytes gives it 3, and one of 4 bytes gives it none. A reply that ends before
            // the offset makes the size negative and raises below.
            if (EndsInBytes(*member))
                size = std::min(size, bytes.GetLength() - offset);
            if (offset < 0 || size < 0 || offset + size > bytes.GetLength())
                Raise(kErrorDataFormat, *member);
            FromBytes(*member, Slice(bytes, offset, size));
        }
    }
}

int TItemTranslator::MinSize(const TMibObject& item) const
{
    const TMibType* type = item.GetSpec()->MibType;
    // A type without sizes, or no type, counts as one byte, so a bit item that travels alone is
    // expected as a single byte.
    if (!type || (type->MinSize == 0 && type->MaxSize == 0))
        return 1;
    return type->MinSize;
}

int TItemTranslator::MaxSize(const TMibObject& item) const
{
    const TMibType* type = item.GetSpec()->MibType;
    if (!type || (type->MinSize == 0 && type->MaxSize == 0))
        return 1;
    return type->MaxSize;
}

int TItemTranslator::Offset(const TMibObject& item) const
{
    // The layout's offset by default. PatchCommand and DecodeCommand place sized members through
    // this method, so a protocol that arranges its data differently can override it; bits use
    // ByteOffset directly.
    return item.GetSpec()->ByteOffset;
}

TCollectedItems TItemTranslator::CollectTogether(const TMibObject& item, const TMibObjectList& list) const
{
    if (IsBlockColumnCell(item))
        return CollectBlockCells(item, list);
    if (IsCommandMember(item))
        return CollectCommandItems(item, list);
    return {};
}

TCollectedItems TItemTranslator::CollectTogether(const TMibObject& item, const TMibObjectList& list,
                                                 TDataIdPositions& positions) const
{
    // The positions serve command members alone; block cells are found by component name.
    if (IsBlockColumnCell(item))
        return CollectBlockCells(item, list);
    if (IsCommandMember(item))
        return CollectCommandItems(item, list, positions);
    return {};
}

void TItemTranslator::Check(const TMibObject& item, const TByteString& data, const TMibObjectList& list) const
{
    Check(item, data, CollectTogether(item, list));
}

void TItemTranslator::Check(const TMibObject& item, const TByteString& data, const TCollectedItems& together) const
{
    // The collection must have been made for this item. For a block cell or command member an
    // empty one passes without a look at data, as there is nothing to decode into.
    if (IsBlockColumnCell(item)) {
        CheckBlockColumn(together, data);
    } else if (IsCommandMember(item)) {
        CheckCommand(together, data);
    } else if (data.GetLength() < MinSize(item) || data.GetLength() > MaxSize(item)) {
        Raise(kErrorDataFormat, item);
    }
}

void TItemTranslator::Decode(TMibObject& item, const TByteString& data, const TMibObjectList& list) const
{
    Decode(item, data, CollectTogether(item, list));
}

void TItemTranslator::Decode(TMibObject& item, const TByteString& data, const TCollectedItems& together) const
{
    // On the two group paths the objects of the collection are written, and item itself only as
    // one of them. An item that travels alone takes the whole of data.
    if (IsBlockColumnCell(item))
        DecodeBlockColumn(together, data);
    else if (IsCommandMember(item))
        DecodeCommand(together, data);
    else
        FromBytes(item, data);
}

}  // namespace ovd
