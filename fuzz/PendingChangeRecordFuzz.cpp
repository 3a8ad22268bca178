// Reads arbitrary text as the record a download leaves in the data directory while it may hold the
// device's lock (any version; the corpus keeps records of the first, which said nothing of the
// lock, and of the second, which said nothing of the update or the old values). Checked: the text
// is refused as such (EReadError) or read as a record that is written back to a text that reads as
// the same record.

#include "FuzzSupport.h"

#include "core/Filer.h"
#include "polling/PendingChangeRecord.h"

#include <cstddef>
#include <cstdint>

using namespace ovd;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool seeded = [] {
        fuzz::EnsureApplication();
        const TPendingChangeRecord record{.RpsId = 100,
                                          .Model = QStringLiteral("Abrin"),
                                          .Changes = {{.Name = QStringLiteral("1.3.6.1.4.1.9.34.0"),
                                                       .Value = QByteArray("\x01\x2c", 2),
                                                       .OldValue = QStringLiteral("250 Ah")},
                                                      {.Name = QStringLiteral("1.3.6.1.4.1.9.35.2"), .Value = std::nullopt, .OldValue = {}},
                                                      {.Name = QStringLiteral("a name with blanks"),
                                                       .Value = QByteArray(),
                                                       .OldValue = QString()}},
                                          .LockTaken = true,
                                          .UpdateAsked = true};
        fuzz::WriteSeed(QStringLiteral("updating-three-changes"), WritePendingChangeRecord(record));
        fuzz::WriteSeed(QStringLiteral("unlocked-no-changes"),
                        WritePendingChangeRecord({.RpsId = 7, .Model = QStringLiteral("Hesta"), .Changes = {}, .LockTaken = false}));
        return true;
    }();
    (void)seeded;
    const QByteArray text = fuzz::Bytes(data, size);
    TPendingChangeRecord record;
    try {
        record = ReadPendingChangeRecord(text);
    } catch (const EReadError&) {
        return 0;
    }
    const QByteArray again = WritePendingChangeRecord(record);
    TPendingChangeRecord reread;
    try {
        reread = ReadPendingChangeRecord(again);
    } catch (const EReadError& e) {
        fuzz::Fail("a record written back is refused", e.Text());
    }
    fuzz::Check(reread == record, "a record written back reads otherwise", QString::fromUtf8(again));
    return 0;
}
