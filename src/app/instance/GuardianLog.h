#pragma once
// The Guardian's log file: one line per entry, "<local date and time>  \t<text>", the file
// opened, appended to, flushed and closed for every line, so that the log survives a crash.

#include <QString>

namespace ovd {

class TGuardianLog {
public:
    explicit TGuardianLog(QString fileName) : FFileName(std::move(fileName)) {}

    const QString& FileName() const { return FFileName; }
    bool Exists() const;
    // Creates the file empty; throws Exception when it cannot be written.
    void Create() const;
    // Appends the line; throws Exception when the file cannot be written.
    void Append(const QString& line) const;
    QString ReadAll() const;
    void Delete() const;

    // The line of a text: the local time in the short date and long time formats, two blanks, a
    // tab and the text.
    static QString FormatLine(const QString& text);

private:
    QString FFileName;
};

}  // namespace ovd
