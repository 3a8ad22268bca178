#pragma once
// INI-format access to one configuration file. A read parses the file again whenever it changed
// since it was last parsed, and every write rewrites it at once (atomically), so edits made while
// the program runs are seen;
// only an update (TIniUpdate) gathers its writes into one save. Section and key names compare
// without regard to case. Reads fall back to their defaults and writes never raise: a missing,
// unreadable or read-only file must not stop the program. The file is written in UTF-8, so that
// any path can be kept; a file that is no valid UTF-8 was written in Windows-1252 and reads as such.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace ovd {

class TAppIniFile {
public:
    explicit TAppIniFile(QString fileName);
    ~TAppIniFile();
    TAppIniFile(TAppIniFile&&) noexcept;
    TAppIniFile& operator=(TAppIniFile&&) noexcept;

    const QString& FileName() const { return FFileName; }

    QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;
    int ReadInteger(const QString& section, const QString& key, int defaultValue) const;
    double ReadFloat(const QString& section, const QString& key, double defaultValue) const;
    bool ReadBool(const QString& section, const QString& key, bool defaultValue) const;

    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteFloat(const QString& section, const QString& key, double value);
    void WriteBool(const QString& section, const QString& key, bool value);

    void DeleteKey(const QString& section, const QString& key);
    bool ValueExists(const QString& section, const QString& key) const;
    bool SectionExists(const QString& section) const;
    // One "key=value" line per key of the section, in file order.
    QStringList ReadSectionValues(const QString& section) const;

    // The system's reason why the file exists but cannot be read; empty when it can be read or
    // does not exist.
    QString ReadError() const;
    // The system's reason why the last save failed; empty after a successful one.
    const QString& WriteError() const { return FWriteError; }
    // Told the system's reason when a save fails; a failure that goes on is told once, until a
    // save succeeds again. None by default: the file alone never tells anybody.
    void SetSaveFailureHandler(std::function<void(const QString& reason)> handler);
    // Makes the writes as one save, whose failure is told even when the one before failed too
    // (the user asked for this save). True when saved or nothing changed; writes inside an open
    // update are saved, and told, when it ends.
    bool Save(const std::function<void()>& writes);

    // Writes made while an update is open are kept in memory, seen by reads, and saved at once
    // when the outermost update ends.
    void BeginUpdate();
    void EndUpdate();
    // How many saves of any file the program has made: each costs a rewrite of the whole file.
    static int SavesMade();
    // How many times any file was read and parsed: an unchanged file is parsed once.
    static int ParsesMade();
    // The wall clock, in seconds, by which a file counts as unchanged for long enough to be known
    // by its timestamps (tests); null restores the system's.
    static void SetClock(std::function<std::int64_t()> secondsNow);

    // The file's lines while they are parsed; defined where they are.
    struct TText;

private:
    // The text of the file, or the update's; null when the file cannot be read.
    const TText* Text(TText& loaded) const;
    TText* Text(TText& loaded);
    void Store(const TText& text);
    std::optional<QString> ReadValue(const QString& section, const QString& key) const;
    void SaveText(const TText& text);
    void SaveEnded(QString error);

    QString FFileName;
    QString FWriteError;
    std::function<void(const QString&)> FOnSaveFailure;
    bool FFailureTold = false;
    int FUpdateDepth = 0;
    std::unique_ptr<TText> FPending;  // the update's text; null when the file could not be read
    bool FPendingChanged = false;
};

// Keeps an update of the file open for its lifetime; the writes are saved when it ends, also
// when it ends by an exception.
class TIniUpdate {
public:
    explicit TIniUpdate(TAppIniFile& file) : FFile(file) { FFile.BeginUpdate(); }
    ~TIniUpdate() { FFile.EndUpdate(); }
    TIniUpdate(const TIniUpdate&) = delete;
    TIniUpdate& operator=(const TIniUpdate&) = delete;

private:
    TAppIniFile& FFile;
};

// Integer text as the configuration file holds it: decimal, or hexadecimal after "0x".
std::optional<int> ParseIniInteger(const QString& text);
// A real with "." or "," as its decimal separator, so that a file moved between locales loads.
std::optional<double> ParseIniFloat(const QString& text);

}  // namespace ovd
