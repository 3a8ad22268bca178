/*
 * Holds the cells of one log record and converts their values. The constructor creates the cells
 * in a fixed column order, a request fills them, and the getters read them by position, so column
 * lists and indexes must change together. Check IsValid before using a value.
 */
#include "devices/fyrna/FyrnaLogEntry.h"

#include "core/VexUtils.h"
#include "mib/MibObject.h"
#include "mib/MibObjectList.h"
#include "mib/MibSpec.h"

namespace ovd {

TFyrnaLogEntry::~TFyrnaLogEntry() = default;

void TFyrnaLogEntry::CreateCells(const TMibSpec& realTimeSpec, std::initializer_list<const char*> columns)
{
    for (const char* column : columns)
        FCells.push_back(realTimeSpec.CreateRecordCell(QString::fromLatin1(column), {RecordNumber}));
}

bool TFyrnaLogEntry::IsValid() const
{
    // One unread cell invalidates the whole record, and an entry without cells is invalid too.
    for (const std::unique_ptr<TMibObject>& cell : FCells) {
        if (!cell || !cell->GetValueIsSet())
            return false;
    }
    return !FCells.empty();
}

void TFyrnaLogEntry::AddRequestObjects(TMibObjectList& objects) const
{
    for (const std::unique_ptr<TMibObject>& cell : FCells)
        objects.Add(cell.get());
}

TDateTime TFyrnaLogEntry::GetTimeStamp() const
{
    return UnixTimeToDateTime(Cell(0)->GetCardinalValue());
}

// ---- event log ----

TFyrnaEventLogEntry::TFyrnaEventLogEntry(const TMibSpec& realTimeSpec, int recordNumber)
    : TFyrnaLogEntry(recordNumber)
{
    CreateCells(realTimeSpec, {"rel-Time-Stamp", "rel-Event-Code", "rel-Event-Data"});
}

int TFyrnaEventLogEntry::GetEventCode() const
{
    return static_cast<int>(Cell(1)->GetCardinalValue());
}

int TFyrnaEventLogEntry::DataByte(const QByteArray& data, int index) const
{
    // The cast keeps a byte of 0xFF at 255 where char is signed.
    return index < data.size() ? static_cast<std::uint8_t>(data.at(index)) : 0;
}

int TFyrnaEventLogEntry::GetData16(int offset) const
{
    // Bytes 01 2C give 1 * 256 + 44 = 300; a lone 01 gives 256.
    const QByteArray data = Cell(2)->GetRawValue().value_or(QByteArray());
    return DataByte(data, offset) * 256 + DataByte(data, offset + 1);
}

std::uint32_t TFyrnaEventLogEntry::GetData32(int offset) const
{
    // Unsigned before the shift, so a high half of 0x8000 cannot overflow an int.
    return (static_cast<std::uint32_t>(GetData16(offset)) << 16) | static_cast<std::uint32_t>(GetData16(offset + 2));
}

// ---- data log ----

TFyrnaDatalogEntry::TFyrnaDatalogEntry(const TMibSpec& realTimeSpec, int recordNumber) : TFyrnaLogEntry(recordNumber)
{
    CreateCells(realTimeSpec, {"rdlg-Time-Stamp", "rdlg-Ac-Voltage", "rdlg-Bus-Voltage", "rdlg-Load-Current",
                               "rdlg-Battery-Current", "rdlg-Battery-Temperature", "rdlg-Battery-Capacity-Remaining"});
}

float TFyrnaDatalogEntry::GetValue(int index) const
{
    // Skips the time stamp: index 0 reads cell 1, index 5 cell 6.
    return Cell(static_cast<std::size_t>(index) + 1)->GetRealValue();
}

}  // namespace ovd
