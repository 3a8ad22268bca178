/*
 * Turns parameter lines into a tagged parameter block, attaches with it and holds the attachment
 * until Close or destruction. Beside it stands a locked map of prepared statements keyed by their
 * text: TakeStatement moves one out to its user and GiveBackStatement moves it in again, so a
 * statement has one owner at a time. Close empties the map before it detaches, because the
 * statements belong to the attachment.
 */
#include "db/IBDatabase.h"

#include "core/Codepage.h"
#include "db/FbClient.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <utility>
#include <vector>

namespace ovd {

namespace {

using namespace Firebird;

// Number marks a value that goes into the block as an integer; ParseParamLines refuses a line
// whose value does not convert to one.
struct TDpbName {
    const char* Name;
    unsigned char Tag;
    bool Number;
};

constexpr TDpbName kDpbNames[] = {
    {"user_name", isc_dpb_user_name, false},
    {"password", isc_dpb_password, false},
    {"lc_ctype", isc_dpb_lc_ctype, false},
    {"sql_role_name", isc_dpb_sql_role_name, false},
    // Used when a database is made.
    {"sql_dialect", isc_dpb_sql_dialect, true},
    {"page_size", isc_dpb_page_size, true},
    {"force_write", isc_dpb_force_write, true},
};

// The attachment's character set: the one the access classes convert text with.
constexpr const char* kCharacterSet = "WIN1252";

struct TDpbItem {
    unsigned char Tag;
    bool Number;
    QByteArray Value;
};

// The parameter lines as tagged items; a line that names no known parameter raises EIBClientError.
std::vector<TDpbItem> ParseParamLines(const QStringList& lines)
{
    std::vector<TDpbItem> items;
    for (const QString& line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        // Split at the first "=" only: "password=a=b" gives the name "password" and the value
        // "a=b". A line without "=" counts as a name with an empty value, which a numeric
        // parameter then refuses.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString name = fb::ParameterWord(eq < 0 ? line : line.left(eq), QLatin1String("isc_dpb_"));
        const auto known = std::find_if(std::begin(kDpbNames), std::end(kDpbNames),
                                        [&](const TDpbName& k) { return name == QLatin1String(k.Name); });
        if (known == std::end(kDpbNames))
            throw EIBClientError(QStringLiteral("Unknown database parameter: %1").arg(line));
        const QString value = eq < 0 ? QString() : line.mid(eq + 1);
        bool numeric = true;
        if (known->Number)
            value.trimmed().toInt(&numeric);
        if (!numeric)
            throw EIBClientError(QStringLiteral("Database parameter is no number: %1").arg(line));
        items.push_back({known->Tag, known->Number, StringToAnsi(value.trimmed())});
    }
    return items;
}

}  // namespace

TIBDatabase::~TIBDatabase()
{
    Close();
}

void TIBDatabase::Open()
{
    if (!FAttachment)
        FAttachment = Attach(false);
}

void TIBDatabase::CreateDatabase()
{
    // Open does nothing when attached, but this must raise: going on would overwrite FAttachment
    // and lose the live attachment.
    if (FAttachment)
        throw EIBClientError(QStringLiteral("Database already open"));
    FAttachment = Attach(true);
}

IAttachment* TIBDatabase::Attach(bool create)
{
    static std::atomic<std::uint64_t> attachments = 0;
    // Counting starts at 1, which leaves 0 free to mean detached. A failed attempt uses up a
    // number too; that only leaves a gap.
    FAttachmentSerial = ++attachments;
    const std::vector<TDpbItem> items = ParseParamLines(Params);
    return fb::Call([&](ThrowStatusWrapper* status) {
        std::unique_ptr<IXpbBuilder, void (*)(IXpbBuilder*)> dpb(
            fb::Util()->getXpbBuilder(status, IXpbBuilder::DPB, nullptr, 0),
            [](IXpbBuilder* b) { b->dispose(); });
        dpb->insertString(status, isc_dpb_lc_ctype, kCharacterSet);
        for (const TDpbItem& item : items) {
            if (item.Number)
                dpb->insertInt(status, item.Tag, item.Value.toInt());
            else
                dpb->insertString(status, item.Tag, item.Value.constData());
        }
        std::unique_ptr<IProvider, fb::Releaser<IProvider>> provider(fb::Master()->getDispatcher());
        const QByteArray name = DatabaseName.toLocal8Bit();
        // The buffer belongs to the builder, so dpb has to live until the attach or create call
        // below has returned.
        const unsigned length = dpb->getBufferLength(status);
        const unsigned char* buffer = dpb->getBuffer(status);
        return create ? provider->createDatabase(status, name.constData(), length, buffer)
                      : provider->attachDatabase(status, name.constData(), length, buffer);
    });
}

TIBPrepared TIBDatabase::TakeStatement(const QByteArray& text)
{
    std::lock_guard lock(FStatementLock);
    const auto it = FStatements.find(text);
    if (it == FStatements.end())
        return {};
    TIBPrepared prepared = std::move(it->second);
    // Taken out of the map under the lock: a second user of the same text finds nothing and
    // prepares a statement of its own.
    FStatements.erase(it);
    return prepared;
}

bool TIBDatabase::GiveBackStatement(const QByteArray& text, TIBPrepared& prepared)
{
    std::lock_guard lock(FStatementLock);
    // Refused when detached, when 32 are kept, or when another statement of the same text came
    // back first. The caller's copy is then untouched and still its to release; on success it is
    // left empty.
    if (!FAttachment || FStatements.size() >= kMaxKeptStatements || FStatements.count(text) > 0)
        return false;
    FStatements.emplace(text, std::exchange(prepared, {}));
    return true;
}

std::size_t TIBDatabase::KeptStatementCount()
{
    std::lock_guard lock(FStatementLock);
    return FStatements.size();
}

void TIBDatabase::ReleaseStatements()
{
    // Swapped out under the lock and released after it, so the lock is not held during calls into
    // the client library.
    std::map<QByteArray, TIBPrepared> statements;
    {
        std::lock_guard lock(FStatementLock);
        statements.swap(FStatements);
    }
    for (auto& kept : statements)
        kept.second.Release();
}

void TIBDatabase::Close()
{
    if (!FAttachment)
        return;
    ReleaseStatements();
    IAttachment* attachment = FAttachment;
    // Cleared before the detach, so whatever the detach does, Connected is false and
    // GiveBackStatement refuses. A successful detach also releases the interface, which is why
    // only the failure path calls release.
    FAttachment = nullptr;
    try {
        fb::Call([&](ThrowStatusWrapper* status) { attachment->detach(status); });
    } catch (const EIBError&) {
        // A broken line cannot detach; the object is still ours to drop.
        attachment->release();
    }
}

int TIBDatabase::DBSQLDialect() const
{
    const unsigned char items[] = {isc_info_db_sql_dialect, isc_info_end};
    unsigned char buffer[64] = {};
    fb::Call([&](ThrowStatusWrapper* status) {
        Attachment()->getInfo(status, sizeof(items), items, sizeof(buffer), buffer);
    });
    // Each item of the answer is a code byte, a two-byte length with the low byte first, and that
    // many bytes of value: length 1 and the byte 3 mean dialect 3. An item of another kind is
    // stepped over by its length.
    for (const unsigned char* p = buffer; p < buffer + sizeof(buffer) && *p != isc_info_end;) {
        const unsigned char item = *p++;
        const int length = static_cast<int>(isc_portable_integer(p, 2));
        p += 2;
        if (item == isc_info_db_sql_dialect)
            return static_cast<int>(isc_portable_integer(p, static_cast<short>(length)));
        p += length;
    }
    // Servers before dialects existed know only dialect 1.
    return 1;
}

IAttachment* TIBDatabase::Attachment() const
{
    if (!FAttachment)
        throw EIBClientError(QStringLiteral("Database not open"));
    return FAttachment;
}

}  // namespace ovd
