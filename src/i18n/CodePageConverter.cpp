#include "i18n/CodePageConverter.h"

#include "core/Codepage.h"

#include <QtGlobal>
#include <iconv.h>

#include <algorithm>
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

// The iconv descriptor of a code page; none for Windows-1252, which the shared converter serves.
iconv_t Descriptor(int codePage, bool toUnicode)
{
    return codePage == kWesternCodePage ? TIconvCache::Invalid() : Cache().Get(codePage, toUnicode);
}

// Runs iconv over the whole input; an input unit that does not convert becomes the replacement.
QByteArray Convert(iconv_t cd, const char* input, size_t length, size_t unit, const QByteArray& replacement,
                   qsizetype bufferSize)
{
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    QByteArray out;
    QByteArray buffer(bufferSize, Qt::Uninitialized);
    char* in = const_cast<char*>(input);
    size_t inLeft = length;
    while (inLeft > 0) {
        char* outPtr = buffer.data();
        size_t outLeft = static_cast<size_t>(buffer.size());
        const size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer.constData(), buffer.size() - static_cast<qsizetype>(outLeft));
        if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
            out += replacement;
            const size_t skip = std::min(unit, inLeft);
            in += skip;
            inLeft -= skip;
        }
    }
    return out;
}

}  // namespace

bool IsCodePageConvertible(int codePage)
{
    return codePage == kWesternCodePage || Descriptor(codePage, true) != TIconvCache::Invalid();
}

QString CodePageToString(const QByteArray& bytes, int codePage)
{
    iconv_t cd = Descriptor(codePage, true);
    if (cd == TIconvCache::Invalid())
        return AnsiToString(bytes);
    static const QByteArray kQuestionMark(reinterpret_cast<const char*>(u"?"), 2);
    const QByteArray units = Convert(cd, bytes.constData(), static_cast<size_t>(bytes.size()), 1, kQuestionMark,
                                     2 * bytes.size() + 2);
    return QString(reinterpret_cast<const QChar*>(units.constData()), units.size() / 2);
}

QByteArray StringToCodePage(const QString& text, int codePage)
{
    iconv_t cd = Descriptor(codePage, false);
    if (cd == TIconvCache::Invalid())
        return StringToAnsi(text);
    return Convert(cd, reinterpret_cast<const char*>(text.constData()), static_cast<size_t>(text.size()) * 2, 2,
                   QByteArray("?"), kMaxBytesPerChar * text.size() + kMaxBytesPerChar);
}

}  // namespace ovd
