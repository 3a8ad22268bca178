// Feeds arbitrary bytes to the object-stream reader, plain (first byte even) or scrambling (odd).
// Every value is read by its tag with the typed reader, lists and nested lists included. Checked:
// the reader raises nothing but EReadError; skipping value by value stops at the same places as
// reading them; and what was read, written back by the matching writer, reads back equal.

#include "FuzzSupport.h"

#include "core/EncryptedReader.h"
#include "core/EncryptedWriter.h"

#include <QBuffer>
#include <bit>
#include <cmath>
#include <variant>
#include <vector>

using namespace ovd;

namespace {

// Turns a byte string into a flat run of tagged values and tests the object-stream reader and
// writer against each other on it. The first input byte picks the plain or scrambling pair, and
// the typed walk over the rest gives the values and the position after each top-level one. Those
// positions are compared with a second walk that only skips, for plain input; the values are then
// trimmed to whole lists, written, and walked again for comparison. The seed hook makes starting
// inputs with the same writers, in the same layout.
enum class TKind { ListBegin, ListEnd, Integer, Float, Date, Boolean, Ident, String };

// One value or list bracket. Nesting is not stored as a tree: it follows from the order of
// ListBegin and ListEnd. Fields a kind does not use stay at their defaults, so equality can
// compare them all.
struct TValue {
    TKind Kind;
    std::int64_t Integer = 0;
    double Real = 0;
    QString Text{};

    bool operator==(const TValue& other) const
    {
        if (Kind != other.Kind || Integer != other.Integer || Text != other.Text)
            return false;
        // Any two NaNs count as equal, whatever their payload; other numbers must match bit for
        // bit, so 0.0 and -0.0 differ.
        return (std::isnan(Real) && std::isnan(other.Real))
               || std::bit_cast<std::uint64_t>(Real) == std::bit_cast<std::uint64_t>(other.Real);
    }
};

TValue Make(TKind kind, std::int64_t integer = 0, double real = 0, const QString& text = {})
{
    TValue v{kind};
    v.Integer = integer;
    v.Real = real;
    v.Text = text;
    return v;
}

struct TWalk {
    std::vector<TValue> Values;
    // The stream position after each whole top-level value.
    std::vector<qint64> Ends;
    // Set when the walk ended in EReadError; Values and Ends then still hold what was read before
    // it.
    bool Failed = false;
};

// The stream must outlive the reader, which works on it by reference.
std::unique_ptr<TReader> MakeReader(QIODevice& stream, bool scrambled)
{
    if (scrambled)
        return std::make_unique<TEncryptedReader>(stream);
    return std::make_unique<TReader>(stream);
}

// Catches EReadError alone, so any other exception leaves the function and ends the fuzz run as a
// finding. That is how the rule on the reader's exceptions is checked.
TWalk ReadTyped(const QByteArray& bytes, bool scrambled)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const auto reader = MakeReader(buffer, scrambled);
    TWalk walk;
    int depth = 0;
    try {
        // Inside an open list the loop goes on even at the end of the data, so that the reader
        // raises for the missing list end. Empty input gives an empty walk that has not failed.
        while (!buffer.atEnd() || depth > 0) {
            TValue v = Make(TKind::Integer);
            switch (reader->NextValue()) {
            case svList:
                reader->ReadListBegin();
                v.Kind = TKind::ListBegin;
                ++depth;
                break;
            case svNull:
                // The same tag has two meanings: inside a list it closes the innermost one, at the
                // top it is an ident. Depth therefore never falls below zero.
                if (depth == 0) {
                    v = Make(TKind::Ident, 0, 0, reader->ReadIdent());
                    break;
                }
                reader->ReadListEnd();
                v.Kind = TKind::ListEnd;
                --depth;
                break;
            case svInt8:
            case svInt16:
            case svInt32:
            case svInt64:
                // The four widths share one kind, so only the number is compared later, not the
                // tag that held it.
                v.Integer = reader->ReadInt64();
                break;
            case svExtended:
                v = Make(TKind::Float, 0, reader->ReadFloat());
                break;
            case svDate:
                v = Make(TKind::Date, 0, reader->ReadDate());
                break;
            case svFalse:
            case svTrue:
                v = Make(TKind::Boolean, reader->ReadBoolean());
                break;
            case svIdent:
            case svNil:
                v = Make(TKind::Ident, 0, 0, reader->ReadIdent());
                break;
            case svString:
            case svLString:
            case svWString:
            case svUTF8String:
                v = Make(TKind::String, 0, 0, reader->ReadString());
                break;
            default:
                // The skip is expected to raise EReadError for a tag no case above knows; coming
                // back from it is the failure.
                reader->SkipValue();
                fuzz::Fail("an unknown tag was skipped");
            }
            walk.Values.push_back(v);
            if (depth == 0)
                walk.Ends.push_back(buffer.pos());
        }
    } catch (const EReadError&) {
        walk.Failed = true;
    }
    return walk;
}

// Records the end of each top-level value without reading its content. A list is passed over in
// one call, which matches the typed walk noting positions only at depth zero. On damaged data both
// return the ends reached before the error, so the comparison holds there too.
std::vector<qint64> Skip(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    TReader reader(buffer);
    std::vector<qint64> ends;
    try {
        while (!buffer.atEnd()) {
            // A list end at the top reads as the ident "Null"; skipping it is a stray list end.
            if (reader.NextValue() == svNull)
                reader.ReadIdent();
            else
                reader.SkipValue();
            ends.push_back(buffer.pos());
        }
    } catch (const EReadError&) {
    }
    return ends;
}

// The writer turns these idents into their own tags, and "Null" inside a list ends the list.
bool IsNamedIdent(const QString& s)
{
    for (const char* name : {"False", "True", "Null", "nil"})
        if (s.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Expects balanced list brackets, which the caller ensures by trimming first.
QByteArray Write(const std::vector<TValue>& values, bool scrambled)
{
    QByteArray out;
    std::unique_ptr<TWriter> writer =
        scrambled ? std::make_unique<TEncryptedWriter>(out) : std::make_unique<TWriter>(out);
    for (const TValue& v : values) {
        switch (v.Kind) {
        case TKind::ListBegin:
            writer->WriteListBegin();
            break;
        case TKind::ListEnd:
            writer->WriteListEnd();
            break;
        case TKind::Integer:
            writer->WriteInt64(v.Integer);
            break;
        case TKind::Float:
            writer->WriteFloat(v.Real);
            break;
        case TKind::Date:
            writer->WriteDate(v.Real);
            break;
        case TKind::Boolean:
            writer->WriteBoolean(v.Integer != 0);
            break;
        case TKind::Ident:
            writer->WriteIdent(v.Text);
            break;
        case TKind::String:
            writer->WriteString(v.Text);
            break;
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const bool scrambled = data[0] % 2 == 1;
    const QByteArray bytes = fuzz::Bytes(data + 1, size - 1);
    const TWalk walk = ReadTyped(bytes, scrambled);
    if (!scrambled)
        fuzz::Check(Skip(bytes) == walk.Ends, "skipping stops elsewhere than reading");

    std::vector<TValue> values;
    for (const TValue& v : walk.Values) {
        // Such an ident would come back as another kind or close a list, so the whole input is
        // left out of the write-back check, even if the ident stands in an unclosed list.
        if (v.Kind == TKind::Ident && IsNamedIdent(v.Text))
            return 0;
        values.push_back(v);
        // A text with an unpaired surrogate cannot be stored as UTF-8 and comes back replaced.
        if (v.Kind == TKind::String)
            values.back().Text = QString::fromUtf8(v.Text.toUtf8());
    }
    // Only whole values are written back: an unclosed list at the end was a read error.
    int depth = 0;
    // Length of the longest prefix that ends outside every list. For Integer, ListBegin, Integer
    // the depth runs 0, 1, 1, so whole stays 1 and the open list is dropped.
    std::size_t whole = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        depth += values[i].Kind == TKind::ListBegin ? 1 : values[i].Kind == TKind::ListEnd ? -1 : 0;
        if (depth == 0)
            whole = i + 1;
    }
    values.resize(whole);
    const QByteArray written = Write(values, scrambled);
    const TWalk again = ReadTyped(written, scrambled);
    fuzz::Check(!again.Failed, "written values do not read back", QString::fromLatin1(written.toHex()));
    // Compares the values of two readings, not the bytes, since the input may encode a value
    // differently from the writer.
    fuzz::Check(again.Values == values, "written values read back changed", QString::fromLatin1(written.toHex()));
    return 0;
}

// libFuzzer calls this once before the first input; it does something only when seeds are asked
// for.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (!fuzz::SeedsAsked())
        return 0;
    for (const bool scrambled : {false, true}) {
        // The selector byte goes in ahead of the stream, so the test entry strips it and picks the
        // matching reader.
        QByteArray out(1, scrambled ? '\1' : '\0');
        std::unique_ptr<TWriter> w =
            scrambled ? std::make_unique<TEncryptedWriter>(out) : std::make_unique<TWriter>(out);
        w->WriteIdent(QStringLiteral("TCommsSettings"));
        w->WriteListBegin();
        // These need 8, 8, 16, 32 and 64 bits as signed integers.
        for (std::int64_t i : {0LL, -128LL, 300LL, -70000LL, 1LL << 40})
            w->WriteInt64(i);
        w->WriteListBegin();
        w->WriteString(QStringLiteral("ab"));
        // 300 characters are more than a one-byte length can count.
        w->WriteString(QString(300, QLatin1Char('x')));
        w->WriteString(QStringLiteral("Grüße €"));
        w->WriteListEnd();
        w->WriteListEnd();
        w->WriteFloat(3.25);
        w->WriteDate(45000.5);
        w->WriteBoolean(true);
        w->WriteBoolean(false);
        w->WriteIdent(QStringLiteral("nil"));
        w->WriteIdent(QStringLiteral("Null"));
        fuzz::WriteSeed(scrambled ? QStringLiteral("scrambled") : QStringLiteral("plain"), out);
    }
    // The tags no writer makes any more.
    fuzz::WriteSeed(QStringLiteral("wide"), QByteArray::fromHex("0012020000004100e900"));
    return 0;
}
