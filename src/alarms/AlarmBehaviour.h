#pragma once
// What the system does when an alarm of a given severity becomes active: sound, printer, e-mail and
// pager, at once and after a delay, SNMP traps and a command line. A tree node owns one or inherits
// its nearest ancestor's; the notifier reads it, the dialogs edit copies, and the node tree stores it
// in its file. Plain values: copies are deep.

#include "core/IntList.h"
#include "devices/framework/RpsAlarmBehaviour.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace ovd {

class TReader;
class TWriter;

// A new trap part's own repeat delay, in minutes: 30 whatever the SNMP managers' default is then.
constexpr int kDefaultTrapRepeatDelay = 30;

class TImmediateBehaviour {
public:
    virtual ~TImmediateBehaviour() = default;
    // After the part's ident; version is the node-tree file's.
    virtual void ReadFromStream(TReader& reader, int version);
    // The ident, then the fields.
    virtual void WriteToStream(TWriter& writer) const;
    virtual std::unique_ptr<TImmediateBehaviour> Clone() const { return std::make_unique<TImmediateBehaviour>(*this); }
    // The immediate fields of source.
    void Assign(const TImmediateBehaviour& source) { TImmediateBehaviour::operator=(source); }
    friend bool operator==(const TImmediateBehaviour&, const TImmediateBehaviour&) = default;

    bool SoundEnabled = false;
    // Minutes; 0 plays it once.
    std::int32_t SoundRepeat = 0;
    QString SoundFile;
    bool PrinterEnabled = false;
    QString PrinterName;
    QString PrinterTextFile;
    bool EmailEnabled = false;
    // Stored and read, never set or used.
    QString EmailReserved;
    // Recipients separated by ";".
    QString EmailSendTo;
    QString EmailTextFile;
    bool PagerEnabled = false;
    QString PagerNumber;
    QString PagerMessage;

protected:
    void ReadFields(TReader& reader, int version);
    void WriteFields(TWriter& writer) const;
};

class TDelayedBehaviour : public TImmediateBehaviour {
public:
    void ReadFromStream(TReader& reader, int version) override;
    void WriteToStream(TWriter& writer) const override;
    std::unique_ptr<TImmediateBehaviour> Clone() const override { return std::make_unique<TDelayedBehaviour>(*this); }
    void Assign(const TDelayedBehaviour& source) { *this = source; }
    friend bool operator==(const TDelayedBehaviour&, const TDelayedBehaviour&) = default;

    // Minutes after activation.
    std::int32_t SoundDelay = 1;
    std::int32_t PrinterDelay = 1;
    std::int32_t EmailDelay = 1;
    std::int32_t PagerDelay = 1;
};

// The actions for one group of severities.
class TAlarmBehaviour {
public:
    // After the part's ident.
    void ReadFromStream(TReader& reader, int version);
    void WriteToStream(TWriter& writer) const;
    std::unique_ptr<TAlarmBehaviour> Clone() const { return std::make_unique<TAlarmBehaviour>(*this); }
    void Assign(const TAlarmBehaviour& source) { *this = source; }
    friend bool operator==(const TAlarmBehaviour&, const TAlarmBehaviour&) = default;

    TImmediateBehaviour Immediate;
    TDelayedBehaviour Delayed;
};

class TTrapBehaviour {
public:
    TTrapBehaviour();
    // After the part's ident.
    void ReadFromStream(TReader& reader);
    void WriteToStream(TWriter& writer) const;
    std::unique_ptr<TTrapBehaviour> Clone() const { return std::make_unique<TTrapBehaviour>(*this); }
    void Assign(const TTrapBehaviour& source) { *this = source; }
    friend bool operator==(const TTrapBehaviour& a, const TTrapBehaviour& b);

    bool Enabled = false;
    // Ids of the SNMP managers that receive the traps.
    TIntList Managers;
    // Trap variables 1..3, with placeholders.
    QString String1;
    QString String2;
    QString String3;
    // Number1 and Number2 are stored, not sent; Number3 is trap variable 6.
    std::int32_t Number1 = 0;
    std::int32_t Number2 = 0;
    std::int32_t Number3 = 0;
    bool UseDefaultRepeatDelay = true;
    // Minutes; used when UseDefaultRepeatDelay is off.
    std::int32_t RepeatDelay = kDefaultTrapRepeatDelay;
};

class TCmdLineBehaviour {
public:
    // After the part's ident.
    void ReadFromStream(TReader& reader, int version);
    void WriteToStream(TWriter& writer) const;
    std::unique_ptr<TCmdLineBehaviour> Clone() const { return std::make_unique<TCmdLineBehaviour>(*this); }
    void Assign(const TCmdLineBehaviour& source) { *this = source; }
    friend bool operator==(const TCmdLineBehaviour&, const TCmdLineBehaviour&) = default;

    bool Enabled = false;
    QString Command;
    QString Parameters;
    // Each placeholder value in double quotes.
    bool QuoteParameters = false;
    QString Directory;
    // 0 all alarms, 1 critical and major/urgent, 2 critical only.
    std::uint8_t AlarmSeverity = 0;
    // 0 on activation, 1 on activation and deactivation.
    std::uint8_t Frequency = 0;
    // Minutes.
    std::int32_t Delay = 0;
};

// The behaviour a node owns: one part per group of severities, the traps and the command line.
class TNodeAlarmBehaviour : public TRpsAlarmBehaviour {
public:
    // After the ident "TRpsAlarmBehaviour"; every older form of the node-tree file is accepted.
    static std::unique_ptr<TNodeAlarmBehaviour> CreateFromStream(TReader& reader, int version);

    std::unique_ptr<TRpsAlarmBehaviour> Clone() const override { return std::make_unique<TNodeAlarmBehaviour>(*this); }
    void WriteToStream(TWriter& writer) const override;
    void Assign(const TNodeAlarmBehaviour& source) { *this = source; }
    friend bool operator==(const TNodeAlarmBehaviour& a, const TNodeAlarmBehaviour& b);

    // The part of a severity: Critical; Major or Urgent; the others (5, without severity, too).
    TAlarmBehaviour& ForSeverity(int severity);

    TAlarmBehaviour Critical;
    TAlarmBehaviour MajorUrgent;
    TAlarmBehaviour MinorNonUrgent;
    TTrapBehaviour Trap;
    TCmdLineBehaviour CmdLine;
};

// The node tree's behaviour class.
void RegisterNodeAlarmBehaviourClass();

}  // namespace ovd
