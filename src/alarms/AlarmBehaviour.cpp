/*
 * Saves and loads the alarm actions of a node as a flat sequence of values in the node-tree file,
 * and compares and selects them. Nothing in the stream names a field, so each reader must take
 * values in exactly the order its writer puts them. Every part writes its own ident, but the code
 * that calls a part's reader consumes that ident first. Writing uses the newest layout only, while
 * reading branches on the file version and leaves parts an older file lacks at their defaults.
 */
#include "alarms/AlarmBehaviour.h"

#include "core/Reader.h"
#include "core/Translations.h"
#include "core/Writer.h"
#include "devices/framework/AlarmServices.h"

namespace ovd {
namespace {

// Node-tree file versions at which the stored form changed.
constexpr int kLastVersionWithOldFields = 8;    // before 9: extra immediate and delayed fields, no trap part
constexpr int kLastVersionWithoutCritical = 17; // from 18: the critical part
constexpr int kLastVersionWithoutCmdLine = 18;  // from 19: the command-line part
constexpr int kFirstVersionWithQuoting = 20;    // the command line's QuoteParameters

// Untranslated forms of the default trap texts, compared exactly with what a file holds. They must
// stay equal to the keys used in the functions below, or a stored default would no longer be
// recognised and translated.
const QString kStoredString1 = QStringLiteral("[AlarmDescription]");
const QString kStoredString2 = QStringLiteral("[AlarmRpsName] + [AlarmLocation]");
const QString kStoredString3 = QStringLiteral("[AlarmRpsAddress]");

// A function rather than a constant, so the translation is looked up at each call and not once
// during static initialisation.
QString DefaultString1()
{
    return TranslateText(QStringLiteral("[AlarmDescription]"));
}
QString DefaultString2()
{
    // The two placeholders are translated separately and the separator stays outside, so the
    // translations need only the single placeholders as keys.
    return TranslateText(QStringLiteral("[AlarmRpsName]")) + QStringLiteral(" + ")
           + TranslateText(QStringLiteral("[AlarmLocation]"));
}
QString DefaultString3()
{
    return TranslateText(QStringLiteral("[AlarmRpsAddress]"));
}

}  // namespace

void TImmediateBehaviour::ReadFields(TReader& reader, int version)
{
    SoundEnabled = reader.ReadBoolean();
    SoundRepeat = reader.ReadInteger();
    SoundFile = reader.ReadString();
    PrinterEnabled = reader.ReadBoolean();
    PrinterName = reader.ReadString();
    PrinterTextFile = reader.ReadString();
    EmailEnabled = reader.ReadBoolean();
    EmailReserved = reader.ReadString();
    EmailSendTo = reader.ReadString();
    EmailTextFile = reader.ReadString();
    // Files up to version 8 hold four more values between the e-mail and pager fields. They are
    // read and dropped, because otherwise PagerEnabled would be read from the first of them.
    if (version <= kLastVersionWithOldFields) {
        reader.ReadBoolean();
        reader.ReadString();
        reader.ReadInteger();
        reader.ReadInteger();
    }
    PagerEnabled = reader.ReadBoolean();
    PagerNumber = reader.ReadString();
    PagerMessage = reader.ReadString();
}

void TImmediateBehaviour::WriteFields(TWriter& writer) const
{
    writer.WriteBoolean(SoundEnabled);
    writer.WriteInteger(SoundRepeat);
    writer.WriteString(SoundFile);
    writer.WriteBoolean(PrinterEnabled);
    writer.WriteString(PrinterName);
    writer.WriteString(PrinterTextFile);
    writer.WriteBoolean(EmailEnabled);
    writer.WriteString(EmailReserved);
    writer.WriteString(EmailSendTo);
    writer.WriteString(EmailTextFile);
    writer.WriteBoolean(PagerEnabled);
    writer.WriteString(PagerNumber);
    writer.WriteString(PagerMessage);
}

void TImmediateBehaviour::ReadFromStream(TReader& reader, int version)
{
    ReadFields(reader, version);
}

void TImmediateBehaviour::WriteToStream(TWriter& writer) const
{
    writer.WriteIdent(QStringLiteral("TImmediateBehaviour"));
    WriteFields(writer);
}

// The shared fields come first, then the delays. Up to version 8 an extra integer sits between the
// e-mail and pager delays and is skipped.
void TDelayedBehaviour::ReadFromStream(TReader& reader, int version)
{
    ReadFields(reader, version);
    SoundDelay = reader.ReadInteger();
    PrinterDelay = reader.ReadInteger();
    EmailDelay = reader.ReadInteger();
    if (version <= kLastVersionWithOldFields)
        reader.ReadInteger();
    PagerDelay = reader.ReadInteger();
}

void TDelayedBehaviour::WriteToStream(TWriter& writer) const
{
    // Calls WriteFields and not the base WriteToStream, which would put a second ident, that of
    // the immediate part, into the stream.
    writer.WriteIdent(QStringLiteral("TDelayedBehaviour"));
    WriteFields(writer);
    writer.WriteInteger(SoundDelay);
    writer.WriteInteger(PrinterDelay);
    writer.WriteInteger(EmailDelay);
    writer.WriteInteger(PagerDelay);
}

// The caller has already consumed this object's own ident; the two idents read here belong to the
// nested immediate and delayed parts.
void TAlarmBehaviour::ReadFromStream(TReader& reader, int version)
{
    // The parts' idents are trusted, not compared.
    reader.ReadIdent();
    Immediate.ReadFromStream(reader, version);
    reader.ReadIdent();
    Delayed.ReadFromStream(reader, version);
}

void TAlarmBehaviour::WriteToStream(TWriter& writer) const
{
    writer.WriteIdent(QStringLiteral("TAlarmBehaviour"));
    Immediate.WriteToStream(writer);
    Delayed.WriteToStream(writer);
}

TTrapBehaviour::TTrapBehaviour() : String1(DefaultString1()), String2(DefaultString2()), String3(DefaultString3()) {}

// Managers are compared position by position, so the same ids in another order count as different.
// The counts are checked first, which keeps the index valid for both lists.
bool operator==(const TTrapBehaviour& a, const TTrapBehaviour& b)
{
    if (a.Managers.Count() != b.Managers.Count())
        return false;
    for (int i = 0; i < a.Managers.Count(); ++i) {
        if (a.Managers.GetItem(i) != b.Managers.GetItem(i))
            return false;
    }
    return a.Enabled == b.Enabled && a.String1 == b.String1 && a.String2 == b.String2 && a.String3 == b.String3
           && a.Number1 == b.Number1 && a.Number2 == b.Number2 && a.Number3 == b.Number3
           && a.UseDefaultRepeatDelay == b.UseDefaultRepeatDelay && a.RepeatDelay == b.RepeatDelay;
}

void TTrapBehaviour::ReadFromStream(TReader& reader)
{
    Enabled = reader.ReadBoolean();
    // Reading into an object already in use replaces its managers instead of appending to them.
    Managers.Clear();
    reader.ReadListBegin();
    while (!reader.EndOfList())
        Managers.Add(reader.ReadInteger());
    reader.ReadListEnd();
    String1 = reader.ReadString();
    String2 = reader.ReadString();
    String3 = reader.ReadString();
    Number1 = reader.ReadInteger();
    Number2 = reader.ReadInteger();
    Number3 = reader.ReadInteger();
    UseDefaultRepeatDelay = reader.ReadBoolean();
    // The delay is in the stream only when the flag just read is false. Otherwise RepeatDelay
    // keeps the value it had, which is 30 in a new object.
    if (!UseDefaultRepeatDelay)
        RepeatDelay = reader.ReadInteger();
    // Stored defaults follow the user's language.
    if (String1 == kStoredString1)
        String1 = DefaultString1();
    if (String2 == kStoredString2)
        String2 = DefaultString2();
    if (String3 == kStoredString3)
        String3 = DefaultString3();
}

void TTrapBehaviour::WriteToStream(TWriter& writer) const
{
    writer.WriteIdent(QStringLiteral("TTrapBehaviour"));
    writer.WriteBoolean(Enabled);
    writer.WriteListBegin();
    for (int i = 0; i < Managers.Count(); ++i)
        writer.WriteInteger(Managers.GetItem(i));
    writer.WriteListEnd();
    writer.WriteString(String1);
    writer.WriteString(String2);
    writer.WriteString(String3);
    writer.WriteInteger(Number1);
    writer.WriteInteger(Number2);
    writer.WriteInteger(Number3);
    writer.WriteBoolean(UseDefaultRepeatDelay);
    // Must mirror the condition in ReadFromStream; an unconditional write would shift every value
    // after it.
    if (!UseDefaultRepeatDelay)
        writer.WriteInteger(RepeatDelay);
}

void TCmdLineBehaviour::ReadFromStream(TReader& reader, int version)
{
    Enabled = reader.ReadBoolean();
    Command = reader.ReadString();
    Parameters = reader.ReadString();
    Directory = reader.ReadString();
    AlarmSeverity = static_cast<std::uint8_t>(reader.ReadInteger());
    Frequency = static_cast<std::uint8_t>(reader.ReadInteger());
    Delay = reader.ReadInteger();
    // The version test comes first so that short-circuiting skips the read: a version 19 file has
    // no such value, and QuoteParameters becomes false without consuming anything.
    QuoteParameters = version >= kFirstVersionWithQuoting && reader.ReadBoolean();
}

void TCmdLineBehaviour::WriteToStream(TWriter& writer) const
{
    writer.WriteIdent(QStringLiteral("TCmdLineBehaviour"));
    writer.WriteBoolean(Enabled);
    writer.WriteString(Command);
    writer.WriteString(Parameters);
    writer.WriteString(Directory);
    writer.WriteInteger(AlarmSeverity);
    writer.WriteInteger(Frequency);
    writer.WriteInteger(Delay);
    writer.WriteBoolean(QuoteParameters);
}

bool operator==(const TNodeAlarmBehaviour& a, const TNodeAlarmBehaviour& b)
{
    return a.Critical == b.Critical && a.MajorUrgent == b.MajorUrgent && a.MinorNonUrgent == b.MinorNonUrgent
           && a.Trap == b.Trap && a.CmdLine == b.CmdLine;
}

// Builds the parts in file order, taking each ident before calling the part's reader. For example,
// version 8 yields only the major and minor parts, version 12 adds the traps, version 18 the
// critical part and version 19 the command line. Skipped parts keep the values they were
// constructed with.
std::unique_ptr<TNodeAlarmBehaviour> TNodeAlarmBehaviour::CreateFromStream(TReader& reader, int version)
{
    auto behaviour = std::make_unique<TNodeAlarmBehaviour>();
    if (version > kLastVersionWithoutCritical) {
        reader.ReadIdent();
        behaviour->Critical.ReadFromStream(reader, version);
    }
    reader.ReadIdent();
    behaviour->MajorUrgent.ReadFromStream(reader, version);
    reader.ReadIdent();
    behaviour->MinorNonUrgent.ReadFromStream(reader, version);
    if (version > kLastVersionWithOldFields) {
        reader.ReadIdent();
        behaviour->Trap.ReadFromStream(reader);
    }
    if (version > kLastVersionWithoutCmdLine) {
        reader.ReadIdent();
        behaviour->CmdLine.ReadFromStream(reader, version);
    }
    return behaviour;
}

// No version is passed in and all five parts are written, QuoteParameters included, so the result
// can be read back only as version 20 or later.
void TNodeAlarmBehaviour::WriteToStream(TWriter& writer) const
{
    writer.WriteIdent(QStringLiteral("TRpsAlarmBehaviour"));
    Critical.WriteToStream(writer);
    MajorUrgent.WriteToStream(writer);
    MinorNonUrgent.WriteToStream(writer);
    Trap.WriteToStream(writer);
    CmdLine.WriteToStream(writer);
}

// Returns a reference to the member itself, so changes through it alter this behaviour, and it is
// valid only as long as this object. Values outside the known severities also fall to the minor
// part.
TAlarmBehaviour& TNodeAlarmBehaviour::ForSeverity(int severity)
{
    switch (severity) {
    case asCritical:
        return Critical;
    case asMajor:
    case asUrgent:
        return MajorUrgent;
    default:
        return MinorNonUrgent;
    }
}

void RegisterNodeAlarmBehaviourClass()
{
    // Registers the two factories through which a behaviour is made with defaults or loaded from a
    // stream, both handed out as the base class.
    RegisterRpsAlarmBehaviourClass({
        .Create = [] { return std::make_unique<TNodeAlarmBehaviour>(); },
        .CreateFromStream = [](TReader& reader, int version) -> std::unique_ptr<TRpsAlarmBehaviour> {
            return TNodeAlarmBehaviour::CreateFromStream(reader, version);
        },
    });
}

}  // namespace ovd
