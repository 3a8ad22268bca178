#include "devices/ryndo/common/RyndoLogElement.h"

#include "core/Reader.h"
#include "core/Writer.h"

namespace ovd {

void TRyndoLogElement::ReadState(TReader& reader)
{
    reader.ReadIdent();
    if (StoredFlags != sfUpload)
        FLocalLogging = reader.ReadBoolean();
    if (StoredFlags != sfLocal)
        FUploadEnabled = reader.ReadBoolean();
}

void TRyndoLogElement::WriteState(TWriter& writer) const
{
    writer.WriteIdent(Identifier);
    if (StoredFlags != sfUpload)
        writer.WriteBoolean(FLocalLogging);
    if (StoredFlags != sfLocal)
        writer.WriteBoolean(FUploadEnabled);
}

}  // namespace ovd
