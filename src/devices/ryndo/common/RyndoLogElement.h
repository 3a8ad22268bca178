#pragma once
// The event-log and data-log elements of the Gelvo, Hesta, Kemba and Jarol models as far as the RPS
// list file knows them: an identifier and the log's switches. The upload itself is not here yet.

#include "devices/mini/MiniElement.h"

namespace ovd {

class TReader;
class TWriter;

class TRyndoLogElement : public TMiniElement {
public:
    // Which switches the stored state holds, in their order.
    enum TStoredFlags { sfUpload, sfLocal, sfLocalThenUpload };

    TRyndoLogElement(TMiniRps& rps, QString identifier, TStoredFlags storedFlags)
        : TMiniElement(rps), Identifier(std::move(identifier)), StoredFlags(storedFlags)
    {
    }

    // The identifier is taken without a check, as older programs wrote other ones.
    void ReadState(TReader& reader);
    void WriteState(TWriter& writer) const;

    const QString Identifier;
    const TStoredFlags StoredFlags;
    bool FUploadEnabled = false;
    bool FLocalLogging = false;
};

}  // namespace ovd
