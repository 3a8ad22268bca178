#pragma once
// The settings of one of a Morra's logs: whether its uploads (or the device's own logging of its
// polled values) are on. Each is kept in the RPS list as its own record.

namespace ovd {

class TReader;
class TWriter;

class TMorraLogSettings {
public:
    explicit TMorraLogSettings(bool enabled = false) : Enabled(enabled) {}

    // Raises EReadError "Invalid property" for a record of another kind; lists before version 23
    // carry an Integer after the flag.
    void ReadFromStream(TReader& reader, int listVersion);
    void WriteToStream(TWriter& writer) const;

    bool Enabled;
};

}  // namespace ovd
