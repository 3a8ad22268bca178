// Our XML reader, which builds the whole tree, against Qt's stream tokeniser on the same large
// interface-like document. Run in release mode and compare the two times of one run.

#include "xml/XMLNode.h"

#include <QXmlStreamReader>
#include <benchmark/benchmark.h>

namespace {

// 120 groups of 60 make 7200 data items, and 400 types of 12 make 4800 enumeration values.
constexpr int kGroups = 120;
constexpr int kItemsPerGroup = 60;
constexpr int kEnumTypes = 400;
constexpr int kValuesPerEnum = 12;

// Types with enumerations and hints, then groups of data items with ranges, units and descriptions.
QString MakeInterfaceText()
{
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n"
                                  "<Fyrna-CONFIG-MIB format=\"9\" version=\"6.0\">\r\n  <Types>\r\n");
    for (int t = 0; t < kEnumTypes; ++t) {
        // Both %1 markers take t, so t = 7 opens Type7 with the name State-7. The element's name
        // changes with each type, and the closing tag below must carry the same number.
        text += QStringLiteral("    <Type%1 name=\"State-%1\">\r\n      <Enum16>\r\n").arg(t);
        // The first arg fills %1 with the value and the second %2 with the type: v = 3, t = 7
        // gives state-3-of-7. The character references make a parser decode text, not just copy
        // it.
        for (int v = 0; v < kValuesPerEnum; ++v)
            text += QStringLiteral("        <Value value=\"%1\" id=\"state-%1-of-%2\">\r\n"
                                   "          <Hint>State %1 of type %2 &#60;normal&#62; &amp; steady</Hint>\r\n"
                                   "        </Value>\r\n")
                        .arg(v)
                        .arg(t);
        text += QStringLiteral("      </Enum16>\r\n    </Type%1>\r\n").arg(t);
    }
    text += QStringLiteral("  </Types>\r\n  <DataItems>\r\n");
    for (int g = 0; g < kGroups; ++g) {
        text += QStringLiteral("    <Group id=\"Group-%1\">\r\n").arg(g);
        // Here %1 is the group and %2 the item, so g = 3, i = 5 gives Item-3-5. Each item mixes
        // empty elements, text elements and a comment.
        for (int i = 0; i < kItemsPerGroup; ++i)
            text += QStringLiteral("      <DataItem id=\"Item-%1-%2\" type=\"Unsigned16\" access=\"read-write\" "
                                   "community=\"System-Unique\" caption=\"Item %2 of group %1\">\r\n"
                                   "        <Range min=\"0\" max=\"65535\"/>\r\n"
                                   "        <Units value=\"mV\"/>\r\n"
                                   "        <Precision>2</Precision>\r\n"
                                   "        <!-- measured at the shunt -->\r\n"
                                   "        <Description>Voltage of item %2 in group %1, measured at the "
                                   "shunt and averaged over one second.</Description>\r\n"
                                   "      </DataItem>\r\n")
                        .arg(g)
                        .arg(i);
        text += QStringLiteral("    </Group>\r\n");
    }
    text += QStringLiteral("  </DataItems>\r\n  <Protocols><TarselP/></Protocols>\r\n</Fyrna-CONFIG-MIB>\r\n");
    return text;
}

const QString& InterfaceText()
{
    // Built on the first call and then shared, so both benchmarks parse the same text. They call
    // this before their loops, which keeps the building out of the times.
    static const QString text = MakeInterfaceText();
    return text;
}

void BM_OurParserBuildsTree(benchmark::State& state)
{
    const QString& text = InterfaceText();
    for (auto _ : state) {
        // A new root each time, so the measured time includes freeing the tree as well as building
        // it.
        ovd::TXMLNode root;
        root.LoadFromText(text);
        benchmark::DoNotOptimize(root.Count());
    }
    // QString holds UTF-16, two bytes to a code unit, so this is the size in memory.
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
    state.counters["chars"] = static_cast<double>(text.size());
}

void BM_QXmlStreamReaderTokenises(benchmark::State& state)
{
    const QString& text = InterfaceText();
    for (auto _ : state) {
        // The reader only moves forward, so each pass needs a new one.
        QXmlStreamReader reader(text);
        int tokens = 0;
        // atEnd also turns true on a parse error, so the loop ends on malformed text too; hasError
        // then tells the two apart.
        while (!reader.atEnd()) {
            reader.readNext();
            ++tokens;
        }
        if (reader.hasError())
            state.SkipWithError(reader.errorString().toUtf8().constData());
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}

BENCHMARK(BM_OurParserBuildsTree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QXmlStreamReaderTokenises)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
