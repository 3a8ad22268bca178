#pragma once
// Printing to a PDF file and reading its text back with pdftotext, page by page.

#include "alarms/print/TextPrinter.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <memory>
#include <vector>

namespace ovd::test {

inline std::unique_ptr<QPrinter> PdfPrinter(const QString& file)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(file);
    printer->setPageSize(QPageSize(QPageSize::Letter));
    return printer;
}

// The text of each page as laid out, trailing blanks and empty lines at the end dropped.
inline QStringList PdfPages(const QString& file)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    pdftotext.waitForFinished();
    QStringList pages = QString::fromUtf8(pdftotext.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    for (QString& page : pages) {
        QStringList lines = page.split(QLatin1Char('\n'));
        for (QString& line : lines)
            while (line.endsWith(QLatin1Char(' ')))
                line.chop(1);
        while (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        page = lines.join(QLatin1Char('\n'));
    }
    return pages;
}

// The non-empty lines of a page without their indent.
inline QStringList TextLines(const QString& page)
{
    QStringList lines;
    for (const QString& line : page.split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    return lines;
}

struct TPdfWord {
    int Page;
    QString Text;
    // Points from the paper's top left corner.
    double Left, Top, Right;
};

// Every word with its place, from pdftotext's bounding boxes.
inline std::vector<TPdfWord> PdfWords(const QString& file)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
    pdftotext.waitForFinished();
    const QString html = QString::fromUtf8(pdftotext.readAllStandardOutput());
    static const QRegularExpression item(QStringLiteral(
        "<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"[\\d.]+\">([^<]*)</word>"));
    std::vector<TPdfWord> words;
    int page = 0;
    for (auto it = item.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            ++page;
            continue;
        }
        words.push_back({page, m.captured(4), m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble()});
    }
    return words;
}

// Installed printers for the tests: "PDF Office" prints to a file, "Broken" cannot begin.
class TPdfPrinters : public TPrinterSystem {
public:
    explicit TPdfPrinters(QString file) : File(std::move(file)) {}
    QStringList Names() const override { return {QStringLiteral("PDF Office"), QStringLiteral("Broken")}; }
    std::unique_ptr<QPrinter> Open(const QString& name) const override
    {
        if (name.compare(QStringLiteral("PDF Office"), Qt::CaseInsensitive) == 0)
            return PdfPrinter(File);
        if (name.compare(QStringLiteral("Broken"), Qt::CaseInsensitive) == 0)
            return PdfPrinter(QStringLiteral("/nonexistent/folder/out.pdf"));
        return nullptr;
    }
    QString File;
};

}  // namespace ovd::test
