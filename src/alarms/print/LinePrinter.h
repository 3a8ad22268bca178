#pragma once
// Prints text line by line on a printer: tab expansion, word wrap or cutting, alignment, page feeds
// by the line advance, table lines in columns, a header and a footer in the margins with macros,
// and page borders. Without a printer every measurement falls back to fixed values, so the
// component can be made and asked anything; only printing itself then fails.

#include "core/Exception.h"

#include <QFont>
#include <QPageLayout>
#include <QPainter>
#include <QStringList>
#include <functional>

class QPrinter;

namespace ovd {

// Every failure of the line printer.
class ELinePrinter : public Exception {
public:
    using Exception::Exception;
};

enum class TMeasureUnit { muInches, muMillimeters };
enum class TLineSpacing { lsHalfSpace, lsSingleSpace, lsSingleAndAHalf, lsDoubleSpace };
enum class TLineAlignment { Left, Right, Center };
enum TPageBorderStyle { pbTop = 1, pbBottom = 2, pbLeft = 4, pbRight = 8 };

class TLinePrinter {
public:
    using TEvent = std::function<void(TLinePrinter&)>;

    // printer may be null (no printer installed); it must outlive the component.
    explicit TLinePrinter(QPrinter* printer);
    ~TLinePrinter();
    TLinePrinter(const TLinePrinter&) = delete;
    TLinePrinter& operator=(const TLinePrinter&) = delete;

    // Measurement, in MeasureUnit unless said otherwise.
    int UnitsToPixelsX(double value) const;
    int UnitsToPixelsY(double value) const;
    double PixelsToUnitsX(int pixels) const;
    double PixelsToUnitsY(int pixels) const;
    double PageWidth() const;
    double PageHeight() const;
    double PhysicalWidth() const;
    double PhysicalHeight() const;
    double MinMarginTop() const;
    double MinMarginLeft() const;
    double MinMarginBottom() const;
    double MinMarginRight() const;
    // Pixels of the text area.
    int PrintableWidth() const;
    int PrintableHeight() const;

    double MarginTop() const { return FMarginTop; }
    double MarginBottom() const { return FMarginBottom; }
    double MarginLeft() const { return FMarginLeft; }
    double MarginRight() const { return FMarginRight; }
    void SetMarginTop(double value);
    void SetMarginBottom(double value);
    void SetMarginLeft(double value);
    void SetMarginRight(double value);
    TMeasureUnit MeasureUnit() const { return FMeasureUnit; }
    void SetMeasureUnit(TMeasureUnit unit);
    TLineSpacing LineSpacing() const { return FLineSpacing; }
    void SetLineSpacing(TLineSpacing spacing);
    double DefaultColWidth() const { return FDefaultColWidth; }
    void SetDefaultColWidth(double value);
    double BorderOffset() const { return FBorderOffset; }
    void SetBorderOffset(double value) { FBorderOffset = value; }
    const QFont& Font() const { return FFont; }
    void SetFont(const QFont& font);
    QString Title() const;
    void SetTitle(const QString& title);
    QPageLayout::Orientation Orientation() const;
    void SetOrientation(QPageLayout::Orientation orientation);

    int TabSize = 8;
    bool WordWrap = true;
    TLineAlignment Alignment = TLineAlignment::Left;
    QString Header;
    QString Footer;
    QString HeaderFormat;
    QString FooterFormat;
    QString TableFormat;
    // TPageBorderStyle flags.
    int PageBorders = 0;
    // No progress window is shown by this program's printing.
    bool ShowProgress = false;
    QStringList Lines;
    TEvent OnBeginDoc, OnEndDoc, OnNewPage, OnNewLine, OnAbortDoc;

    void BeginDoc();
    void EndDoc();
    void NewPage();
    void NewLine();
    void WriteLine(const QString& text);
    void WriteTableLine(const QString& text);

    bool Printing() const { return FPrinting; }
    int LineHeight() const { return FLineHeight; }
    int LineCount() const { return FLineCount; }
    int PageNumber() const { return FPageNumber; }
    int X() const { return FX; }
    int Y() const { return FY; }

    // Each tab becomes blanks up to the next multiple of tabSize characters of the output.
    static QString ExpandTabs(const QString& text, int tabSize);
    // The longest prefix no wider than maxWidth pixels, at least one character.
    QString FitText(const QString& text, int maxWidth) const;
    int TextWidth(const QString& text) const;

private:
    int DpiX() const;
    int DpiY() const;
    double InUnits(double inches, double millimetres) const;
    int MarginPixelsLeft() const;
    int MarginPixelsRight() const;
    int MarginPixelsTop() const;
    int MarginPixelsBottom() const;
    void StartPage();
    void WrapLine(const QString& text);
    // Prints one line that is known to be as short as it can get, and advances.
    void PutLine(const QString& text);
    QString ExpandMacros(const QString& text) const;
    void DrawText(int x, int y, const QString& text);
    static void Fire(const TEvent& event, TLinePrinter& sender)
    {
        if (event)
            event(sender);
    }

    QPrinter* FPrinter;
    QPainter FPainter;
    bool FPrinting = false;
    double FMarginTop = 0;
    double FMarginBottom = 0;
    double FMarginLeft = 0;
    double FMarginRight = 0;
    TMeasureUnit FMeasureUnit = TMeasureUnit::muInches;
    TLineSpacing FLineSpacing = TLineSpacing::lsSingleSpace;
    double FDefaultColWidth = 0;
    double FBorderOffset = 0;
    QFont FFont;
    int FX = 0;
    int FY = 0;
    int FLineCount = 0;
    int FLineHeight = 0;
    int FPageNumber = 0;
};

}  // namespace ovd
