#pragma once
// The Pontal's copy of one member channel: the descriptive values last copied from the live
// channel (or read from the RPS list file or a database row), whether the data log records it,
// and the live channel while the member offers it grouped.

#include "devices/pontal/PontalElement.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace ovd {

class IChannel;
class TReader;
class TWriter;
struct TPontalChannelCompleteRecord;

// The group number and alpha label a live channel's objects hold as the device last reported
// them; 0 and empty while they hold nothing.
int LiveGroupNumber(const IChannel& channel);
QString LiveAlphaLabel(const IChannel& channel);

class TIChannelState {
public:
    // The descriptive values (label, group, units, precision) are those of the live channel;
    // texts compared exactly.
    bool Equals(const IChannel& channel) const;
    void Assign(const IChannel& channel);
    // Raises EReadError for a channel type out of range.
    void ReadFromStream(TReader& reader);
    void WriteToStream(TWriter& writer) const;

    int RpsId = 0;
    std::uint8_t ChannelType = 0;
    int ChannelNumber = 0;
    int GroupNumber = 0;
    QString AlphaLabel;
    int Precision = 0;
    QString Units;
};

class TPontalChannel : public TPontalElement {
public:
    static constexpr std::uint8_t kStatusEnabled = 0;
    static constexpr std::uint8_t kStatusDisabled = 1;

    // Bound to the live channel, not logged, enabled.
    TPontalChannel(TPontalParts& pontal, IChannel& channel);
    // Unbound, with the values of the file. Raises EReadError.
    static std::unique_ptr<TPontalChannel> CreateFromStream(TPontalParts& pontal, int listVersion, TReader& reader);
    // A logged channel the database knows: unbound and disabled until the data log enables it.
    static std::unique_ptr<TPontalChannel> CreateFromRecord(TPontalParts& pontal, const TPontalChannelCompleteRecord& record);
    ~TPontalChannel() override;

    bool IsBound() const { return Channel != nullptr; }
    // Bound and its member registered.
    bool IsAvailable() const;
    IChannel* GetLiveChannel() const { return Channel; }
    // The group the channel belongs to now: the live one while available, else the stored one.
    int GetCurrentGroupNumber() const;

    int GetRpsId() const { return State.RpsId; }
    std::uint8_t GetChannelType() const { return State.ChannelType; }
    int GetChannelNumber() const { return State.ChannelNumber; }
    int GetGroupNumber() const { return State.GroupNumber; }
    const QString& GetAlphaLabel() const { return State.AlphaLabel; }
    // The label, or without one the channel's kind and number: what the pages call the channel.
    QString GetShownLabel() const;
    const QString& GetUnits() const { return State.Units; }
    int GetPrecision() const { return State.Precision; }
    QString GetFieldName() const;
    const TIChannelState& GetState() const { return State; }

    void Bind(IChannel& channel);
    void Unbind() { Channel = nullptr; }
    // Copies the live values when they differ; true then. Only for a bound channel.
    bool Refresh();
    void RefreshIfMember(int memberRpsId);

    bool IsLogged() const { return Logged; }
    // The data log hears first.
    void SetLogged(bool value);
    std::uint8_t GetStatus() const { return Status; }
    void SetStatus(std::uint8_t value);
    // The field alone, when the database's rows are adopted.
    void SetLoggedValue(bool value) { Logged = value; }
    void SetStatusValue(std::uint8_t value) { Status = value; }

    void WriteToStream(TWriter& writer) const;

private:
    explicit TPontalChannel(TPontalParts& pontal);

    // Not owned: the member owns its channels and releases them through the Pontal.
    IChannel* Channel = nullptr;
    TIChannelState State;
    bool Logged = false;
    std::uint8_t Status = kStatusEnabled;
};

}  // namespace ovd
