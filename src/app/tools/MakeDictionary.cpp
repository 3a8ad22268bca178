// Writes the dictionary an installation needs, with the program's own texts: every literal given
// to TranslateText or TranslateFormat in the sources, each in the native language and English.
//   ovd_make_dictionary <file> <source directory>

#include "core/FileSave.h"
#include "i18n/MLDWriter.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <cstdio>

namespace {

// Resolves the escapes of a C++ literal's inside: \n, \r and \t become control characters, and
// another escaped character stands for itself, so \" gives a quote. A backslash at the very end is
// kept.
QString Unescape(const QString& literal)
{
    QString text;
    for (qsizetype i = 0; i < literal.size(); ++i) {
        QChar c = literal[i];
        if (c == QLatin1Char('\\') && i + 1 < literal.size()) {
            const QChar next = literal[++i];
            c = next == QLatin1Char('n') ? QChar('\n') : next == QLatin1Char('r') ? QChar('\r')
                : next == QLatin1Char('t') ? QChar('\t') : next;
        }
        text += c;
    }
    return text;
}

QStringList ProgramTexts(const QString& sourceDirectory)
{
    // Captures one or more quoted pieces with only white space between them, so a literal split
    // over several source lines counts as one. The \\. branch lets an escaped quote pass without
    // ending the piece.
    static const QRegularExpression call(
        QStringLiteral(R"re(Translate(?:Text|Format)\(\s*QStringLiteral\(\s*((?:"(?:[^"\\]|\\.)*"\s*)+)\))re"));
    static const QRegularExpression piece(QStringLiteral(R"re("((?:[^"\\]|\\.)*)")re"));
    QStringList texts;
    QSet<QString> seen;
    QDirIterator files(sourceDirectory, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    QStringList names;
    while (files.hasNext())
        names << files.next();
    // The iterator promises no order. Sorting makes the same sources give the same row order.
    names.sort();
    for (const QString& name : names) {
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString source = QString::fromUtf8(file.readAll());
        for (auto match = call.globalMatch(source); match.hasNext();) {
            QString text;
            // Joins the pieces as the language does: "Log " followed by "on" becomes the single
            // key "Log on".
            for (auto part = piece.globalMatch(match.next().captured(1)); part.hasNext();)
                text += Unescape(part.next().captured(1));
            // A repeated text keeps the place of its first use, since the set only tests and the
            // list holds the order.
            if (!text.isEmpty() && !seen.contains(text)) {
                seen.insert(text);
                texts << text;
            }
        }
    }
    return texts;
}

// Keys the program asks for by name, with the visible text an operator reads in their place.
const QHash<QString, QString> kVisibleTexts = {
    {QStringLiteral("db_null_data"), QStringLiteral("N/A")},
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // The program's own name counts as an argument, so 3 means two operands. The exit code is 2
    // for wrong usage and 1 for a failed write.
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: %s <file> <source directory>\n", argv[0]);
        return 2;
    }
    ovd::test::TMLDContent content;
    content.EightBit = false;
    content.Languages = {{.PrimaryId = 0, .DefaultSubId = 0}, {.PrimaryId = 9, .EnglishName = "English"}};
    for (const QString& text : ProgramTexts(args[2])) {
        // A text without an entry is its own visible text; "db_null_data" becomes "N/A" while the
        // row's key stays unchanged.
        const QString visible = kVisibleTexts.value(text, text);
        content.Rows.append({text, {}, {}, {visible}});
    }
    try {
        ovd::SaveFile(args[1], ovd::test::WriteMLD(content));
    } catch (const ovd::EFileSaveError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.Text()));
        return 1;
    }
    return 0;
}
