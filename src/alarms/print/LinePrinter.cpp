/*
 * Lays out text lines and table rows in pixels and paints them on a QPrinter. BeginDoc opens the
 * painter and starts the first page; WriteLine then goes through PutLine, which draws at FX, FY
 * and calls NewLine, and that moves down or feeds the page through NewPage and StartPage. FX and
 * FY count from the top left corner of the text area, while the margins are kept in the current
 * measure unit from the paper's edge. StartPage prints the header and footer with the same
 * WriteTableLine that serves the body's tables. EndDoc must close the document for the printing
 * state to end.
 */
#include "alarms/print/LinePrinter.h"

#include "core/Format.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QPrinter>
#include <cmath>

namespace ovd {

namespace {

constexpr double kMmPerInch = 25.4;
// The resolution assumed when the printer cannot be asked.
constexpr int kFallbackDpi = 300;
constexpr int kFallbackLineBase = 10;

// Every occurrence, unless the value itself holds the macro (it would grow without end).
void ReplaceMacro(QString& text, const QString& macro, const QString& value)
{
    // A title that contains "{$TITLE}" therefore leaves the macro standing in the text.
    if (!value.contains(macro))
        text.replace(macro, value);
}

QStringList SplitColumns(const QString& text)
{
    // Empty parts are kept: "a||b" gives three columns, and an empty text gives one empty column,
    // so an empty format still describes a single column of the default width.
    return text.split(QLatin1Char('|'));
}

}  // namespace

TLinePrinter::TLinePrinter(QPrinter* printer) : FPrinter(printer), FFont(QStringLiteral("Courier New"), 10)
{
    FFont.setStyleHint(QFont::Monospace);
    if (FPrinter)
        FPrinter->setPageOrientation(QPageLayout::Portrait);
    // The margins start at the smallest the printer allows. They are read after the orientation is
    // set, since turning the page changes the rectangles they come from.
    FMarginTop = MinMarginTop();
    FMarginBottom = MinMarginBottom();
    FMarginLeft = MinMarginLeft();
    FMarginRight = MinMarginRight();
    SetLineSpacing(FLineSpacing);
}

TLinePrinter::~TLinePrinter()
{
    // Closes a document that was left open, for instance when an exception kept EndDoc from being
    // reached. The printer must still exist here.
    if (FPainter.isActive())
        FPainter.end();
}

// Measurement

int TLinePrinter::DpiX() const
{
    const int dpi = FPrinter ? FPrinter->logicalDpiX() : 0;
    return dpi > 0 ? dpi : kFallbackDpi;
}

int TLinePrinter::DpiY() const
{
    const int dpi = FPrinter ? FPrinter->logicalDpiY() : 0;
    return dpi > 0 ? dpi : kFallbackDpi;
}

double TLinePrinter::InUnits(double inches, double millimetres) const
{
    // The two values are separate defaults, not conversions of each other: the callers pass 8.5 by
    // 11 inches, which is Letter paper, or 210 by 297 mm, which is A4. Without a printer, the unit
    // thus also decides the assumed paper.
    return FMeasureUnit == TMeasureUnit::muInches ? inches : millimetres;
}

int TLinePrinter::UnitsToPixelsX(double value) const
{
    // Inches are the common base, as the resolution is in dots per inch. At 300 dpi, 10 mm is
    // 0.3937 inches or 118.11 pixels, rounded to 118.
    const double inches = FMeasureUnit == TMeasureUnit::muMillimeters ? value / kMmPerInch : value;
    return static_cast<int>(std::lround(inches * DpiX()));
}

int TLinePrinter::UnitsToPixelsY(double value) const
{
    const double inches = FMeasureUnit == TMeasureUnit::muMillimeters ? value / kMmPerInch : value;
    return static_cast<int>(std::lround(inches * DpiY()));
}

double TLinePrinter::PixelsToUnitsX(int pixels) const
{
    const double inches = static_cast<double>(pixels) / DpiX();
    return FMeasureUnit == TMeasureUnit::muMillimeters ? inches * kMmPerInch : inches;
}

double TLinePrinter::PixelsToUnitsY(int pixels) const
{
    const double inches = static_cast<double>(pixels) / DpiY();
    return FMeasureUnit == TMeasureUnit::muMillimeters ? inches * kMmPerInch : inches;
}

double TLinePrinter::PageWidth() const
{
    return FPrinter ? PixelsToUnitsX(FPrinter->pageRect(QPrinter::DevicePixel).toRect().width()) : InUnits(8, 198);
}

double TLinePrinter::PageHeight() const
{
    return FPrinter ? PixelsToUnitsY(FPrinter->pageRect(QPrinter::DevicePixel).toRect().height())
                    : InUnits(10.5, 284);
}

double TLinePrinter::PhysicalWidth() const
{
    return FPrinter ? PixelsToUnitsX(FPrinter->paperRect(QPrinter::DevicePixel).toRect().width())
                    : InUnits(8.5, 210);
}

double TLinePrinter::PhysicalHeight() const
{
    return FPrinter ? PixelsToUnitsY(FPrinter->paperRect(QPrinter::DevicePixel).toRect().height())
                    : InUnits(11, 297);
}

double TLinePrinter::MinMarginTop() const
{
    if (!FPrinter)
        return InUnits(0.25, 6);
    // The strip at the paper's edge that the printer cannot reach: the distance from the paper's
    // rectangle to the page's rectangle.
    return PixelsToUnitsY(FPrinter->pageRect(QPrinter::DevicePixel).toRect().top() -
                          FPrinter->paperRect(QPrinter::DevicePixel).toRect().top());
}

double TLinePrinter::MinMarginLeft() const
{
    if (!FPrinter)
        return InUnits(0.25, 6);
    return PixelsToUnitsX(FPrinter->pageRect(QPrinter::DevicePixel).toRect().left() -
                          FPrinter->paperRect(QPrinter::DevicePixel).toRect().left());
}

double TLinePrinter::MinMarginBottom() const
{
    // What the page and the top strip leave of the paper. Without a printer this is 11 - 10.5 -
    // 0.25 = 0.25 inches, or 297 - 284 - 6 = 7 mm.
    return PhysicalHeight() - PageHeight() - MinMarginTop();
}

double TLinePrinter::MinMarginRight() const
{
    return PhysicalWidth() - PageWidth() - MinMarginLeft();
}

int TLinePrinter::MarginPixelsLeft() const
{
    // The painter's origin is the corner of the printable page, not of the paper, so the
    // unreachable strip is taken off. A margin of 1 inch with a minimum of 0.25 is 225 pixels at
    // 300 dpi.
    return UnitsToPixelsX(FMarginLeft - MinMarginLeft());
}

int TLinePrinter::MarginPixelsRight() const
{
    return UnitsToPixelsX(FMarginRight - MinMarginRight());
}

int TLinePrinter::MarginPixelsTop() const
{
    return UnitsToPixelsY(FMarginTop - MinMarginTop());
}

int TLinePrinter::MarginPixelsBottom() const
{
    return UnitsToPixelsY(FMarginBottom - MinMarginBottom());
}

int TLinePrinter::PrintableWidth() const
{
    // With a page 8 inches wide at 300 dpi and 225 pixels of margin on both sides, 2400 - 450
    // leaves 1950 pixels.
    return UnitsToPixelsX(PageWidth()) - MarginPixelsLeft() - MarginPixelsRight();
}

int TLinePrinter::PrintableHeight() const
{
    return UnitsToPixelsY(PageHeight()) - MarginPixelsTop() - MarginPixelsBottom();
}

// Setters

void TLinePrinter::SetMarginTop(double value)
{
    // Positions are worked out from the margins at each use, so a change in mid-document would
    // move the text area under lines already printed.
    if (FPrinting)
        throw ELinePrinter(QStringLiteral("Unable to change top margin while printing"));
    // std::clamp needs a lower bound no greater than the upper one, which the inner std::max
    // ensures. Without a printer, in inches, the range is 0.25 to 10.75: 0 becomes 0.25 and 20
    // becomes 10.75.
    FMarginTop = std::clamp(value, MinMarginTop(), std::max(MinMarginTop(), PhysicalHeight() - MinMarginBottom()));
}

void TLinePrinter::SetMarginBottom(double value)
{
    if (FPrinting)
        throw ELinePrinter(QStringLiteral("Unable to change bottom margin while printing"));
    FMarginBottom =
        std::clamp(value, MinMarginBottom(), std::max(MinMarginBottom(), PhysicalHeight() - MinMarginTop()));
}

void TLinePrinter::SetMarginLeft(double value)
{
    if (FPrinting)
        throw ELinePrinter(QStringLiteral("Unable to change left margin while printing"));
    FMarginLeft = std::clamp(value, MinMarginLeft(), std::max(MinMarginLeft(), PhysicalWidth() - MinMarginRight()));
}

void TLinePrinter::SetMarginRight(double value)
{
    if (FPrinting)
        throw ELinePrinter(QStringLiteral("Unable to change right margin while printing"));
    FMarginRight = std::clamp(value, MinMarginRight(), std::max(MinMarginRight(), PhysicalWidth() - MinMarginLeft()));
}

void TLinePrinter::SetMeasureUnit(TMeasureUnit unit)
{
    if (unit == FMeasureUnit)
        return;
    // The unit changes before the setters run below, because the minimum margins they compare with
    // are given in the current unit. The stored lengths are scaled once, 1 inch becoming 25.4 mm;
    // the early return keeps them from being scaled again for the same unit.
    FMeasureUnit = unit;
    const double factor = unit == TMeasureUnit::muMillimeters ? kMmPerInch : 1 / kMmPerInch;
    for (double* value : {&FMarginTop, &FMarginBottom, &FMarginLeft, &FMarginRight, &FBorderOffset, &FDefaultColWidth})
        *value *= factor;
    // The margin setters throw while printing, so the margins are then converted without being
    // limited again.
    if (!FPrinting) {
        SetMarginTop(FMarginTop);
        SetMarginBottom(FMarginBottom);
        SetMarginLeft(FMarginLeft);
        SetMarginRight(FMarginRight);
    }
}

void TLinePrinter::SetLineSpacing(TLineSpacing spacing)
{
    FLineSpacing = spacing;
    // The result depends on the font, the printer and whether a document is open, as the font's
    // leading counts only while printing. BeginDoc and SetFont therefore call this again with the
    // spacing unchanged. Halves are whole pixels: a base of 11 gives 5, 11, 16 and 22 for the four
    // spacings.
    int base = kFallbackLineBase;
    if (FPrinter) {
        const QFontMetrics metrics(FFont, FPrinter);
        base = FPrinting ? metrics.height() + metrics.leading() : metrics.height();
    }
    switch (spacing) {
    case TLineSpacing::lsHalfSpace:
        FLineHeight = base / 2;
        break;
    case TLineSpacing::lsSingleSpace:
        FLineHeight = base;
        break;
    case TLineSpacing::lsSingleAndAHalf:
        FLineHeight = base + base / 2;
        break;
    case TLineSpacing::lsDoubleSpace:
        FLineHeight = 2 * base;
        break;
    }
}

void TLinePrinter::SetDefaultColWidth(double value)
{
    if (value < 0) {
        // The width is reset before the throw, so a caller that catches the exception finds 0 and
        // not the former value.
        FDefaultColWidth = 0;
        throw ELinePrinter(QStringLiteral("DefaultColWidth must be greater than or equal to 0"));
    }
    FDefaultColWidth = value;
}

void TLinePrinter::SetFont(const QFont& font)
{
    FFont = font;
    // Text is measured with FFont but drawn with the painter's own font, so both must change
    // together or wrapping and alignment would no longer match the print.
    if (FPrinting)
        FPainter.setFont(FFont);
    SetLineSpacing(FLineSpacing);
}

QString TLinePrinter::Title() const
{
    return FPrinter ? FPrinter->docName() : QStringLiteral("<Unknown>");
}

void TLinePrinter::SetTitle(const QString& title)
{
    if (FPrinting)
        throw ELinePrinter(QStringLiteral("Unable to change title while printing"));
    if (FPrinter)
        FPrinter->setDocName(title);
}

QPageLayout::Orientation TLinePrinter::Orientation() const
{
    return FPrinter ? FPrinter->pageLayout().orientation() : QPageLayout::Portrait;
}

void TLinePrinter::SetOrientation(QPageLayout::Orientation orientation)
{
    if (FPrinting)
        throw ELinePrinter(QStringLiteral("Unable to change orientation while printing"));
    if (FPrinter)
        FPrinter->setPageOrientation(orientation);
}

// Printing

void TLinePrinter::BeginDoc()
{
    // Fired before printing starts, so the handler can still set the title, margins and
    // orientation, which are refused once FPrinting is true.
    Fire(OnBeginDoc, *this);
    if (!FPrinter || !FPainter.begin(FPrinter))
        throw ELinePrinter(QStringLiteral("Unable to begin printing."));
    FPainter.setFont(FFont);
    // Set before SetLineSpacing, which adds the leading only while printing. The page number too
    // must be ready before StartPage, whose header may show it.
    FPrinting = true;
    FPageNumber = 1;
    SetLineSpacing(FLineSpacing);
    StartPage();
}

void TLinePrinter::EndDoc()
{
    // The printing state is cleared even when the painter fails to finish, so the setters work
    // again; OnEndDoc is fired only after success.
    const bool ended = FPainter.isActive() && FPainter.end();
    FPrinting = false;
    if (!ended)
        throw ELinePrinter(QStringLiteral("Unable to finish printing."));
    Fire(OnEndDoc, *this);
}

void TLinePrinter::NewPage()
{
    // FPrinting is tested first because it implies a printer: BeginDoc does not set it without
    // one, and the pointer is used right after.
    if (!FPrinting || !FPrinter->newPage())
        throw ELinePrinter(QStringLiteral("Unable to print a new page."));
    ++FPageNumber;
    StartPage();
}

void TLinePrinter::NewLine()
{
    // FLineCount counts within the page, from 0. With a text area of 100 pixels and lines of 30,
    // the advances to 30 and 60 stay on the page; at 90 the next line would end at 120, so the
    // page is fed. StartPage then resets position and count and fires OnNewLine itself, before the
    // call below.
    FX = 0;
    FY += FLineHeight;
    // The advance itself feeds the page when the next line would not fit.
    if (FY + FLineHeight < PrintableHeight())
        ++FLineCount;
    else
        NewPage();
    Fire(OnNewLine, *this);
}

int TLinePrinter::TextWidth(const QString& text) const
{
    // With a width of 0 a text counts as fitting, so nothing is wrapped or cut without a printer.
    if (!FPrinter)
        return 0;
    return QFontMetrics(FFont, FPrinter).horizontalAdvance(text);
}

QString TLinePrinter::ExpandTabs(const QString& text, int tabSize)
{
    // A size of at least 1 keeps the remainder below from dividing by zero. With a size of 4, "ab"
    // and a tab gets two blanks, while a tab already standing at a multiple of 4 gets four.
    const int size = std::max(1, tabSize);
    QString result;
    for (QChar c : text) {
        if (c == QLatin1Char('\t'))
            result += QString(size - result.size() % size, QLatin1Char(' '));
        else
            result += c;
    }
    return result;
}

QString TLinePrinter::FitText(const QString& text, int maxWidth) const
{
    if (TextWidth(text) <= maxWidth)
        return text;
    // The longest prefix that fits, never shorter than one character, so wrapping always advances.
    qsizetype low = 1;
    qsizetype high = text.size();
    // Binary search over the prefix length, relying on longer prefixes not being narrower. The
    // middle is rounded up because low may be set to it: with low 1 and high 2, rounding down
    // would give 1 again and the loop would not end.
    while (low < high) {
        const qsizetype middle = (low + high + 1) / 2;
        if (TextWidth(text.left(middle)) <= maxWidth)
            low = middle;
        else
            high = middle - 1;
    }
    return text.left(low);
}

void TLinePrinter::WriteLine(const QString& text)
{
    // Tabs become blanks before measuring, so the width compared is that of the text that is
    // drawn.
    const QString line = text.contains(QLatin1Char('\t')) ? ExpandTabs(text, TabSize) : text;
    if (TextWidth(line) > PrintableWidth()) {
        if (WordWrap)
            WrapLine(line);
        else
            PutLine(FitText(line, PrintableWidth()));
        return;
    }
    PutLine(line);
}

void TLinePrinter::WrapLine(const QString& text)
{
    QString rest = text;
    // Each turn prints one part and removes at least one character, so the loop ends. Characters
    // below code 33, the space and the control characters, count as blanks.
    while (!rest.isEmpty()) {
        QString part = FitText(rest, PrintableWidth());
        qsizetype taken = part.size();
        if (taken < rest.size()) {
            if (rest[taken].unicode() < 33) {
                // The blank at the break is dropped.
                ++taken;
            } else {
                // The cut fell inside a word, so the part goes back to its last blank, which stays
                // at its end. If five characters of "aaa bbb" fit, "aaa " is printed and then
                // "bbb". A word without a blank before it is cut where the line is full.
                qsizetype blank = part.size() - 1;
                while (blank >= 0 && part[blank].unicode() >= 33)
                    --blank;
                if (blank >= 0)
                    part.truncate(blank + 1);
                taken = part.size();
            }
        }
        PutLine(part);
        rest.remove(0, taken);
    }
}

void TLinePrinter::PutLine(const QString& text)
{
    const int width = TextWidth(text);
    // In a text area of 1950 pixels, a text of 450 starts at 1500 when right-aligned and at 750
    // when centred.
    switch (Alignment) {
    case TLineAlignment::Left:
        FX = 0;
        break;
    case TLineAlignment::Right:
        FX = PrintableWidth() - width;
        break;
    case TLineAlignment::Center:
        FX = (PrintableWidth() - width) / 2;
        break;
    }
    if (FY + FLineHeight >= PrintableHeight())
        NewPage();
    DrawText(MarginPixelsLeft() + FX, MarginPixelsTop() + FY, text);
    NewLine();
}

// y is the top of the line, whereas QPainter draws from the baseline; the font's ascent makes up
// the difference.
void TLinePrinter::DrawText(int x, int y, const QString& text)
{
    // Drawing errors are ignored: an inactive painter draws nothing.
    if (FPainter.isActive())
        FPainter.drawText(x, y + FPainter.fontMetrics().ascent(), text);
}

void TLinePrinter::WriteTableLine(const QString& text)
{
    const QStringList formats = SplitColumns(TableFormat);
    const QStringList cells = SplitColumns(text);
    int x = MarginPixelsLeft();
    // The format decides the columns: cells beyond it are not printed, and missing ones stay blank
    // but keep their width.
    for (qsizetype i = 0; i < formats.size(); ++i) {
        // A column is an optional sign, "<" left, ">" right or "^" centred, and a width in the
        // measure unit. With a default width of 1, "2|>1.5|^" gives a left column of 2, a right
        // one of 1.5 and a centred one of 1.
        QString spec = formats[i];
        const QString defaultWidth = QString::number(FDefaultColWidth);
        if (spec.isEmpty())
            spec = QLatin1Char('<') + defaultWidth;
        else if (spec == QLatin1String("<") || spec == QLatin1String(">") || spec == QLatin1String("^"))
            spec += defaultWidth;
        TLineAlignment alignment = TLineAlignment::Left;
        if (spec.startsWith(QLatin1Char('>')))
            alignment = TLineAlignment::Right;
        else if (spec.startsWith(QLatin1Char('^')))
            alignment = TLineAlignment::Center;
        if (spec.startsWith(QLatin1Char('<')) || alignment != TLineAlignment::Left)
            spec.remove(0, 1);
        bool ok = false;
        double width = spec.toDouble(&ok);
        // A width that is not a number falls back to the default.
        if (!ok)
            width = FDefaultColWidth;
        const int columnPixels = UnitsToPixelsX(width);

        QString cell = i < cells.size() ? cells[i] : QString();
        // Macros are expanded after the row was split, so a "|" in the title adds no column, and
        // before the fitting, so the final text is what gets measured and cut.
        if (cell.contains(QLatin1String("{$")))
            cell = ExpandMacros(cell);
        cell = FitText(cell, columnPixels);
        int offset = 0;
        if (alignment == TLineAlignment::Right)
            offset = columnPixels - TextWidth(cell);
        else if (alignment == TLineAlignment::Center)
            offset = (columnPixels - TextWidth(cell)) / 2;
        DrawText(x + offset, MarginPixelsTop() + FY, cell);
        x += columnPixels;
    }
    // Header and footer lines lie outside the text area and do not advance.
    if (FY >= 0 && FY < PrintableHeight())
        NewLine();
}

QString TLinePrinter::ExpandMacros(const QString& text) const
{
    const TFormatSettings& settings = GetFormatSettings();
    // Read once, so that the date and the time in one text belong to the same moment.
    const QDateTime now = QDateTime::currentDateTime();
    QString result = text;
    ReplaceMacro(result, QStringLiteral("{$LINE}"), QString::number(FLineCount));
    ReplaceMacro(result, QStringLiteral("{$PAGE}"), QString::number(FPageNumber));
    ReplaceMacro(result, QStringLiteral("{$DATE}"), now.toString(settings.ShortDateFormat));
    ReplaceMacro(result, QStringLiteral("{$TIME}"), now.toString(settings.LongTimeFormat));
    // Replaced last, so macros of the other kinds inside a title are printed as they stand.
    ReplaceMacro(result, QStringLiteral("{$TITLE}"), Title());
    return result;
}

void TLinePrinter::StartPage()
{
    // WriteTableLine takes its columns from TableFormat, so the header's and footer's formats are
    // put there for the moment. The caller's format is restored on both the normal and the
    // exception path.
    const QString tableFormat = TableFormat;
    try {
        // Each centred in its margin band.
        if (!Header.isEmpty()) {
            // FY counts from the text area, so the header's is negative. With a top margin of 225
            // pixels and lines of 45, it is 90 - 225 = -135, which leaves 90 pixels above and
            // below the line.
            FY = (MarginPixelsTop() - FLineHeight) / 2 - MarginPixelsTop();
            TableFormat = HeaderFormat;
            WriteTableLine(Header);
        }
        if (!Footer.isEmpty()) {
            FY = (MarginPixelsBottom() - FLineHeight) / 2 + PrintableHeight();
            TableFormat = FooterFormat;
            WriteTableLine(Footer);
        }
    } catch (...) {
        TableFormat = tableFormat;
        throw;
    }
    TableFormat = tableFormat;
    // The header and footer moved FY, so the position is reset before the events; a handler can
    // then write from the top of the new page.
    FX = 0;
    FY = 0;
    FLineCount = 0;
    Fire(OnNewPage, *this);
    Fire(OnNewLine, *this);

    if (PageBorders == 0 || !FPainter.isActive())
        return;
    // The thickness of a horizontal line runs down the page, so it follows the vertical
    // resolution. The division is in whole numbers: 600 dpi gives 4 pixels, 300 gives 2, and less
    // than 300 gives 0, which Qt draws one pixel wide.
    const int horizontalPen = DpiY() / 300 * 2;
    const int verticalPen = DpiX() / 300 * 2;
    // A positive offset moves the borders outwards from the text area, a negative one into it.
    const int bx = UnitsToPixelsX(FBorderOffset);
    const int by = UnitsToPixelsY(FBorderOffset);
    const int l = MarginPixelsLeft();
    const int t = MarginPixelsTop();
    const int w = PrintableWidth();
    const int h = PrintableHeight();
    // The pens set for the borders must not stay on for the page's text, which the painter draws
    // next.
    FPainter.save();
    FPainter.setPen(QPen(Qt::black, horizontalPen));
    if (PageBorders & pbTop)
        FPainter.drawLine(l - bx, t - by, l + w + bx, t - by);
    if (PageBorders & pbBottom)
        FPainter.drawLine(l - bx, t + h + by, l + w + bx, t + h + by);
    FPainter.setPen(QPen(Qt::black, verticalPen));
    if (PageBorders & pbLeft)
        FPainter.drawLine(l - bx, t - by, l - bx, t + h + by);
    if (PageBorders & pbRight)
        FPainter.drawLine(l + w + bx, t - by, l + w + bx, t + h + by);
    FPainter.restore();
}

}  // namespace ovd
