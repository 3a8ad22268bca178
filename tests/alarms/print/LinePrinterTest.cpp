// The line printer: its fallbacks without a printer, its setters, and what it prints on a PDF printer
// as pdftotext reads it back.

#include "alarms/print/LinePrinter.h"
#include "alarms/print/PdfPrinting.h"

#include <QImage>
#include <gtest/gtest.h>

namespace ovd::test {
namespace {

// The message of the ELinePrinter that action raises (the program's exceptions end their message
// with a full stop).
std::string ErrorOf(const std::function<void()>& action)
{
    // An action that raises nothing gives an empty string, which then fails the comparison with
    // the expected message. Exceptions of other types are not caught here and reach the test
    // framework.
    try {
        action();
    } catch (const ELinePrinter& e) {
        QString text = e.Text();
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
        return text.toStdString();
    }
    return {};
}

// Each test has its own directory and a PDF printer that writes into it. The document must be
// ended before the file is read back.
class LinePrinterTest : public ::testing::Test {
protected:
    QString File() const { return Dir.filePath(QStringLiteral("out.pdf")); }
    // The longest run of 'a' that fits on a line.
    static int CharsPerLine(const TLinePrinter& lp)
    {
        // Starts at 1 and tries one character more each time, so the result is at least 1 even if
        // nothing fits. It needs a real printer: without one TextWidth gives 0 and the loop would
        // not end.
        int n = 1;
        while (lp.TextWidth(QString(n + 1, QLatin1Char('a'))) <= lp.PrintableWidth())
            ++n;
        return n;
    }
    // Declared before Printer, which takes its file name from this directory while the members are
    // being initialised.
    QTemporaryDir Dir;
    std::unique_ptr<QPrinter> Printer = PdfPrinter(File());
};

TEST_F(LinePrinterTest, WithoutAPrinterEveryMeasureFallsBackAndOnlyPrintingFails)
{
    TLinePrinter lp(nullptr);
    // Without a printer the resolution is taken as 300 dots per inch in both directions, so half
    // an inch is 150 pixels and 600 pixels are 2 inches.
    EXPECT_EQ(lp.UnitsToPixelsX(1), 300);
    EXPECT_EQ(lp.UnitsToPixelsY(0.5), 150);
    EXPECT_DOUBLE_EQ(lp.PixelsToUnitsX(600), 2);
    const double inches[] = {lp.PageWidth(), lp.PageHeight(), lp.PhysicalWidth(), lp.PhysicalHeight(),
                             lp.MinMarginTop(), lp.MinMarginLeft(), lp.MinMarginBottom(), lp.MinMarginRight()};
    const double expectedInches[] = {8, 10.5, 8.5, 11, 0.25, 0.25, 0.25, 0.25};
    for (int i = 0; i < 8; ++i)
        EXPECT_DOUBLE_EQ(inches[i], expectedInches[i]) << i;
    EXPECT_DOUBLE_EQ(lp.MarginTop(), 0.25);
    // The paper is 8.5 by 11 inches and each margin is a quarter inch, which leaves 8 by 10.5
    // inches: 2400 by 3150 pixels.
    EXPECT_EQ(lp.PrintableWidth(), 2400);
    EXPECT_EQ(lp.PrintableHeight(), 3150);
    EXPECT_EQ(lp.Title(), "<Unknown>");
    EXPECT_EQ(lp.Orientation(), QPageLayout::Portrait);
    EXPECT_EQ(lp.TextWidth(QStringLiteral("anything")), 0);

    // A single line is 10 pixels high here, and the other spacings are a half, one and a half and
    // two times that.
    const std::pair<TLineSpacing, int> spacings[] = {{TLineSpacing::lsHalfSpace, 5},
                                                     {TLineSpacing::lsSingleSpace, 10},
                                                     {TLineSpacing::lsSingleAndAHalf, 15},
                                                     {TLineSpacing::lsDoubleSpace, 20}};
    for (const auto& [spacing, height] : spacings) {
        lp.SetLineSpacing(spacing);
        EXPECT_EQ(lp.LineHeight(), height);
    }

    // The millimetre values are a set of fallbacks of their own and not the inch values converted:
    // 8.5 inches would be 215.9 mm, but 210 by 297, the size of A4, is expected.
    lp.SetMeasureUnit(TMeasureUnit::muMillimeters);
    const double mm[] = {lp.PageWidth(), lp.PageHeight(), lp.PhysicalWidth(), lp.PhysicalHeight(), lp.MinMarginTop()};
    const double expectedMm[] = {198, 284, 210, 297, 6};
    for (int i = 0; i < 5; ++i)
        EXPECT_DOUBLE_EQ(mm[i], expectedMm[i]) << i;
    // Measuring works without a printer, but starting a document raises the error and must not
    // leave the object in its printing state.
    EXPECT_EQ(ErrorOf([&] { lp.BeginDoc(); }), "Unable to begin printing");
    EXPECT_FALSE(lp.Printing());
}

TEST_F(LinePrinterTest, SettersClampConvertAndRefuseWhilePrinting)
{
    TLinePrinter lp(nullptr);
    // Pairs each setter with its getter, so that one loop can check all four margins.
    struct TCase {
        void (TLinePrinter::*Set)(double);
        double (TLinePrinter::*Get)() const;
        double Value, Stored;
    };
    // A margin is held between the smallest one allowed and the paper's size less that minimum. So
    // 0.1 becomes 0.25, a top margin of 20 becomes 11 - 0.25 = 10.75, and a right margin of 9
    // becomes 8.5 - 0.25 = 8.25.
    const TCase cases[] = {
        {&TLinePrinter::SetMarginTop, &TLinePrinter::MarginTop, 0.1, 0.25},
        {&TLinePrinter::SetMarginTop, &TLinePrinter::MarginTop, 20, 10.75},
        {&TLinePrinter::SetMarginBottom, &TLinePrinter::MarginBottom, 2, 2},
        {&TLinePrinter::SetMarginLeft, &TLinePrinter::MarginLeft, 1, 1},
        {&TLinePrinter::SetMarginRight, &TLinePrinter::MarginRight, 9, 8.25},
    };
    for (const TCase& c : cases) {
        (lp.*c.Set)(c.Value);
        EXPECT_DOUBLE_EQ((lp.*c.Get)(), c.Stored) << c.Value;
    }
    // Zero is raised to the minimum of a quarter inch, which the change of unit below turns into
    // 6.35 mm.
    lp.SetMarginRight(0);
    lp.SetBorderOffset(0.5);
    lp.SetDefaultColWidth(1);
    // Changing the unit converts what is already stored, so the lengths stay the same: the top
    // margin of 10.75 inches left by the loop reads 273.05 mm. Pixels do not change either, as
    // 25.4 mm still give 300.
    lp.SetMeasureUnit(TMeasureUnit::muMillimeters);
    EXPECT_NEAR(lp.MarginLeft(), 25.4, 1e-9);
    EXPECT_NEAR(lp.MarginTop(), 273.05, 1e-9);
    EXPECT_NEAR(lp.MarginRight(), 6.35, 1e-9);
    EXPECT_NEAR(lp.BorderOffset(), 12.7, 1e-9);
    EXPECT_NEAR(lp.DefaultColWidth(), 25.4, 1e-9);
    EXPECT_EQ(lp.UnitsToPixelsX(25.4), 300);

    EXPECT_EQ(ErrorOf([&] { lp.SetDefaultColWidth(-1); }), "DefaultColWidth must be greater than or equal to 0");
    // The refused value leaves the width at 0 and not at the 25.4 it had before the call.
    EXPECT_EQ(lp.DefaultColWidth(), 0);

    // The refusals need a document that has really begun, so this object has the PDF printer,
    // which the one above lacks.
    TLinePrinter printing(Printer.get());
    printing.BeginDoc();
    const std::pair<std::function<void()>, QString> refused[] = {
        {[&] { printing.SetMarginTop(1); }, "Unable to change top margin while printing"},
        {[&] { printing.SetMarginBottom(1); }, "Unable to change bottom margin while printing"},
        {[&] { printing.SetMarginLeft(1); }, "Unable to change left margin while printing"},
        {[&] { printing.SetMarginRight(1); }, "Unable to change right margin while printing"},
        {[&] { printing.SetTitle(QStringLiteral("t")); }, "Unable to change title while printing"},
        {[&] { printing.SetOrientation(QPageLayout::Landscape); }, "Unable to change orientation while printing"},
    };
    for (const auto& [action, message] : refused)
        EXPECT_EQ(ErrorOf(action), message.toStdString());
    printing.EndDoc();
}

TEST_F(LinePrinterTest, WriteLineWrapsAtTheLastBlankSplitsLongWordsAndCutsWithoutWrap)
{
    TLinePrinter lp(Printer.get());
    // A wide right margin makes the lines short, so wrapping can be tested with short text.
    lp.SetMarginRight(5);
    const int n = CharsPerLine(lp);
    // More than 12 characters make sure that the text below has several words of four letters, so
    // there is a blank to wrap at.
    ASSERT_GT(n, 12);
    QString exact;
    // Builds words of four letters with a blank at each fifth place, up to exactly n characters.
    // The last one is then set to z, so the line cannot end in a blank. With n = 14 the result is
    // "abcd abcd abcz".
    for (int i = 0; exact.size() < n; ++i)
        exact += (i % 5 == 4) ? QLatin1Char(' ') : QLatin1Char('a' + i % 5);
    exact.truncate(n);
    exact[n - 1] = QLatin1Char('z');
    const QString lastWord = exact.section(QLatin1Char(' '), -1);

    lp.BeginDoc();
    lp.WriteLine(exact);
    // One character too many moves the whole last word to the next line. With n = 14 the lines are
    // "abcd abcd" and "abczy", and the blank at the break is not printed.
    lp.WriteLine(exact + QStringLiteral("y"));
    // Has no blank to wrap at, so it is split after n characters and the remaining three go on a
    // line of their own.
    lp.WriteLine(QString(n + 3, QLatin1Char('w')));
    lp.WordWrap = false;
    // With wrapping off, what does not fit is dropped and no second line follows.
    lp.WriteLine(exact + QStringLiteral(" dropped"));
    lp.EndDoc();

    const QString head = exact.left(exact.size() - lastWord.size()).trimmed();
    EXPECT_EQ(TextLines(PdfPages(File()).value(0)),
              QStringList({exact, head, lastWord + "y", QString(n, 'w'), "www", exact}));
    // A tab fills up to the next multiple of the tab size. After "abc" five blanks reach column 8,
    // and after "d" seven more reach column 16.
    EXPECT_EQ(TLinePrinter::ExpandTabs(QStringLiteral("abc\td\te"), 8), "abc     d       e");
    EXPECT_EQ(TLinePrinter::ExpandTabs(QStringLiteral("\tx"), 4), "    x");
}

TEST_F(LinePrinterTest, TheLineAdvanceFeedsThePageWhenTheNextLineWouldNotFit)
{
    TLinePrinter lp(Printer.get());
    lp.SetMarginTop(1);
    // The two margins leave a strip of about an inch and a half on letter paper, so the page fills
    // after a few lines.
    lp.SetMarginBottom(8.5);
    int pagesSeen = 0;
    lp.OnNewPage = [&](TLinePrinter&) { ++pagesSeen; };
    lp.BeginDoc();
    QStringList first;
    // Ends when WriteLine itself has moved on to page 2. The last text in the list was therefore
    // still printed on page 1.
    while (lp.PageNumber() == 1) {
        first << QStringLiteral("line%1").arg(first.size() + 1);
        lp.WriteLine(first.last());
    }
    // Fed by the advance after the last line that fitted, before anything more is written.
    EXPECT_EQ(lp.LineCount(), 0);
    EXPECT_EQ(lp.Y(), 0);
    // The handler is called for the first page as well as for the one fed by the line advance.
    EXPECT_EQ(pagesSeen, 2);
    // The 1 is taken off because a next line that would end exactly at the bottom counts as not
    // fitting. With a height of 450 and lines of 50, 449 / 50 gives 8 lines and not 9.
    EXPECT_EQ(first.size(), (lp.PrintableHeight() - 1) / lp.LineHeight());
    lp.WriteLine(QStringLiteral("next"));
    lp.EndDoc();
    const QStringList pages = PdfPages(File());
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(TextLines(pages[0]), first);
    EXPECT_EQ(TextLines(pages[1]), QStringList({"next"}));
}

TEST_F(LinePrinterTest, TableColumnsHeaderFooterMacrosAndAlignmentLandWhereTheirFormatsSay)
{
    TLinePrinter lp(Printer.get());
    lp.SetMarginTop(1);
    lp.SetMarginBottom(1);
    lp.SetMarginLeft(1);
    lp.SetTitle(QStringLiteral("T{$TITLE}"));
    // Used for table columns whose format gives no width, which are the fourth and fifth here.
    lp.SetDefaultColWidth(1);
    lp.Header = QStringLiteral("Page{$PAGE}|{$TITLE}");
    lp.HeaderFormat = QStringLiteral("<2|>2");
    lp.Footer = QStringLiteral("end");
    // The marks <, > and ^ align left, right and centred, with the width in inches after them. The
    // columns start at 0, 1, 2.5, 3.5 and 4.5 inches. The format has five parts, so the sixth cell
    // of the line is not printed.
    lp.TableFormat = QStringLiteral("<1|>1.5|^1|x|");
    lp.BeginDoc();
    lp.WriteTableLine(QStringLiteral("L|R|C|D|E|extra"));
    lp.Alignment = TLineAlignment::Right;
    lp.WriteLine(QStringLiteral("right"));
    lp.Alignment = TLineAlignment::Center;
    lp.WriteLine(QStringLiteral("centre"));
    // The printer has 1200 pixels to the inch and the words are measured in points, 72 to the
    // inch.
    const double width = lp.PrintableWidth() / 1200.0 * 72;
    lp.NewPage();
    lp.EndDoc();

    std::map<QString, TPdfWord> at;
    QStringList pageTwo;
    // The words of page 1 are kept by their text, so each text looked up there has to be printed
    // once. Page 2 has nothing but its header and footer, and a list is enough.
    for (const TPdfWord& w : PdfWords(File())) {
        if (w.Page == 1)
            at[w.Text] = w;
        else
            pageTwo << w.Text;
    }
    EXPECT_FALSE(at.count("extra"));
    const double left = at["L"].Left;
    const std::tuple<QString, double, double> places[] = {
        // word, its left or right edge, where (points from the text area's left)
        {"L", at["L"].Left, 0},
        {"R", at["R"].Right, 2.5 * 72},
        {"C", (at["C"].Left + at["C"].Right) / 2, 3 * 72},
        {"D", at["D"].Left, 3.5 * 72},
        {"E", at["E"].Left, 4.5 * 72},
        {"Page1", at["Page1"].Left, 0},
        {"{$TITLE}", at["{$TITLE}"].Right, 4 * 72},
        {"end", at["end"].Left, 0},
        {"right", at["right"].Right, width},
        {"centre", (at["centre"].Left + at["centre"].Right) / 2, width / 2},
    };
    // Positions are compared with the left edge of L, the start of the text area, and may be off
    // by 3 points because a glyph does not fill its whole cell.
    for (const auto& [word, edge, where] : places)
        EXPECT_NEAR(edge - left, where, 3) << word.toStdString();
    // The header and the footer sit in the top and bottom bands.
    EXPECT_LT(at["Page1"].Top, 72);
    // The paper is 11 inches high with a bottom margin of 1 inch, so the footer has to start more
    // than 10 inches down.
    EXPECT_GT(at["end"].Top, 10 * 72);
    pageTwo.sort();
    EXPECT_EQ(pageTwo, QStringList({"Page2", "end", "{$TITLE}"}));
}

// The darkest grey level in a small square of the first page rendered at 300 dots per inch.
int DarkestNear(const QImage& page, double xInches, double yInches)
{
    // Starts at white and takes the darkest of 7 by 7 pixels, so a thin line is found even when
    // rounding has moved it a pixel or two. The point must lie at least 3 pixels inside the page.
    int darkest = 255;
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx)
            darkest = std::min(darkest, qGray(page.pixel(std::lround(xInches * 300) + dx, std::lround(yInches * 300) + dy)));
    return darkest;
}

TEST_F(LinePrinterTest, PageBordersAreDrawnTheirOffsetOutsideTheTextArea)
{
    TLinePrinter lp(Printer.get());
    lp.SetMarginTop(1);
    lp.SetMarginBottom(1);
    lp.SetMarginLeft(1);
    lp.SetMarginRight(1.5);
    lp.SetBorderOffset(0.25);
    lp.PageBorders = pbTop | pbBottom | pbLeft | pbRight;
    lp.BeginDoc();
    lp.WriteLine(QStringLiteral("inside"));
    lp.EndDoc();
    QProcess pdftoppm;
    // Given without an extension, because pdftoppm adds .pgm to the name itself for a grey image.
    const QString image = Dir.filePath(QStringLiteral("page"));
    pdftoppm.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-gray"),
                                                QStringLiteral("-singlefile"), File(), image});
    // Also fails if the program could not be started, so a machine without pdftoppm stops here and
    // not at a puzzling image error.
    ASSERT_TRUE(pdftoppm.waitForFinished());
    const QImage page(image + QStringLiteral(".pgm"));
    ASSERT_FALSE(page.isNull());
    // Letter paper, 8.5 by 11 inches: the lines stand a quarter inch outside the margins.
    const std::tuple<const char*, double, double, bool> points[] = {
        {"top", 4, 0.75, true},   {"bottom", 4, 10.25, true}, {"left", 0.75, 5, true},
        {"right", 7.25, 5, true}, {"inside", 4, 5, false},    {"outside the corner", 0.5, 0.5, false},
    };
    for (const auto& [where, x, y, dark] : points)
        EXPECT_EQ(DarkestNear(page, x, y) < 128, dark) << where;
}

TEST_F(LinePrinterTest, APrintableWidthNarrowerThanOneCharacterStillEnds)
{
    TLinePrinter lp(Printer.get());
    // Far more than the paper is wide, so it is cut back to the largest right margin allowed. The
    // assertion below makes sure that what is left is really narrower than one letter.
    lp.SetMarginRight(100);
    ASSERT_LT(lp.PrintableWidth(), lp.TextWidth(QStringLiteral("a")));
    lp.BeginDoc();
    // At least one character has to be taken for each line, or the wrapping would go round without
    // end. The four letters land on four lines and the blank is dropped.
    lp.WriteLine(QStringLiteral("ab cd"));
    lp.WordWrap = false;
    // Without wrapping the one character that is forced onto the line is printed and the f is cut
    // off.
    lp.WriteLine(QStringLiteral("ef"));
    lp.EndDoc();
    // All pages are gathered, so the result does not depend on how many lines fit on one.
    QStringList text;
    for (const QString& page : PdfPages(File()))
        text << TextLines(page);
    EXPECT_EQ(text, QStringList({"a", "b", "c", "d", "e"}));
}

}  // namespace
}  // namespace ovd::test
