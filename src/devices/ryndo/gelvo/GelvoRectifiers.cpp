/*
 * Keeps the presence of each Gelvo rectifier in step with three polled bit fields, and binds
 * detail values only for positions that are present. MibSpecAvailable finds the value table in the
 * interface, creates the rectifiers from the range of its index column and binds the bit fields.
 * Each real-time group 1 read then runs UpdatePresence, which hands every rectifier its three
 * bits. Update stores them and binds or unbinds the details, and the texts and the display order
 * follow from the stored flags.
 */
#include "devices/ryndo/gelvo/GelvoRectifiers.h"

#include "core/Translations.h"
#include "devices/mini/MiniRps.h"
#include "mib/MibObject.h"
#include "mib/MibSpec.h"
#include "mib/MibTableType.h"

namespace ovd {
namespace {

// An interface read from XML names the same table with the "cr-" of every table.
const QString kValueEntry = QStringLiteral("Rrect-Rectifier-Value-Entry");
const QString kXmlValueEntry = QStringLiteral("cr-Rectifier-Value-Entry");
const QString kSerialNumber = QStringLiteral("rrectv-Serial-Number");

// An index past the end reads as a clear bit, so a field shorter than the table gives absent
// rectifiers. A negative index has to be refused before the cast to size_t, which would turn it
// into a huge one.
bool BitAt(const TBitField& bits, int index)
{
    return index >= 0 && static_cast<size_t>(index) < bits.size() && bits[static_cast<size_t>(index)];
}

}  // namespace

void TGelvoRectifier::Update(bool registered, bool commsLost, bool acFail)
{
    // The comparison needs the old flags, so the new ones are stored afterwards. Either flag
    // counts as present: going from registered to comms lost binds again, and only the loss of
    // both unbinds. A change of AC fail alone leaves the bindings as they are.
    if (registered != Registered || commsLost != CommsLost) {
        if (registered || commsLost)
            BindObjects();
        else
            UnbindObjects();
    }
    Registered = registered;
    CommsLost = commsLost;
    ACFail = acFail;
}

QString TGelvoRectifier::GetStateText() const
{
    return RectifierStateText(Registered, CommsLost);
}

QString TGelvoRectifier::GetStatusText() const
{
    // All bits set: the controller has lost the rectifier.
    if (Status && Status->GetValueIsSet() && Status->GetIntegerValue() == -1)
        return TranslateText(QStringLiteral("Comms Lost")) + QLatin1Char(';');
    return RectifierStatusText(Status, GelvoHestaRectifierFlags(), "AC Fail", ACFail);
}

void TGelvoRectifier::CreateObjects()
{
    DetailCell(Status, QStringLiteral("rrectv-Status"));
    DetailCell(ACVoltage, QStringLiteral("rrectv-AC-Voltage"));
    DetailCell(OutputVoltage, QStringLiteral("rrectv-Output-Voltage"));
    DetailCell(OutputCurrent, QStringLiteral("rrectv-Output-Current"));
    DetailCell(HeatsinkTemperature, QStringLiteral("rrectv-Heatsink-Temperature"));
    DetailCell(PowerLimit, QStringLiteral("rrectv-Power-Limit"));
    // An XML interface cannot hold this name beside the identity's "cid-Serial-Number".
    if (Rps.MibSpec->HasMibTableColumn(kSerialNumber))
        DetailCell(SerialNumber, kSerialNumber);
}

void TGelvoRectifiers::MibSpecAvailable()
{
    const TMibSpec& spec = *Rps.MibSpec;
    TMibType* type = spec.FindMibType(kValueEntry);
    if (!type)
        type = spec.FindMibType(kXmlValueEntry);
    // The cast gives null both for a name not found and for a type that is not a table, so one
    // test covers both.
    auto* table = dynamic_cast<TMibTableType*>(type);
    if (!table)
        throw EMibSpecError(QStringLiteral("The interface %1 has no table \"%2\"").arg(spec.FileName, kValueEntry));
    // Its first column is the index, numbering the positions.
    if (table->GetColumnCount() > 0 && table->GetColumn(0)->Range)
        CreateRectifiers(*table->GetColumn(0)->Range);
    BindRealTime1(RegistrationBits, QStringLiteral("rrect-Rectifier-Registration-Status"));
    BindRealTime1(CommsLostBits, QStringLiteral("rrect-Rectifier-Comms-Lost-Status"));
    BindRealTime1(ACFailBits, QStringLiteral("rrect-Rectifier-AC-Fail-Status"));
}

std::unique_ptr<TRectifier> TGelvoRectifiers::CreateRectifier(int number)
{
    return std::make_unique<TGelvoRectifier>(Rps, number);
}

void TGelvoRectifiers::UpdatePresence()
{
    // Eight bits a byte, bit 0 first: position n is bit n - 1.
    const TBitField registered = RegistrationBits->GetBitField();
    const TBitField commsLost = CommsLostBits->GetBitField();
    const TBitField acFail = ACFailBits->GetBitField();
    for (auto& rectifier : Rectifiers) {
        auto& r = static_cast<TGelvoRectifier&>(*rectifier);
        r.Update(BitAt(registered, r.Number - 1), BitAt(commsLost, r.Number - 1), BitAt(acFail, r.Number - 1));
    }
}

bool TGelvoRectifiers::DisplayedBefore(const TRectifier& a, const TRectifier& b) const
{
    // Present rectifiers come first, by ascending number: present 5 goes before absent 2. Two
    // absent ones compare as equal, which keeps the ordering consistent for a sort.
    if (a.IsPresent() != b.IsPresent())
        return a.IsPresent();
    return a.IsPresent() && a.Number < b.Number;
}

}  // namespace ovd
