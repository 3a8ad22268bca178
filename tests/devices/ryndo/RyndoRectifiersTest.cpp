// The rectifier collections of the Gelvo, Hesta, Kemba and Jarol models: positions, presence and the
// polling of the present rectifiers' details, status texts and display order.

#include "RyndoWorld.h"

#include "devices/framework/PollingManager.h"
#include "devices/ryndo/gelvo/GelvoRectifiers.h"
#include "devices/ryndo/gelvo/GelvoRps.h"
#include "devices/ryndo/hesta/HestaRectifiers.h"
#include "devices/ryndo/hesta/HestaRps.h"
#include "devices/ryndo/jarol/JarolRectifiers.h"
#include "devices/ryndo/jarol/JarolRps.h"
#include "devices/ryndo/kemba/KembaRectifiers.h"
#include "devices/ryndo/kemba/KembaRps.h"
#include "mib/MibObject.h"
#include "mib/MibSpec.h"
#include "mib/MibTableType.h"

#include <gtest/gtest.h>

namespace ovd::test {
namespace {

using enum TMonitorType;

// Fixture whose tests play the device's part: they write raw bits or states into the MIB objects,
// call the real-time hooks by hand as if a read had finished, then look at the rectifiers and at
// the poll lists. Two orders matter here: Numbers gives the order of the positions in the
// collection, DisplayOrder the order in which GetRectifier hands them out.
class RyndoRectifiers : public RyndoUnitTest {
protected:
    // A null object counts as not polled, so a test may ask about a detail that has not been
    // created yet. The index that FindMibObject fills in is not used.
    static bool Polled(TRps& rps, int kind, const TMibObject* obj)
    {
        int index = 0;
        return obj && rps.PollingManager->PollList(static_cast<std::uint8_t>(kind))->FindMibObject(*obj, index);
    }
    // Writes a bit string in which the lowest bit of the first byte is position 1: 0x81 marks
    // positions 1 and 8, 0x04 marks position 3.
    static void SetBits(TMibObject& obj, std::initializer_list<unsigned char> bytes)
    {
        // The length is given explicitly because the bytes may be zero; a length taken from a
        // terminator would cut {0x04, 0x00} short.
        const QByteArray raw(reinterpret_cast<const char*>(std::data(bytes)), static_cast<int>(bytes.size()));
        obj.SetRawValue(raw.constData(), static_cast<int>(raw.size()));
    }
    static QList<int> Numbers(const TRectifierCollection& c)
    {
        QList<int> numbers;
        for (const auto& r : c.Rectifiers)
            numbers << r->Number;
        return numbers;
    }
    // The numbers of the rectifiers in display order.
    static QList<int> DisplayOrder(TRectifierCollection& c)
    {
        QList<int> numbers;
        // Here i is a display row counted from 0, not a position, so row 0 may well be rectifier
        // 8.
        for (int i = 0; i < static_cast<int>(c.Rectifiers.size()); ++i)
            numbers << c.GetRectifier(i)->Number;
        return numbers;
    }
    // Looks a rectifier up by its Number, not by its index. The cast is unchecked, so it is used
    // with the Hesta, Kemba and Jarol collections; the tests cast Gelvo rectifiers to
    // TGelvoRectifier themselves.
    static TRegisteredRectifier& At(TRectifierCollection& c, int number)
    {
        for (auto& r : c.Rectifiers)
            if (r->Number == number)
                return static_cast<TRegisteredRectifier&>(*r);
        // Callers use the returned reference at once, so a missing number has to end the test
        // here.
        throw std::out_of_range("no rectifier");
    }
};

// The presence bits are polled in real-time group 1 and the details in group 2, so each group 1
// read decides what group 2 asks for. The test takes position 1 through arriving, leaving and
// returning.
TEST_F(RyndoRectifiers, AGelvoRectifierIsPresentByItsRegistrationOrCommsLostBitAndPollsItsDetailsOnlyThen)
{
    auto& gelvo = Bound<TGelvo>(Gelvo, 29);
    TGelvoRectifiers& c = *gelvo.Rectifiers;
    EXPECT_EQ(Numbers(c), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_TRUE(Polled(gelvo, kPollRealTime1, c.RegistrationBits));
    EXPECT_TRUE(Polled(gelvo, kPollRealTime1, c.ACFailBits));
    auto& one = static_cast<TGelvoRectifier&>(*c.Rectifiers[0]);
    auto& three = static_cast<TGelvoRectifier&>(*c.Rectifiers[2]);
    auto& eight = static_cast<TGelvoRectifier&>(*c.Rectifiers[7]);
    // The eight positions exist from the start, but their detail objects are created only when a
    // rectifier first appears.
    EXPECT_FALSE(one.ObjectsCreated);

    // Position 1 registered, 3 lost (registration bit clear), 8 in the last bit of the first byte;
    // the second byte's bit 0 would be a ninth position.
    SetBits(*c.RegistrationBits, {0x81, 0x01});
    // 0x04 is bit 2 and so position 3, whose registration bit is clear: the comms lost bit alone
    // must make it present.
    SetBits(*c.CommsLostBits, {0x04, 0x00});
    SetBits(*c.ACFailBits, {0x01, 0x00});
    gelvo.RealTime1Available();
    for (TGelvoRectifier* r : {&one, &three, &eight}) {
        EXPECT_TRUE(r->ObjectsRegistered) << r->Number;
        for (const TMibObject* obj : {r->Status, r->ACVoltage, r->OutputVoltage, r->OutputCurrent,
                                      r->HeatsinkTemperature, r->PowerLimit})
            EXPECT_TRUE(Polled(gelvo, kPollRealTime2, obj)) << r->Number;
    }
    // The last part of the instance name is the table row, so position 1 must read row 1.
    EXPECT_EQ(one.Status->GetInstanceName().section(QLatin1Char('.'), -1), "1");
    EXPECT_FALSE(c.Rectifiers[1]->ObjectsCreated);
    EXPECT_TRUE(one.ACFail);
    EXPECT_EQ((QStringList{one.GetStateText(), three.GetStateText(), c.Rectifiers[1]->IsPresent() ? "" : "absent"}),
              (QStringList{"Registered", "Comms Lost", "absent"}));
    // The state text needs no detail objects; position 2 has none and still gives a text.
    EXPECT_EQ(static_cast<TGelvoRectifier&>(*c.Rectifiers[1]).GetStateText(), "Not Detected");

    // Gone: the details leave real-time group 2 and keep their last values.
    one.Status->SetIntegerValue(1 << 4);
    // 0x80 drops position 1 but keeps position 8. The AC fail bit of position 1 stays set, which
    // is why its status text below still ends with AC Fail.
    SetBits(*c.RegistrationBits, {0x80, 0x00});
    gelvo.RealTime1Changed();
    // The two flags part here: ObjectsRegistered follows the polling, while ObjectsCreated stays
    // true once the objects have been made.
    EXPECT_FALSE(one.ObjectsRegistered);
    EXPECT_TRUE(one.ObjectsCreated);
    EXPECT_FALSE(Polled(gelvo, kPollRealTime2, one.Status));
    EXPECT_EQ(one.GetStatusText(), "Shutdown; AC Fail; ");
    // Back again: the same objects, polled again.
    TMibObject* status = one.Status;
    SetBits(*c.RegistrationBits, {0x81, 0x00});
    gelvo.RealTime1Changed();
    EXPECT_EQ(one.Status, status);
    EXPECT_TRUE(Polled(gelvo, kPollRealTime2, one.Status));
}

// These models have a registration state for each rectifier instead of shared bit strings. One
// loop takes position 2 of four devices through arrival and departure, and the checks after it
// cover the columns in which the models differ.
TEST_F(RyndoRectifiers, TheOtherModelsFollowTheRegistrationStateAndUnsetTheSerialNumberOfALeavingRectifier)
{
    auto& hesta = Bound<THesta>(Hesta, 68);
    auto& kemba = Bound<TKemba>(Kemba, 36);
    // Bound with 21, a Kemba lacks the output power, the phases and the three-phase flag that the
    // one bound with 36 has.
    auto& oldKemba = Bound<TKemba>(Kemba, 21);
    auto& jarol = Bound<TJarol>(Jarol, 14);
    for (TRectifierCollection* c : std::initializer_list<TRectifierCollection*>{
             hesta.Rectifiers, kemba.Rectifiers, oldKemba.Rectifiers, jarol.Rectifiers}) {
        TRps& rps = c->Rps;
        const std::string model = MonitorTypeName(rps.Identity->MonitorType).toStdString();
        EXPECT_EQ(Numbers(*c), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8})) << model;
        TRegisteredRectifier& r = At(*c, 2);
        EXPECT_TRUE(Polled(rps, kPollRealTime1, r.RegistrationState)) << model;
        EXPECT_FALSE(Polled(rps, kPollRealTime2, r.SerialNumber)) << model;
        EXPECT_EQ(r.Status, nullptr) << model;

        // State 1 means present and 0 means absent; further down, state 3 on the older Jarol also
        // brings the details in.
        r.RegistrationState->SetIntegerValue(1);
        c->RealTime1Changed();
        // This has to be an ASSERT, because the lines below dereference details that exist only
        // after registration.
        ASSERT_TRUE(r.ObjectsRegistered) << model;
        for (const TMibObject* obj : {r.SerialNumber, r.Status, r.ReportedACVoltage, r.ReportedVoltage,
                                      r.ReportedCurrent, r.MaxCurrentLimit, r.MaxPowerLimit, r.HeatsinkTemperature})
            EXPECT_TRUE(Polled(rps, kPollRealTime2, obj)) << model;
        EXPECT_FALSE(At(*c, 3).ObjectsCreated) << model;

        // Both details get a value before the rectifier leaves, so that the checks can tell the
        // serial number, which is unset, from the status, which keeps its 1.
        r.SerialNumber->SetCardinalValue(77);
        r.Status->SetIntegerValue(1);
        r.RegistrationState->SetIntegerValue(0);
        c->RealTime1Changed();
        EXPECT_FALSE(r.ObjectsRegistered) << model;
        EXPECT_FALSE(Polled(rps, kPollRealTime2, r.Status)) << model;
        EXPECT_FALSE(r.SerialNumber->GetValueIsSet()) << model;
        EXPECT_EQ(r.Status->GetIntegerValue(), 1) << model;
    }

    // The Hesta's AC fail, the Kemba's three-phase cells and flag, the Jarol's first or second names.
    EXPECT_EQ(At(*hesta.Rectifiers, 2).ACFail->GetSpec()->ComponentName, "rRectifierRow-Rectifier-AC-Fail");
    EXPECT_EQ(At(*kemba.Rectifiers, 2).OutputPower->GetSpec()->ComponentName, "rRectifierRow-Rectifier-Output-Power");
    EXPECT_EQ(At(*kemba.Rectifiers, 2).Phase[2]->GetSpec()->ComponentName, "rRectifierRow-Rectifier-Phase-3");
    EXPECT_TRUE(Polled(kemba, kPollRealTime2, kemba.Rectifiers->ThreePhaseSystem));
    // Position 2 was registered in the loop, so its details have been created; a null here means
    // that this Kemba has no such column, not that nothing was bound yet.
    EXPECT_EQ(At(*oldKemba.Rectifiers, 2).OutputPower, nullptr);
    EXPECT_EQ(At(*oldKemba.Rectifiers, 2).Phase[0], nullptr);
    EXPECT_EQ(oldKemba.Rectifiers->ThreePhaseSystem, nullptr);
    EXPECT_EQ(At(*jarol.Rectifiers, 2).SerialNumber->GetSpec()->ComponentName, "rRectifierData-Rectifier-Serial-Number");
    EXPECT_EQ(At(*jarol.Rectifiers, 2).ReportedACVoltage->GetSpec()->ComponentName,
              "rRectifierData-Rectifier-Mains-Voltage");
    auto& oldJarol = Bound<TJarol>(Jarol, 7);
    At(*oldJarol.Rectifiers, 1).RegistrationState->SetIntegerValue(3);
    oldJarol.RealTime1Available();
    EXPECT_EQ(At(*oldJarol.Rectifiers, 1).SerialNumber->GetSpec()->ComponentName, "rRectifierData-Rect-Serial-Number");
    EXPECT_EQ(At(*oldJarol.Rectifiers, 1).ReportedACVoltage->GetSpec()->ComponentName, "rRectifierData-Mains-Voltage");
}

// Without a registration state object a position has nothing to show its presence, so it must stay
// absent and without details.
TEST_F(RyndoRectifiers, AHestaWithoutRegistrationStatesNeverBindsRectifierDetails)
{
    auto& hesta = Bound<THesta>(Hesta, 13);
    THestaRectifiers& c = *hesta.Rectifiers;
    ASSERT_EQ(c.Rectifiers.size(), 8u);
    // Both hooks run, since either of them could otherwise create details or trip over the null
    // registration state.
    hesta.RealTime1Available();
    hesta.RealTime1Changed();
    for (const auto& r : c.Rectifiers) {
        EXPECT_EQ(static_cast<TRegisteredRectifier&>(*r).RegistrationState, nullptr);
        EXPECT_FALSE(r->ObjectsCreated);
    }
    EXPECT_EQ(c.GetPresentCount(), 0);
}

TEST_F(RyndoRectifiers, TheJarolTogglesCarryTheirActionTextsAndGoWithTheObjects)
{
    auto& jarol = Bound<TJarol>(Jarol, 14);
    TJarolRectifiers& c = *jarol.Rectifiers;
    ASSERT_NE(c.RestartToggle, nullptr);
    EXPECT_EQ(c.RestartToggle->ActionCaption, "restart all rectifiers");
    EXPECT_EQ(c.RestartToggle->ToggleObject->GetSpec()->ComponentName, "r-Restart-Rectifier");
    EXPECT_EQ(c.ResetCommsLostToggle->ActionCaption, "reset recitifer comms lost");
    EXPECT_EQ(c.ResetCommsLostToggle->ToggleObject->GetSpec()->ComponentName, "r-Reset-Rectifier-Comms-Lost");
    // Both toggles get a command handle so that PollingDisabled has something to drop; afterwards
    // neither may still report busy.
    c.RestartToggle->CommandHandle = 4;
    c.ResetCommsLostToggle->CommandHandle = 5;
    c.PollingDisabled();
    EXPECT_FALSE(c.RestartToggle->IsBusy());
    EXPECT_FALSE(c.ResetCommsLostToggle->IsBusy());
    // This clears the toggle pointers and empties the rectifier list, so neither may be used
    // afterwards without being created again.
    c.DestroyMibObjects();
    EXPECT_EQ(c.RestartToggle, nullptr);
    EXPECT_TRUE(c.Rectifiers.empty());
}

// Each row of the table writes one status value and compares the whole text, separators included.
// No flags gives "-", an unset or missing status gives "?", and the order of the names belongs to
// the model.
TEST_F(RyndoRectifiers, TheStatusTextListsTheSetFlagsInEachModelsOrder)
{
    auto& gelvo = Bound<TGelvo>(Gelvo, 29);
    auto& hesta = Bound<THesta>(Hesta, 68);
    auto& kemba = Bound<TKemba>(Kemba, 36);
    auto& jarol = Bound<TJarol>(Jarol, 14);
    SetBits(*gelvo.Rectifiers->RegistrationBits, {0xFF, 0xFF});
    SetBits(*gelvo.Rectifiers->CommsLostBits, {0, 0});
    // Only position 1 has AC fail, so the same status 0 reads "AC Fail; " for g1 and "-" for g2.
    SetBits(*gelvo.Rectifiers->ACFailBits, {0x01, 0});
    gelvo.RealTime1Available();
    for (TRectifierCollection* c : std::initializer_list<TRectifierCollection*>{hesta.Rectifiers, kemba.Rectifiers,
                                                                                  jarol.Rectifiers}) {
        At(*c, 1).RegistrationState->SetIntegerValue(1);
        At(*c, 2).RegistrationState->SetIntegerValue(1);
        c->RealTime1Changed();
    }
    // The Hesta takes AC fail from an object of its own, whereas the Jarol finds it in bit 9 of
    // the status.
    At(*hesta.Rectifiers, 1).ACFail->SetBooleanValue(true);
    At(*hesta.Rectifiers, 2).ACFail->SetBooleanValue(false);

    // The rows copy the Status pointers when the table is built, so the rectifiers must have been
    // registered before that.
    struct Case {
        TRectifier& rectifier;
        TMibObject* status;
        // Unset when negative and not -1.
        std::int64_t value;
        const char* text;
    };
    auto& g1 = static_cast<TGelvoRectifier&>(*gelvo.Rectifiers->Rectifiers[0]);
    auto& g2 = static_cast<TGelvoRectifier&>(*gelvo.Rectifiers->Rectifiers[1]);
    auto& h1 = At(*hesta.Rectifiers, 1);
    auto& h2 = At(*hesta.Rectifiers, 2);
    auto& k1 = At(*kemba.Rectifiers, 1);
    auto& j1 = At(*jarol.Rectifiers, 1);
    // -1 cannot serve as the marker because it is a real case with all 32 bits set: the Gelvo
    // reads it as comms lost, the Hesta as every flag at once.
    const std::int64_t kUnset = -2;
    // Kemba and Jarol print a placeholder such as <Bit6> for some bits without a name. Not every
    // bit gets a text, though: the Jarol row with bits 7, 10, 11 and 12 yields only three entries.
    const Case cases[] = {
        {g1, g1.Status, kUnset, "?"},
        {g1, g1.Status, -1, "Comms Lost;"},
        {g2, g2.Status, 0, "-"},
        {g1, g1.Status, 0, "AC Fail; "},
        {g2, g2.Status, (1 << 17) | (1 << 13) | (1 << 4) | (1 << 11) | (1 << 12),
         "Fail; Fuse Fail; Shutdown; OVSD Tripped; High Mains; "},
        {g2, g2.Status, (1 << 5) | (1 << 6) | (1 << 7) | (1 << 8), "Fan Fail; Temp Limit; Current Limit; Power Limit; "},
        {h1, h1.Status, (1 << 4) | (1 << 11), "Fail; Shutdown; AC Fail; "},
        {h2, h2.Status, 0, "-"},
        {h2, h2.Status, -1, "Fail; Fuse Fail; Shutdown; Fan Fail; Temp Limit; Current Limit; Power Limit; "
                            "OVSD Tripped; High Mains; "},
        {k1, k1.Status, (1 << 6) | (1 << 9), "<Bit6>; Bad Current; "},
        {j1, j1.Status, (1 << 6) | (1 << 9), "<Bit6>; AC Fail; "},
        {k1, k1.Status, 0xFFF, "Fan Fail; Temperature Limit; Current Limit; Power Limit; Fuse Fail; OVSD Tripped; "
                               "<Bit6>; <Bit7>; Shutdown; Bad Current; Failed; AC Fail; "},
        {j1, j1.Status, (1 << 7) | (1 << 10) | (1 << 11) | (1 << 12), "<Bit7>; Failed; Can Provide Power; "},
        {j1, j1.Status, kUnset, "?"},
    };
    for (const Case& c : cases) {
        // Rows share status objects, so each row sets or clears the value itself and does not
        // depend on the row before it.
        if (c.value == kUnset)
            c.status->SetRawValue(nullptr, 0);
        else
            c.status->SetIntegerValue(static_cast<std::int32_t>(c.value));
        EXPECT_EQ(c.rectifier.GetStatusText(), QLatin1String(c.text)) << c.text;
    }
    // A rectifier that never appeared has no status object at all.
    EXPECT_EQ(At(*kemba.Rectifiers, 5).GetStatusText(), "?");
}

// Count and order are worked out together at a group 2 read and then held, so that rows and count
// agree between reads.
TEST_F(RyndoRectifiers, TheDisplayOrderPutsPresentRectifiersFirstAndTheCountHoldsUntilTheNextRealTime2Read)
{
    auto& gelvo = Bound<TGelvo>(Gelvo, 29);
    TGelvoRectifiers& g = *gelvo.Rectifiers;
    // 0x40 is position 7 by registration and 0x02 below is position 2 by lost comms; both count as
    // present, giving the order 2, 7.
    SetBits(*g.RegistrationBits, {0x40, 0});
    SetBits(*g.CommsLostBits, {0x02, 0});
    SetBits(*g.ACFailBits, {0, 0});
    gelvo.RealTime1Available();
    gelvo.RealTime2Available();
    EXPECT_EQ(g.GetPresentCount(), 2);
    EXPECT_EQ(DisplayOrder(g).mid(0, 2), (QList<int>{2, 7}));

    auto& hesta = Bound<THesta>(Hesta, 68);
    THestaRectifiers& h = *hesta.Rectifiers;
    // Serial numbers more than 2^31 apart still order by their unsigned values.
    const std::pair<int, std::uint32_t> present[] = {{3, 500}, {5, 20}, {6, 0x90000000u}, {8, 0x10}};
    // The hook must run between the two writes: the serial number object does not exist until the
    // registration state has been acted on.
    for (const auto& [number, serial] : present) {
        At(h, number).RegistrationState->SetIntegerValue(1);
        hesta.RealTime1Changed();
        At(h, number).SerialNumber->SetCardinalValue(serial);
    }
    // Sorted by serial number the present ones are 16, 20, 500 and 2415919104, hence positions 8,
    // 5, 3, 6. Read as signed, the last would be negative and put position 6 first.
    hesta.RealTime2Changed();
    EXPECT_EQ(h.GetPresentCount(), 4);
    EXPECT_EQ(DisplayOrder(h).mid(0, 4), (QList<int>{8, 5, 3, 6}));
    // The absent rectifiers fill the remaining rows, so GetRectifier is valid for the whole size
    // of the collection and not just up to the present count.
    for (int i = 4; i < 8; ++i)
        EXPECT_FALSE(h.GetRectifier(i)->IsPresent());

    // A change of presence at real-time group 1 waits for the next group 2 read.
    At(h, 3).RegistrationState->SetIntegerValue(0);
    hesta.RealTime1Changed();
    EXPECT_EQ(h.GetPresentCount(), 4);
    // Rectifier 3 has already left but keeps row 2 until the group 2 hook below rebuilds the
    // order.
    EXPECT_EQ(h.GetRectifier(2)->Number, 3);
    hesta.RealTime2Changed();
    EXPECT_EQ(h.GetPresentCount(), 3);
    EXPECT_EQ(DisplayOrder(h).mid(0, 3), (QList<int>{8, 5, 6}));
}

// The positions come from the range of the index column, whose bounds are doubles. The test swaps
// that range and rebuilds each collection.
TEST_F(RyndoRectifiers, ThePositionsAreTheWholeNumbersOfTheIndexRangeTruncated)
{
    auto& gelvo = Bound<TGelvo>(Gelvo, 29);
    auto& jarol = Bound<TJarol>(Jarol, 14);
    auto* gelvoTable = dynamic_cast<TMibTableType*>(gelvo.MibSpec->FindMibType(QStringLiteral("cr-Rectifier-Value-Entry")));
    ASSERT_NE(gelvoTable, nullptr);
    // The pairs point at the owning pointers, not at the ranges, because the loop replaces the
    // range object itself.
    const std::pair<TRectifierCollection*, std::unique_ptr<TRange>*> collections[] = {
        {gelvo.Rectifiers, &gelvoTable->GetColumn(0)->Range},
        {jarol.Rectifiers, &jarol.MibSpec->FindMibTableColumn(QStringLiteral("cr-Rectifier-Values-Index"))->Range},
    };
    struct Case {
        double minimum;
        double maximum;
        QList<int> numbers;
    };
    // 0.9 to 3.7 becomes 0 to 3, where rounding would give 1 to 4. 2.0 to 2.99 leaves the single
    // position 2, and a minimum above the maximum gives no positions.
    const Case cases[] = {{0.9, 3.7, {0, 1, 2, 3}}, {2.0, 2.99, {2}}, {5, 4, {}}};
    for (const auto& [collection, range] : collections)
        for (const Case& c : cases) {
            *range = std::make_unique<TRange>(c.minimum, c.maximum);
            // The old positions go first; MibSpecAvailable then builds new ones, so the new range
            // must be in place before it is called.
            collection->DestroyMibObjects();
            collection->MibSpecAvailable();
            EXPECT_EQ(Numbers(*collection), c.numbers) << c.minimum << " " << c.maximum;
        }
}

}  // namespace
}  // namespace ovd::test
