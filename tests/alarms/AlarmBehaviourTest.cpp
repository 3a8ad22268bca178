// Alarm behaviours: defaults, deep copies, the stored form of every node-tree file version, and
// behaviours on the nodes of a real node-tree file, where the alarms of the tree's devices find them.

#include "AlarmsFixture.h"
#include "app/model/NodeTreeFixture.h"

#include "alarms/AlarmBehaviour.h"

namespace ovd::test {
namespace {

// Translates the trap placeholders.
class TPlaceholderTexts : public ITextDictionary {
public:
    bool GetActive() const override { return true; }
    // Lower case stands in for a translation: "[AlarmRpsName] + [AlarmLocation]" becomes
    // "[alarmrpsname] + [alarmlocation]", while texts that do not begin with "[" come back
    // unchanged. A test can thus tell a translated placeholder from a stored one.
    QString Translate(const QString& s) const override { return s.startsWith(QLatin1Char('[')) ? s.toLower() : s; }
};

// A behaviour with no field at its default.
TNodeAlarmBehaviour MarkedBehaviour()
{
    TNodeAlarmBehaviour b;
    // The counter gives each part its own numbers, so that fields swapped between parts show up as
    // a difference. Critical gets 3 for its immediate part, 4 for its delayed part and 5 to 8 for
    // the delays; MajorUrgent goes on with 9. Starting above 2 also avoids the defaults, 0 for the
    // sound repeat and 1 for the delays.
    int n = 2;
    for (TAlarmBehaviour* part : {&b.Critical, &b.MajorUrgent, &b.MinorNonUrgent}) {
        for (TImmediateBehaviour* i : {static_cast<TImmediateBehaviour*>(&part->Immediate),
                                       static_cast<TImmediateBehaviour*>(&part->Delayed)}) {
            const QString tag = QString::number(++n);
            i->SoundEnabled = i->PrinterEnabled = i->EmailEnabled = i->PagerEnabled = true;
            i->SoundRepeat = n;
            i->SoundFile = tag + "sound.wav";
            i->PrinterName = tag + "printer";
            i->PrinterTextFile = tag + "print.txt";
            i->EmailReserved = tag + "reserved";
            i->EmailSendTo = tag + "a@b;c@d";
            i->EmailTextFile = tag + "mail.txt";
            i->PagerNumber = tag + "0123";
            i->PagerMessage = tag + "[AlarmDescription]";
        }
        part->Delayed.SoundDelay = ++n;
        part->Delayed.PrinterDelay = ++n;
        part->Delayed.EmailDelay = ++n;
        part->Delayed.PagerDelay = ++n;
    }
    b.Trap.Enabled = true;
    b.Trap.Managers.Add(3);
    b.Trap.Managers.Add(5);
    b.Trap.String1 = "s1";
    b.Trap.String2 = "s2";
    b.Trap.String3 = "s3";
    b.Trap.Number1 = 41;
    b.Trap.Number2 = 42;
    b.Trap.Number3 = 43;
    // The own delay is stored only while this is false, so with true the 45 below would not
    // survive a round trip.
    b.Trap.UseDefaultRepeatDelay = false;
    b.Trap.RepeatDelay = 45;
    b.CmdLine.Enabled = true;
    b.CmdLine.Command = "notify.sh";
    b.CmdLine.Parameters = "[AlarmRpsName]";
    b.CmdLine.QuoteParameters = true;
    b.CmdLine.Directory = "/tmp";
    b.CmdLine.AlarmSeverity = 2;
    b.CmdLine.Frequency = 1;
    b.CmdLine.Delay = 9;
    return b;
}

// The bytes begin with the behaviour's ident, which ReadBack takes off again. The inner scope
// destroys the writer before the bytes are returned.
QByteArray Written(const TRpsAlarmBehaviour& behaviour)
{
    QByteArray bytes;
    {
        TWriter writer(bytes);
        behaviour.WriteToStream(writer);
    }
    return bytes;
}

// A closing string to put behind a behaviour. If the reader takes a field too many or too few, the
// next string it reads is not "end", which shows an error that the compared fields alone could
// miss.
QByteArray WrittenEnd()
{
    QByteArray bytes;
    {
        TWriter writer(bytes);
        writer.WriteString(QStringLiteral("end"));
    }
    return bytes;
}

// Read as a node reads it: the ident, then the behaviour of that file version.
std::unique_ptr<TNodeAlarmBehaviour> ReadBack(const QByteArray& bytes, int version, QString* after = nullptr)
{
    TReader reader(bytes);
    // The check also moves the reader past the ident, so it cannot be dropped: CreateFromStream
    // starts with the fields behind it.
    EXPECT_EQ(reader.ReadIdent(), QStringLiteral("TRpsAlarmBehaviour"));
    auto behaviour = TNodeAlarmBehaviour::CreateFromStream(reader, version);
    if (after)
        *after = reader.ReadString();
    return behaviour;
}

TEST(AlarmBehaviour, Defaults)
{
    TPlaceholderTexts texts;
    // The dictionary is set only while the behaviour is built, because the trap's default texts
    // are translated at that moment. The lower-case texts expected below show that it was asked.
    // It is a local object, so its pointer is taken back before the test ends.
    SetMainWindowDictionary(&texts);
    const TNodeAlarmBehaviour b;
    SetMainWindowDictionary(nullptr);
    EXPECT_EQ(b.Critical, TAlarmBehaviour{});
    EXPECT_FALSE(b.MajorUrgent.Immediate.SoundEnabled);
    EXPECT_EQ(b.MinorNonUrgent.Immediate.SoundRepeat, 0);
    EXPECT_EQ(b.MinorNonUrgent.Delayed.SoundDelay, 1);
    EXPECT_EQ(b.MinorNonUrgent.Delayed.PrinterDelay, 1);
    EXPECT_EQ(b.MinorNonUrgent.Delayed.EmailDelay, 1);
    EXPECT_EQ(b.MinorNonUrgent.Delayed.PagerDelay, 1);
    EXPECT_FALSE(b.Trap.Enabled);
    EXPECT_EQ(b.Trap.Managers.Count(), 0);
    EXPECT_EQ(b.Trap.String1, QStringLiteral("[alarmdescription]"));
    EXPECT_EQ(b.Trap.String2, QStringLiteral("[alarmrpsname] + [alarmlocation]"));
    EXPECT_EQ(b.Trap.String3, QStringLiteral("[alarmrpsaddress]"));
    EXPECT_TRUE(b.Trap.UseDefaultRepeatDelay);
    EXPECT_EQ(b.Trap.RepeatDelay, 30);
    EXPECT_EQ(b.CmdLine, TCmdLineBehaviour{});
    EXPECT_FALSE(b.CmdLine.Enabled || b.CmdLine.QuoteParameters);
    EXPECT_EQ(b.CmdLine.Delay, 0);
}

TEST(AlarmBehaviour, CloneAndAssignCopyDeep)
{
    const TNodeAlarmBehaviour marked = MarkedBehaviour();
    std::unique_ptr<TRpsAlarmBehaviour> clone = marked.Clone();
    // A cast to a reference throws when the type does not fit, so a clone that had lost its
    // derived type would fail here.
    auto& copy = dynamic_cast<TNodeAlarmBehaviour&>(*clone);
    EXPECT_EQ(copy, marked);
    // Changing the copy's manager list and a text deep inside it must not reach the original,
    // which still has its two managers, 3 and 5.
    copy.Trap.Managers.Add(9);
    copy.Critical.Delayed.PagerMessage = "changed";
    EXPECT_EQ(marked.Trap.Managers.Count(), 2);
    EXPECT_NE(copy, marked);
    TNodeAlarmBehaviour target;
    target.Assign(copy);
    EXPECT_EQ(target, copy);
    // A delayed part cloned as an immediate one stays delayed.
    std::unique_ptr<TImmediateBehaviour> delayed = marked.Critical.Delayed.Clone();
    EXPECT_EQ(dynamic_cast<TDelayedBehaviour&>(*delayed), marked.Critical.Delayed);
}

TEST(AlarmBehaviour, RoundTripAtTheCurrentVersionKeepsEveryField)
{
    const TNodeAlarmBehaviour marked = MarkedBehaviour();
    QString after;
    // Since no field of the marked behaviour has its default, a field that is left out in writing
    // or reading makes the comparison fail.
    EXPECT_EQ(*ReadBack(Written(marked) + WrittenEnd(), TNodeList::kFileVersion, &after), marked);
    EXPECT_EQ(after, QStringLiteral("end"));

    // With the default repeat delay the own delay is neither written nor read.
    TNodeAlarmBehaviour byDefault = marked;
    byDefault.Trap.UseDefaultRepeatDelay = true;
    const QByteArray shorter = Written(byDefault);
    // The only difference between the two is the flag, so the shorter form shows that the delay
    // itself was left out. The 45 is therefore lost, and reading gives the default delay.
    EXPECT_LT(shorter.size(), Written(marked).size());
    EXPECT_EQ(ReadBack(shorter + WrittenEnd(), TNodeList::kFileVersion, &after)->Trap.RepeatDelay,
              kDefaultTrapRepeatDelay);
    EXPECT_EQ(after, QStringLiteral("end"));
}

// The stored form of an older version, written field by field: every field marked, then "end".
void WriteFields(TWriter& w, int version, const QString& tag, bool delayed)
{
    w.WriteIdent(delayed ? QStringLiteral("TDelayedBehaviour") : QStringLiteral("TImmediateBehaviour"));
    w.WriteBoolean(true);
    w.WriteInteger(7);
    w.WriteString(tag + "sound");
    w.WriteBoolean(true);
    w.WriteString(tag + "printer");
    w.WriteString(tag + "print.txt");
    w.WriteBoolean(true);
    w.WriteString(tag + "reserved");
    w.WriteString(tag + "to");
    w.WriteString(tag + "mail.txt");
    // Forms before version 9 carry four more fields here, which the reader has to consume and
    // drop. If it did not, the pager fields after them would be read from the wrong place.
    if (version < 9) {
        w.WriteBoolean(true);
        w.WriteString(QStringLiteral("dropped"));
        w.WriteInteger(77);
        w.WriteInteger(78);
    }
    w.WriteBoolean(true);
    w.WriteString(tag + "number");
    w.WriteString(tag + "message");
    if (delayed) {
        // The order is sound, printer, e-mail and then pager. Before version 9 a further number,
        // 79, stands ahead of the pager's; a reader that failed to skip it would return 79 as
        // PagerDelay where the test expects 14.
        for (int delay : {11, 12, 13})
            w.WriteInteger(delay);
        if (version < 9)
            w.WriteInteger(79);
        w.WriteInteger(14);
    }
}

// Writes just the parts that a file of the given version has: the critical part from version 18,
// the trap from 9, the command line from 19 and its quote flag from 20. The major and minor parts
// are in every version.
void WriteStoredBehaviour(TWriter& w, int version)
{
    w.WriteIdent(QStringLiteral("TRpsAlarmBehaviour"));
    for (const QString& tag : {QStringLiteral("critical"), QStringLiteral("major"), QStringLiteral("minor")}) {
        if (tag == "critical" && version <= 17)
            continue;
        w.WriteIdent(QStringLiteral("TAlarmBehaviour"));
        WriteFields(w, version, tag, false);
        WriteFields(w, version, tag, true);
    }
    if (version > 8) {
        w.WriteIdent(QStringLiteral("TTrapBehaviour"));
        w.WriteBoolean(true);
        w.WriteListBegin();
        w.WriteInteger(4);
        w.WriteListEnd();
        // The first two texts are the untranslated defaults, which the reader is expected to
        // replace by their translation. The third has " here" added, so it no longer equals a
        // default and must come back as written.
        w.WriteString(QStringLiteral("[AlarmDescription]"));
        w.WriteString(QStringLiteral("[AlarmRpsName] + [AlarmLocation]"));
        w.WriteString(QStringLiteral("[AlarmRpsAddress] here"));
        for (int number : {1, 2, 3})
            w.WriteInteger(number);
        // Says that the default repeat delay is used, so no delay follows it.
        w.WriteBoolean(true);
    }
    if (version > 18) {
        w.WriteIdent(QStringLiteral("TCmdLineBehaviour"));
        w.WriteBoolean(true);
        w.WriteString(QStringLiteral("cmd"));
        w.WriteString(QStringLiteral("params"));
        w.WriteString(QStringLiteral("dir"));
        for (int number : {2, 1, 9})
            w.WriteInteger(number);
        if (version >= 20)
            w.WriteBoolean(true);
    }
    w.WriteString(QStringLiteral("end"));
}

QByteArray StoredBehaviour(int version)
{
    QByteArray bytes;
    {
        TWriter w(bytes);
        WriteStoredBehaviour(w, version);
    }
    return bytes;
}

TEST(AlarmBehaviour, EveryFileVersionReadsItsParts)
{
    struct TCase {
        int Version;
        bool Critical;
        bool Trap;
        bool CmdLine;
        bool Quote;
    };
    // The versions stand on both sides of each change in the form: 8 and 9 for the trap, 17 and 18
    // for the critical part, 18 and 19 for the command line, 19 and 20 for the quote flag.
    const TCase cases[] = {
        {.Version = 6, .Critical = false, .Trap = false, .CmdLine = false, .Quote = false},
        {.Version = 8, .Critical = false, .Trap = false, .CmdLine = false, .Quote = false},
        {.Version = 9, .Critical = false, .Trap = true, .CmdLine = false, .Quote = false},
        {.Version = 17, .Critical = false, .Trap = true, .CmdLine = false, .Quote = false},
        {.Version = 18, .Critical = true, .Trap = true, .CmdLine = false, .Quote = false},
        {.Version = 19, .Critical = true, .Trap = true, .CmdLine = true, .Quote = false},
        {.Version = 20, .Critical = true, .Trap = true, .CmdLine = true, .Quote = true},
        {.Version = 21, .Critical = true, .Trap = true, .CmdLine = true, .Quote = true},
    };
    TPlaceholderTexts texts;
    SetMainWindowDictionary(&texts);
    // Built with the dictionary already set, so its trap texts are translated like those of the
    // behaviours read below. Without that, the trap of versions 6 and 8 would not equal the
    // default.
    const TNodeAlarmBehaviour defaults;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Version);
        QString after;
        const std::unique_ptr<TNodeAlarmBehaviour> b = ReadBack(StoredBehaviour(c.Version), c.Version, &after);
        EXPECT_EQ(after, QStringLiteral("end"));
        EXPECT_EQ(b->MajorUrgent.Immediate.SoundFile, QStringLiteral("majorsound"));
        EXPECT_EQ(b->MinorNonUrgent.Delayed.PagerMessage, QStringLiteral("minormessage"));
        EXPECT_EQ(b->MinorNonUrgent.Delayed.EmailDelay, 13);
        EXPECT_EQ(b->MinorNonUrgent.Delayed.PagerDelay, 14);
        // A part equals its default exactly when the version does not store it. This checks two
        // things at once: a stored part is really read, and an absent one keeps its default
        // instead of taking up bytes of the next part.
        EXPECT_EQ(b->Critical == defaults.Critical, !c.Critical);
        EXPECT_EQ(b->Trap == defaults.Trap, !c.Trap);
        EXPECT_EQ(b->CmdLine == defaults.CmdLine, !c.CmdLine);
        EXPECT_EQ(b->CmdLine.QuoteParameters, c.Quote);
        if (c.Trap) {
            // Stored defaults follow the language; another text stays as it is.
            EXPECT_EQ(b->Trap.String1, QStringLiteral("[alarmdescription]"));
            EXPECT_EQ(b->Trap.String2, QStringLiteral("[alarmrpsname] + [alarmlocation]"));
            EXPECT_EQ(b->Trap.String3, QStringLiteral("[AlarmRpsAddress] here"));
            EXPECT_EQ(b->Trap.RepeatDelay, kDefaultTrapRepeatDelay);
        }
    }
    // The dictionary lives on this test's stack, so the global pointer to it must not outlast the
    // test.
    SetMainWindowDictionary(nullptr);
}

// A node-tree file with behaviours on several nodes, and the alarms of its devices.
class BehaviourNodeTree : public NodeTreeFixture {
protected:
    void SetUp() override
    {
        NodeTreeFixture::SetUp();
        RegisterNodeAlarmBehaviourClass();
        FreeGlobalAlarmList();
        WriteRpsList({{7, TMonitorType::Abrin}, {8, TMonitorType::Belko}});
        // One map, "Site", with two devices and their hot spots; the third list stays empty. The
        // numbers 7 and 8 tie the devices to the list written just before. In the tree, Rps A
        // becomes child 0 and Rps B child 1 of the root, and neither the root nor a device brings
        // a behaviour of its own.
        WriteFile(NodeFileName(), NodeFile(TNodeList::kFileVersion, [](const TFileWriter& f) {
                      TWriter& w = f.W;
                      f.MapStart(QStringLiteral("Site"), 1);
                      w.WriteListBegin();
                      f.Device(QStringLiteral("Rps A"), 7, TMonitorType::Abrin, 2);
                      f.Device(QStringLiteral("Rps B"), 8, TMonitorType::Belko, 3);
                      w.WriteListEnd();
                      w.WriteListBegin();
                      f.HotSpot(QStringLiteral("Rps A"), 100, 200);
                      f.HotSpot(QStringLiteral("Rps B"), 300, 400);
                      w.WriteListEnd();
                      w.WriteListBegin();
                      w.WriteListEnd();
                  }));
    }
    void TearDown() override
    {
        // Alarms are made on devices, so their list goes before the base fixture takes down the
        // rest, in the reverse order of SetUp.
        FreeGlobalAlarmList();
        NodeTreeFixture::TearDown();
    }
};

TEST_F(BehaviourNodeTree, BehavioursOnSeveralNodesAreWrittenAndReadBackEqual)
{
    TNode* root = GetNodeList().GetRoot();
    ASSERT_EQ(root->GetChildCount(), 2);
    TNodeAlarmBehaviour own = MarkedBehaviour();
    TNodeAlarmBehaviour other = own;
    // One changed field is enough to tell the two apart, so a behaviour read back onto the wrong
    // node would be noticed.
    other.CmdLine.Command = "other.sh";
    root->AlarmBehaviour = own.Clone();
    root->GetChild(1)->AlarmBehaviour = other.Clone();
    ASSERT_TRUE(GetNodeList().SaveToFile());
    const QByteArray saved = ReadFile(NodeFileName());
    // Drops the tree in memory so that the next GetNodeList reads the saved file. The old root
    // pointer must not be used after this, which is why root is fetched again.
    ReleaseNodeList();

    root = GetNodeList().GetRoot();
    ASSERT_EQ(root->GetChildCount(), 2);
    ASSERT_TRUE(root->HasOwnAlarmBehaviour());
    EXPECT_EQ(dynamic_cast<TNodeAlarmBehaviour&>(*root->AlarmBehaviour), own);
    // The first child was given nothing, and saving must not turn the behaviour it inherits from
    // the root into one of its own.
    EXPECT_FALSE(root->GetChild(0)->HasOwnAlarmBehaviour());
    ASSERT_TRUE(root->GetChild(1)->HasOwnAlarmBehaviour());
    EXPECT_EQ(dynamic_cast<TNodeAlarmBehaviour&>(*root->GetChild(1)->AlarmBehaviour), other);
    // Saving the tree that was just read must give the same bytes, so nothing was lost or altered
    // on the way in.
    ASSERT_TRUE(GetNodeList().SaveToFile());
    EXPECT_EQ(ReadFile(NodeFileName()), saved);
}

TEST_F(BehaviourNodeTree, AnAlarmFollowsTheEffectiveBehaviourOfItsDevicesNode)
{
    TNode* root = GetNodeList().GetRoot();
    // The file's root defines none; a new tree's root has the default.
    root->AlarmBehaviour = TRpsAlarmBehaviour::Create();
    TNodeAlarmBehaviour own = MarkedBehaviour();
    own.CmdLine.Command = "b.sh";
    root->GetChild(1)->AlarmBehaviour = own.Clone();
    TRps& a = *GetRpsList().FindRps(7);
    TRps& b = *GetRpsList().FindRps(8);
    EXPECT_EQ(a.Location, QStringLiteral("\\Site"));

    struct TCase {
        int Severity;
        // A pointer to member picks the expected part, so that one table row serves both the
        // inherited behaviour and the device's own.
        TAlarmBehaviour TNodeAlarmBehaviour::*Part;
    };
    // Five severities share three parts: major goes with urgent and minor with non-urgent. A
    // severity without a state falls to the MinorNonUrgent part as well.
    const TCase cases[] = {
        {.Severity = asCritical, .Part = &TNodeAlarmBehaviour::Critical},
        {.Severity = asMajor, .Part = &TNodeAlarmBehaviour::MajorUrgent},
        {.Severity = asUrgent, .Part = &TNodeAlarmBehaviour::MajorUrgent},
        {.Severity = asMinor, .Part = &TNodeAlarmBehaviour::MinorNonUrgent},
        {.Severity = asNonUrgent, .Part = &TNodeAlarmBehaviour::MinorNonUrgent},
        {.Severity = kSeverityWithoutState, .Part = &TNodeAlarmBehaviour::MinorNonUrgent},
    };
    for (const TCase& c : cases) {
        TSystemAlarm onA(a, 1);
        TSystemAlarm onB(b, 1);
        onA.SetSeverityValue(c.Severity);
        onB.SetSeverityValue(c.Severity);
        EXPECT_EQ(onA.GetNode(), root->GetChild(0));
        auto& inherited = dynamic_cast<TNodeAlarmBehaviour&>(*root->AlarmBehaviour);
        // Addresses are compared, not contents: the alarm must use the very object its node holds,
        // not an equal copy. Rps A has no behaviour of its own, so its alarm gets the root's part,
        // while the alarm on Rps B gets the part from that node.
        EXPECT_EQ(onA.GetSeverityBehaviour(), &(inherited.*c.Part));
        auto& owned = dynamic_cast<TNodeAlarmBehaviour&>(*root->GetChild(1)->AlarmBehaviour);
        EXPECT_EQ(onB.GetSeverityBehaviour(), &(owned.*c.Part));
        EXPECT_EQ(onB.GetCmdLineBehaviour()->Command, QStringLiteral("b.sh"));
        EXPECT_EQ(onB.GetTrapBehaviour(), &owned.Trap);
    }

    // A Pontal's alarm belongs to its channel group's node under the Pontal.
    GetGroupNameList().SetGroupName(5, QStringLiteral("Batteries"));
    TPontalAlarm member(b, 3, 7);
    member.SetGroupId(5);
    EXPECT_EQ(member.GetLocation(), QStringLiteral("\\Site\\Rps B\\Batteries"));
    // The tree file has no node for the group "Batteries", so although the location names the
    // group, the alarm's node is that of the device itself, Rps B.
    EXPECT_EQ(member.GetNode(), root->GetChild(1));
}

}  // namespace
}  // namespace ovd::test
