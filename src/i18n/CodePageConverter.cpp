#include "i18n/CodePageConverter.h"

#include "core/Codepage.h"

#include <QtGlobal>
#include <iconv.h>

#include <cerrno>
#include <map>
#include <utility>

namespace ovd {

namespace {

constexpr int kWesternCodePage = 1252;
// QString's code units in memory order.
constexpr const char* kHostUtf16 = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? "UTF-16LE" : "UTF-16BE";
// Room for the longest multi-byte sequence of the East Asian code pages per input character.
constexpr qsizetype kMaxBytesPerChar = 4;

// One open iconv descriptor per direction and code page, kept for the life of the process: the
// dictionary converts every translation row, and opening a descriptor per text would dominate.
class TIconvCache {
public:
    ~TIconvCache()
    {
        for (auto& [key, cd] : FHandles)
            if (cd != Invalid())
                iconv_close(cd);
    }

    iconv_t Get(int codePage, bool toUnicode)
    {
        const auto key = std::make_pair(codePage, toUnicode);
        if (auto it = FHandles.find(key); it != FHandles.end())
            return it->second;
        const QByteArray name = "CP" + QByteArray::number(codePage);
        iconv_t cd = toUnicode ? iconv_open(kHostUtf16, name.constData())
                               : iconv_open(name.constData(), kHostUtf16);
        FHandles.emplace(key, cd);
        return cd;
    }

    static iconv_t Invalid() { return reinterpret_cast<iconv_t>(-1); }

private:
    std::map<std::pair<int, bool>, iconv_t> FHandles;
};

TIconvCache& Cache()
{
    static TIconvCache cache;
    return cache;
}

bool UsesSharedConverter(int codePage, iconv_t cd)
{
    return codePage == kWesternCodePage || cd == TIconvCache::Invalid();
}

}  // namespace

bool IsCodePageConvertible(int codePage)
{
    return codePage == kWesternCodePage || Cache().Get(codePage, true) != TIconvCache::Invalid();
}

QString CodePageToString(const QByteArray& bytes, int codePage)
{
    iconv_t cd = codePage == kWesternCodePage ? TIconvCache::Invalid() : Cache().Get(codePage, true);
    if (UsesSharedConverter(codePage, cd))
        return AnsiToString(bytes);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    QString out;
    QByteArray buffer(2 * bytes.size() + 2, Qt::Uninitialized);
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = static_cast<size_t>(bytes.size());
    while (inLeft > 0) {
        char* outPtr = buffer.data();
        size_t outLeft = static_cast<size_t>(buffer.size());
        const size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        const auto produced = static_cast<qsizetype>(buffer.size() - static_cast<qsizetype>(outLeft));
        out += QString(reinterpret_cast<const QChar*>(buffer.constData()), produced / 2);
        if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
            // An invalid or truncated sequence: show it as "?" and go on with the next byte.
            out += QLatin1Char('?');
            ++in;
            --inLeft;
        }
    }
    return out;
}

QByteArray StringToCodePage(const QString& text, int codePage)
{
    iconv_t cd = codePage == kWesternCodePage ? TIconvCache::Invalid() : Cache().Get(codePage, false);
    if (UsesSharedConverter(codePage, cd))
        return StringToAnsi(text);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    QByteArray out;
    QByteArray buffer(kMaxBytesPerChar * text.size() + kMaxBytesPerChar, Qt::Uninitialized);
    char* in = reinterpret_cast<char*>(const_cast<QChar*>(text.constData()));
    size_t inLeft = static_cast<size_t>(text.size()) * 2;
    while (inLeft > 0) {
        char* outPtr = buffer.data();
        size_t outLeft = static_cast<size_t>(buffer.size());
        const size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer.constData(), buffer.size() - static_cast<qsizetype>(outLeft));
        if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
            out += '?';
            const size_t skip = inLeft >= 2 ? 2 : inLeft;
            in += skip;
            inLeft -= skip;
        }
    }
    return out;
}

}  // namespace ovd
