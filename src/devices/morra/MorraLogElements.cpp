/*
 * Binds the cells that tell which records a Morra log holds and runs one uploader per log from the
 * polling events. A string's LogExists is polled in real-time list 1; while it is true, Earliest,
 * Latest and any log number join list 2, whose events run Poll. The event log has no LogExists and
 * puts its two numbers in list 1 directly. TMorraDataLogElement owns the string elements of one
 * log type, passes events on to them and adds up their counts. Uploaders are handed plain pointers
 * to the cells, so teardown frees the uploader before releasing them.
 */
#include "devices/morra/MorraLogElements.h"

#include "devices/morra/MorraLogRing.h"
#include "devices/morra/MorraLogSettings.h"
#include "devices/morra/MorraLogUploader.h"
#include "devices/morra/MorraParts.h"
#include "mib/MibObject.h"

namespace ovd {
namespace {

// The cells of one string's log numbers, by log type.
struct TMorraLogObjects {
    const char* LogExists;
    const char* Earliest;
    const char* Latest;
    // Null where the log has no discharge number: the event log and both float logs.
    const char* LogNumber;
};

// The type's value is the index, so the rows must keep the order of TMorraLogType. ltOVD2Logged,
// value 0, picks the event log's row.
const TMorraLogObjects& LogObjectsOf(TMorraLogType type)
{
    static const TMorraLogObjects objects[] = {
        {nullptr, "re-Earliest-Log", "re-Latest-Log", nullptr},
        {"rlwfl-Log-Exists", "rlwfl-Earliest-Log", "rlwfl-Latest-Log", nullptr},
        {"rlyfl-Log-Exists", "rlyfl-Earliest-Log", "rlyfl-Latest-Log", nullptr},
        {"rfdl-Log-Exists", "rfdl-Earliest-Record-Number", "rfdl-Latest-Record-Number", "rfdl-Log-Number"},
        {"rpdal-Log-Exists", "rpdal-Earliest-Log", "rpdal-Latest-Log", "rpdal-Log-Number"},
        {"rpdbl-Log-Exists", "rpdbl-Earliest-Log", "rpdbl-Latest-Log", "rpdbl-Log-Number"},
    };
    return objects[static_cast<size_t>(type)];
}

}  // namespace

TMorraLogElementBase::TMorraLogElementBase(TMorraParts& morra, TMorraLogSettings& settings)
    : TMorraElement(morra), Settings(settings)
{
}

// Defined here, where the uploader's header is included: the unique_ptr needs the complete type to
// delete it, and the class header only declares it.
TMorraLogElementBase::~TMorraLogElementBase() = default;

void TMorraLogElementBase::Poll()
{
    // Earliest is null until the cells are bound, so no uploader is made before that.
    // WantsUploader counts only for the making: an uploader that exists is still polled when the
    // answer turns to no.
    if (!Uploader && Earliest && WantsUploader())
        Uploader = MakeUploader();
    if (Uploader)
        Uploader->Poll();
}

bool TMorraLogElementBase::WantsUploader() const
{
    return Settings.Enabled;
}

void TMorraLogElementBase::PollingDisabled()
{
    if (Uploader)
        Uploader->PollingDisabled();
}

void TMorraLogElementBase::LogDatabaseChanged()
{
    if (Uploader)
        Uploader->LogDatabaseChanged();
}

int TMorraLogElementBase::GetTotalEntries() const
{
    if (!Earliest || !Latest || !Earliest->GetValueIsSet() || !Latest->GetValueIsSet())
        return 0;
    // Reckoned across the wrap: Earliest 65530 and Latest 4 give 4 - 65530 + 65536 = 10.
    return morralog::EntriesHeld(static_cast<int>(Earliest->GetCardinalValue()),
                                 static_cast<int>(Latest->GetCardinalValue()));
}

int TMorraLogElementBase::GetOutstanding() const
{
    // None made yet: what an uploader counts before it starts.
    return Uploader ? Uploader->GetOutstanding() : MorraEntriesHeld(Earliest, Latest);
}

void TMorraLogElementBase::CancelUpload()
{
    if (Uploader)
        Uploader->Cancel();
}

void TMorraLogElementBase::FreeUploader()
{
    // The device's commands are gone with its polling manager.
    if (Uploader && Morra.PollingManager)
        Uploader->Cancel();
    // After this a later Poll can make a new uploader, with the cells and serial bound by then.
    Uploader.reset();
}

void TMorraEventlogElement::MibSpecAvailable()
{
    const TMorraLogObjects& names = LogObjectsOf(ltOVD2Logged);
    Earliest = CreateRealTimeObject(QLatin1String(names.Earliest));
    Latest = CreateRealTimeObject(QLatin1String(names.Latest));
    RegisterRealTime1Object(Earliest);
    RegisterRealTime1Object(Latest);
    SerialAtBinding = MorraLastRegisteredSerial(Morra);
}

std::unique_ptr<TMorraDatalogUploader> TMorraEventlogElement::MakeUploader()
{
    // The event log belongs to no string, hence the 0, and has neither a LogExists nor a log
    // number cell to pass.
    return std::make_unique<TMorraDatalogUploader>(Morra, ltOVD2Logged, 0, Settings, Earliest, Latest, nullptr, nullptr,
                                                   SerialAtBinding);
}

void TMorraEventlogElement::DestroyMibObjects()
{
    FreeUploader();
    for (TMibObject** obj : {&Earliest, &Latest}) {
        if (*obj)
            UnregisterRealTime1Object(*obj);
        ReleaseMibObject(*obj);
    }
}

void TMorraDatalogStringElement::MibSpecAvailable()
{
    const TMorraLogObjects& names = LogObjectsOf(LogType);
    const QList<int> cell{String};
    LogExists = CreateRealTimeTableObject(QLatin1String(names.LogExists), cell, 1);
    RegisterRealTime1Object(LogExists);
    Earliest = CreateRealTimeTableObject(QLatin1String(names.Earliest), cell, 1);
    Latest = CreateRealTimeTableObject(QLatin1String(names.Latest), cell, 1);
    if (names.LogNumber)
        LogNumber = CreateRealTimeTableObject(QLatin1String(names.LogNumber), cell, 1);
}

bool TMorraDatalogStringElement::WantsUploader() const
{
    // On a unit with two strings, strings 1 and 2 pass and the higher ones get no uploader.
    return TMorraLogElementBase::WantsUploader() && Morra.GetNumberOfStrings() >= String;
}

std::unique_ptr<TMorraDatalogUploader> TMorraDatalogStringElement::MakeUploader()
{
    return std::make_unique<TMorraDatalogUploader>(Morra, LogType, String, Settings, Earliest, Latest, LogExists,
                                                   LogNumber, SerialAtBinding);
}

void TMorraDatalogStringElement::FollowLogExists()
{
    if (!LogExists)
        return;
    // An unread LogExists counts as no log. NumbersRegistered remembers what was done, so list 2
    // is touched only when the state changes and no cell is registered twice.
    const bool exists = LogExists->GetValueIsSet() && LogExists->GetBooleanValue();
    if (exists && !NumbersRegistered) {
        for (TMibObject* obj : {Earliest, Latest, LogNumber})
            if (obj)
                RegisterRealTime2Object(obj);
        NumbersRegistered = true;
    } else if (!exists && NumbersRegistered) {
        UnregisterNumbers();
    }
}

void TMorraDatalogStringElement::UnregisterNumbers()
{
    for (TMibObject* obj : {Earliest, Latest, LogNumber})
        if (obj)
            UnregisterRealTime2Object(obj);
    NumbersRegistered = false;
}

void TMorraDatalogStringElement::DestroyMibObjects()
{
    FreeUploader();
    if (NumbersRegistered)
        UnregisterNumbers();
    if (LogExists)
        UnregisterRealTime1Object(LogExists);
    for (TMibObject** obj : {&LogExists, &Earliest, &Latest, &LogNumber})
        ReleaseMibObject(*obj);
}

TMorraDataLogElement::TMorraDataLogElement(TMorraParts& morra, TMorraLogType logType, TMorraLogSettings& settings)
    : TMorraElement(morra), LogType(logType), Settings(settings)
{
    // Strings[0] is string 1: the array counts from 0, the table index from 1.
    for (int s = 0; s < kMorraMaxStrings; ++s)
        Strings[static_cast<size_t>(s)] = std::make_unique<TMorraDatalogStringElement>(morra, logType, s + 1, settings);
}

TMorraDataLogElement::~TMorraDataLogElement()
{
    // The string elements clean up in their own destructors, so from here on DestroyMibObjects
    // leaves them alone.
    FDestroying = true;
}

void TMorraDataLogElement::MibSpecAvailable()
{
    // Looked up once, so all strings of this log get the same serial; a string's own
    // MibSpecAvailable does not set it.
    const QString serial = MorraLastRegisteredSerial(Morra);
    ForEach([&serial](TMorraDatalogStringElement& e) {
        e.MibSpecAvailable();
        e.SerialAtBinding = serial;
    });
}

void TMorraDataLogElement::DestroyMibObjects()
{
    if (!FDestroying)
        ForEach([](TMorraDatalogStringElement& e) { e.DestroyMibObjects(); });
}

void TMorraDataLogElement::RealTime1Available()
{
    ForEach([](TMorraDatalogStringElement& e) { e.RealTime1Available(); });
}

void TMorraDataLogElement::RealTime1Changed()
{
    ForEach([](TMorraDatalogStringElement& e) { e.RealTime1Changed(); });
}

void TMorraDataLogElement::RealTime2Available()
{
    ForEach([](TMorraDatalogStringElement& e) { e.RealTime2Available(); });
}

void TMorraDataLogElement::RealTime2Changed()
{
    ForEach([](TMorraDatalogStringElement& e) { e.RealTime2Changed(); });
}

void TMorraDataLogElement::PollingDisabled()
{
    ForEach([](TMorraDatalogStringElement& e) { e.PollingDisabled(); });
}

void TMorraDataLogElement::LogDatabaseChanged()
{
    ForEach([](TMorraDatalogStringElement& e) { e.LogDatabaseChanged(); });
}

int TMorraDataLogElement::GetTotalEntries() const
{
    int total = 0;
    // There is an element for every possible string, so those not installed are left out of the
    // sum.
    for (const auto& string : Strings)
        if (StringInstalled(string->String))
            total += string->GetTotalEntries();
    return total;
}

int TMorraDataLogElement::GetOutstanding() const
{
    int total = 0;
    for (const auto& string : Strings)
        if (StringInstalled(string->String))
            total += string->GetOutstanding();
    return total;
}

void TMorraDataLogElement::CancelUploads()
{
    ForEach([](TMorraDatalogStringElement& e) { e.CancelUpload(); });
}

}  // namespace ovd
