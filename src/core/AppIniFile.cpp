#include "core/AppIniFile.h"

#include "core/Codepage.h"
#include "core/FileSave.h"
#include "core/Format.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <ctime>
#include <mutex>
#include <optional>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ovd {

namespace {

// A string read returns at most this many characters.
constexpr int kMaxStringLength = 2047;

enum class TLineKind { Other, Section, Entry };

struct TIniLine {
    TLineKind Kind = TLineKind::Other;
    QString Name;
    QString Value;
};

TIniLine ParseLine(const QString& line)
{
    const QString text = line.trimmed();
    if (text.isEmpty() || text.startsWith(QLatin1Char(';')))
        return {};
    if (text.startsWith(QLatin1Char('['))) {
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        return {TLineKind::Section, text.mid(1, close < 0 ? -1 : close - 1).trimmed(), {}};
    }
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    if (equals < 0)
        return {TLineKind::Entry, text, {}};
    return {TLineKind::Entry, text.left(equals).trimmed(), text.mid(equals + 1).trimmed()};
}

bool SameName(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

}  // namespace

// The file as lines without their terminators; unchanged lines are written back as they were.
struct TAppIniFile::TText {
    QStringList Lines;
    QString NewLine = QStringLiteral("\n");
};

namespace {

using TIniText = TAppIniFile::TText;

// What tells one version of a file from another.
struct TFileStamp {
    dev_t Device = 0;
    ino_t Inode = 0;
    off_t Size = 0;
    timespec Modified{};
    timespec Changed{};

    bool operator==(const TFileStamp& o) const
    {
        return Device == o.Device && Inode == o.Inode && Size == o.Size && Modified.tv_sec == o.Modified.tv_sec
               && Modified.tv_nsec == o.Modified.tv_nsec && Changed.tv_sec == o.Changed.tv_sec
               && Changed.tv_nsec == o.Changed.tv_nsec;
    }
};

std::optional<TFileStamp> StampOf(const QString& fileName, bool& missing)
{
    struct stat info {};
    missing = false;
    if (stat(QFile::encodeName(fileName).constData(), &info) != 0) {
        missing = errno == ENOENT;
        return std::nullopt;
    }
    return TFileStamp{info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
}

// A file's timestamps tick coarsely, so two writes close together may leave the same ones; but
// nothing can set the change time back, and any later write gives a newer one. A file unchanged
// for this long is known by its stamp.
constexpr int kSettledSeconds = 2;

std::function<std::int64_t()>& Clock()
{
    static std::function<std::int64_t()> clock;
    return clock;
}

bool IsSettled(const TFileStamp& stamp)
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const std::int64_t seconds = Clock() ? Clock()() : now.tv_sec;
    return seconds - stamp.Changed.tv_sec > kSettledSeconds;
}

std::atomic<int> gParsesMade{0};

// The parsed text of the files read, with their stamps: the comms read the configuration on
// every connection, and parsing it each time cost more than the whole exchange with the device.
// Values: each key's value as a read finds it (the first section of a name, the first key of a
// name in it), by folded section and key name; built at the first read that uses it.
// Watched: the file's directory is watched for changes, and no change to the file was heard since
// its stamp last matched: its reads need not take the stamp again.
struct TCachedText {
    TFileStamp Stamp;
    TIniText Text;
    std::optional<QHash<QString, QString>> Values;
    bool Watched = false;
    int WatchId = -1;
    QByteArray Leaf;
};

// The cache, and one change notification queue for the directories of the files in it: even a
// stamp per read was a good part of what the comms spent on the configuration.
struct TTextCache {
    std::mutex Lock;
    QHash<QString, TCachedText> Texts;
    int Notifier = -1;
    bool NotifierTried = false;

    ~TTextCache()
    {
        if (Notifier >= 0)
            close(Notifier);
    }

    // Takes the queued notifications: a file with any change heard is no longer watched.
    void TakeChanges()
    {
        if (Notifier < 0)
            return;
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t length = read(Notifier, buffer, sizeof buffer);
            if (length <= 0)
                return;
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                for (TCachedText& text : Texts) {
                    // An overflow may have lost any file's change; the directory's own events
                    // (removed, moved, no longer watched) concern all its files.
                    if ((event->mask & IN_Q_OVERFLOW) != 0
                        || (text.WatchId == event->wd && (event->len == 0 || text.Leaf == event->name))) {
                        text.Watched = false;
                        if ((event->mask & IN_IGNORED) != 0)
                            text.WatchId = -1;
                    }
                }
            }
        }
    }

    // Watches the file's directory; false when the system cannot, or the file is a link whose
    // changes would be made elsewhere.
    bool Watch(const QString& fileName, TCachedText& text)
    {
        if (text.WatchId >= 0)
            return true;
        if (!NotifierTried) {
            NotifierTried = true;
            Notifier = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        }
        if (Notifier < 0)
            return false;
        const QByteArray encoded = QFile::encodeName(fileName);
        struct stat info {};
        if (lstat(encoded.constData(), &info) != 0 || !S_ISREG(info.st_mode))
            return false;
        const QFileInfo file(fileName);
        text.WatchId = inotify_add_watch(Notifier, QFile::encodeName(file.absolutePath()).constData(),
                                         IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM
                                             | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF);
        text.Leaf = QFile::encodeName(file.fileName());
        return text.WatchId >= 0;
    }
};

TTextCache& TextCache()
{
    static TTextCache cache;
    return cache;
}

// A missing file reads as an empty one; false, with the system's reason, only when an existing
// file cannot be read, so that a write never replaces a file it could not see. A file that has
// not changed since it was last read is not read again.
bool LoadText(const QString& fileName, TIniText& text, QString* reason = nullptr)
{
    bool missing = false;
    const std::optional<TFileStamp> stamp = StampOf(fileName, missing);
    if (missing)
        return true;
    const bool settled = stamp && IsSettled(*stamp);
    if (settled) {
        TTextCache& cache = TextCache();
        const std::lock_guard lock(cache.Lock);
        const auto it = cache.Texts.constFind(fileName);
        if (it != cache.Texts.constEnd() && it->Stamp == *stamp) {
            text = it->Text;
            return true;
        }
    }
    QFile file(fileName);
    if (!file.exists())
        return true;
    ++gParsesMade;
    const auto fail = [&] {
        if (reason)
            *reason = file.errorString();
        return false;
    };
    if (!file.open(QIODevice::ReadOnly))
        return fail();
    const QString content = Utf8OrAnsiToString(file.readAll());
    if (file.error() != QFileDevice::NoError)
        return fail();
    if (content.contains(QLatin1String("\r\n")))
        text.NewLine = QStringLiteral("\r\n");
    // A carriage return alone ends a line too, as it does for the writer, which never puts one
    // inside a value: a value read is always one that writes back the same.
    text.Lines = content.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    if (text.Lines.last().isEmpty())
        text.Lines.removeLast();
    if (settled) {
        // Changed between the stamp and the read, the file's next stamp differs from this one.
        TTextCache& cache = TextCache();
        const std::lock_guard lock(cache.Lock);
        TCachedText cached;
        cached.Stamp = *stamp;
        cached.Text = text;
        cache.Texts.insert(fileName, std::move(cached));
    }
    return true;
}

std::atomic<int> gSavesMade{0};

// Empty when saved, else the system's reason.
QString SaveFileText(const QString& fileName, const TIniText& text)
{
    ++gSavesMade;
    QString content = text.Lines.join(text.NewLine);
    if (!text.Lines.isEmpty())
        content += text.NewLine;
    try {
        // The file holds an enciphered password: nobody but its owner reads it.
        SaveFile(fileName, content.toUtf8(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    } catch (const EFileSaveError& e) {
        return e.Reason();
    }
    return {};
}

// The test of ParseLine without copying the line: most lines of a large file are entries.
bool IsSectionLine(const QString& line)
{
    for (QChar c : line)
        if (!c.isSpace())
            return c == QLatin1Char('[');
    return false;
}

int FindSection(const QStringList& lines, const QString& section)
{
    for (int i = 0; i < lines.size(); ++i)
        if (IsSectionLine(lines[i]) && SameName(ParseLine(lines[i]).Name, section))
            return i;
    return -1;
}

// The index after the section's last line.
int SectionEnd(const QStringList& lines, int header)
{
    int i = header + 1;
    while (i < lines.size() && !IsSectionLine(lines[i]))
        ++i;
    return i;
}

int FindKey(const QStringList& lines, int header, const QString& key)
{
    if (header < 0)
        return -1;
    const int end = SectionEnd(lines, header);
    for (int i = header + 1; i < end; ++i) {
        const TIniLine line = ParseLine(lines[i]);
        if (line.Kind == TLineKind::Entry && SameName(line.Name, key))
            return i;
    }
    return -1;
}

QString StripQuotes(const QString& value)
{
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        return value.mid(1, value.size() - 2);
    return value;
}

// A line break inside a value would end the line and turn the rest into keys of its own.
QString OneLine(QString value)
{
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return value;
}

QString ValueKey(const QString& section, const QString& key)
{
    // Folded in place once joined: every configuration read on the poll path makes one.
    return (section + QChar(0) + key).toCaseFolded();
}

// What ReadValue finds, for every section and key of the text at once.
QHash<QString, QString> IndexValues(const QStringList& lines)
{
    QHash<QString, QString> values;
    QSet<QString> sections;
    QString section;
    bool first = false;
    for (const QString& text : lines) {
        const TIniLine line = ParseLine(text);
        if (line.Kind == TLineKind::Section) {
            section = line.Name.toCaseFolded();
            first = !sections.contains(section);
            sections.insert(section);
        } else if (line.Kind == TLineKind::Entry && first) {
            const QString key = ValueKey(section, line.Name);
            if (!values.contains(key))
                values.insert(key, StripQuotes(line.Value).left(kMaxStringLength));
        }
    }
    return values;
}

// The value from the cached text of a file that has settled and not changed since it was parsed;
// false when there is no such text, and the caller reads the file as usual. While the file is
// watched and no change was heard, its stamp is not taken again.
bool CachedValue(const QString& fileName, const QString& section, const QString& key, std::optional<QString>& value)
{
    TTextCache& cache = TextCache();
    const std::lock_guard lock(cache.Lock);
    cache.TakeChanges();
    const auto it = cache.Texts.find(fileName);
    if (it == cache.Texts.end())
        return false;
    if (!it->Watched) {
        // The watch comes before the stamp: a change after the stamp is heard at the next read.
        const bool watching = cache.Watch(fileName, *it);
        bool missing = false;
        const std::optional<TFileStamp> stamp = StampOf(fileName, missing);
        if (!stamp || !IsSettled(*stamp) || !(it->Stamp == *stamp))
            return false;
        it->Watched = watching;
    }
    if (!it->Values)
        it->Values = IndexValues(it->Text.Lines);
    const auto found = it->Values->constFind(ValueKey(section, key));
    value = found == it->Values->constEnd() ? std::nullopt : std::optional<QString>(*found);
    return true;
}

}  // namespace

std::optional<int> ParseIniInteger(const QString& text)
{
    bool ok = false;
    if (text.size() > 2 && (text.startsWith(QLatin1String("0x")) || text.startsWith(QLatin1String("0X")))) {
        const QString digits = text.mid(2);
        for (QChar c : digits) {
            const char16_t u = c.unicode();
            if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F')))
                return std::nullopt;
        }
        const uint value = digits.toUInt(&ok, 16);
        return ok ? std::optional<int>(static_cast<int>(value)) : std::nullopt;
    }
    const int value = text.toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

std::optional<double> ParseIniFloat(const QString& text)
{
    if (text.contains(QLatin1Char('.')) && text.contains(QLatin1Char(',')))
        return std::nullopt;
    QString dotted = text;
    dotted.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = dotted.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

TAppIniFile::TAppIniFile(QString fileName) : FFileName(std::move(fileName)) {}

TAppIniFile::~TAppIniFile() = default;
TAppIniFile::TAppIniFile(TAppIniFile&&) noexcept = default;
TAppIniFile& TAppIniFile::operator=(TAppIniFile&&) noexcept = default;

int TAppIniFile::SavesMade()
{
    return gSavesMade.load();
}

int TAppIniFile::ParsesMade()
{
    return gParsesMade.load();
}

void TAppIniFile::SetClock(std::function<std::int64_t()> secondsNow)
{
    Clock() = std::move(secondsNow);
}

const TIniText* TAppIniFile::Text(TIniText& loaded) const
{
    if (FUpdateDepth > 0)
        return FPending.get();
    return LoadText(FFileName, loaded) ? &loaded : nullptr;
}

TIniText* TAppIniFile::Text(TIniText& loaded)
{
    return const_cast<TIniText*>(std::as_const(*this).Text(loaded));
}

void TAppIniFile::Store(const TIniText& text)
{
    if (FUpdateDepth > 0)
        FPendingChanged = true;
    else
        SaveText(text);
}

void TAppIniFile::SaveText(const TIniText& text)
{
    SaveEnded(SaveFileText(FFileName, text));
}

void TAppIniFile::SaveEnded(QString error)
{
    FWriteError = std::move(error);
    if (FWriteError.isEmpty()) {
        FFailureTold = false;
        return;
    }
    if (FFailureTold || !FOnSaveFailure)
        return;
    FFailureTold = true;
    FOnSaveFailure(FWriteError);
}

void TAppIniFile::SetSaveFailureHandler(std::function<void(const QString& reason)> handler)
{
    FOnSaveFailure = std::move(handler);
}

bool TAppIniFile::Save(const std::function<void()>& writes)
{
    if (FUpdateDepth > 0) {
        writes();
        return true;
    }
    FFailureTold = false;
    FWriteError.clear();
    {
        const TIniUpdate update(*this);
        // The writes of a file that cannot be read are dropped, which the user must hear of.
        if (!FPending)
            SaveEnded(ReadError());
        writes();
    }
    return FWriteError.isEmpty();
}

void TAppIniFile::BeginUpdate()
{
    if (FUpdateDepth++ > 0)
        return;
    FPendingChanged = false;
    FPending = std::make_unique<TIniText>();
    if (!LoadText(FFileName, *FPending))
        FPending.reset();
}

void TAppIniFile::EndUpdate()
{
    if (FUpdateDepth == 0 || --FUpdateDepth > 0)
        return;
    if (FPending && FPendingChanged)
        SaveText(*FPending);
    FPending.reset();
}

QString TAppIniFile::ReadError() const
{
    TIniText text;
    QString reason;
    LoadText(FFileName, text, &reason);
    return reason;
}

std::optional<QString> TAppIniFile::ReadValue(const QString& section, const QString& key) const
{
    std::optional<QString> cached;
    if (FUpdateDepth == 0 && CachedValue(FFileName, section, key, cached))
        return cached;
    TIniText loaded;
    const TIniText* text = Text(loaded);
    if (!text)
        return std::nullopt;
    const int index = FindKey(text->Lines, FindSection(text->Lines, section), key);
    if (index < 0)
        return std::nullopt;
    return StripQuotes(ParseLine(text->Lines[index]).Value).left(kMaxStringLength);
}

QString TAppIniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
    return ReadValue(section, key).value_or(defaultValue);
}

int TAppIniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const
{
    const std::optional<QString> value = ReadValue(section, key);
    return value ? ParseIniInteger(*value).value_or(defaultValue) : defaultValue;
}

double TAppIniFile::ReadFloat(const QString& section, const QString& key, double defaultValue) const
{
    const std::optional<QString> value = ReadValue(section, key);
    return value ? ParseIniFloat(*value).value_or(defaultValue) : defaultValue;
}

bool TAppIniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const
{
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TAppIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    TIniText loaded;
    TIniText* text = Text(loaded);
    if (!text)
        return;
    QStringList& lines = text->Lines;
    const QString line = key + QLatin1Char('=') + OneLine(value);
    const int header = FindSection(lines, section);
    const int index = FindKey(lines, header, key);
    if (index >= 0) {
        if (lines[index] == line)
            return;
        lines[index] = line;
    } else if (header >= 0) {
        // After the section's last entry, so that a blank line before the next section stays there.
        int at = SectionEnd(lines, header);
        while (at > header + 1 && lines[at - 1].trimmed().isEmpty())
            --at;
        lines.insert(at, line);
    } else {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines.append(QString());
        lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
        lines.append(line);
    }
    Store(*text);
}

void TAppIniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    WriteString(section, key, QString::number(value));
}

void TAppIniFile::WriteFloat(const QString& section, const QString& key, double value)
{
    WriteString(section, key, FloatToStrGeneral(value, 15));
}

void TAppIniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TAppIniFile::DeleteKey(const QString& section, const QString& key)
{
    TIniText loaded;
    TIniText* text = Text(loaded);
    if (!text)
        return;
    const int header = FindSection(text->Lines, section);
    bool changed = false;
    for (int index = FindKey(text->Lines, header, key); index >= 0; index = FindKey(text->Lines, header, key)) {
        text->Lines.removeAt(index);
        changed = true;
    }
    if (changed)
        Store(*text);
}

bool TAppIniFile::ValueExists(const QString& section, const QString& key) const
{
    return ReadValue(section, key).has_value();
}

bool TAppIniFile::SectionExists(const QString& section) const
{
    TIniText loaded;
    const TIniText* text = Text(loaded);
    return text && FindSection(text->Lines, section) >= 0;
}

QStringList TAppIniFile::ReadSectionValues(const QString& section) const
{
    TIniText loaded;
    const TIniText* text = Text(loaded);
    QStringList result;
    if (!text)
        return result;
    const int header = FindSection(text->Lines, section);
    if (header < 0)
        return result;
    const int end = SectionEnd(text->Lines, header);
    for (int i = header + 1; i < end; ++i) {
        const TIniLine line = ParseLine(text->Lines[i]);
        if (line.Kind == TLineKind::Entry)
            result.append(line.Name + QLatin1Char('=') + StripQuotes(line.Value).left(kMaxStringLength));
    }
    return result;
}

}  // namespace ovd
