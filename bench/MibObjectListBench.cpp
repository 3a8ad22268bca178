// A device's object list filled with the cells of three table columns, as an element binds the rows
// of a table, for tables of growing length; then one lookup of each cell. Compare the time per cell
// across the lengths of one run: a lookup by instance keeps it flat, a walk over the column's cells
// made it grow with the length.

#include "mib/MibObject.h"
#include "mib/MibObjectList.h"
#include "mib/MibSpecCatalogue.h"
#include "mib/readers/MibSpecFileReader.h"

#include <benchmark/benchmark.h>

namespace {

const ovd::TMibSpec& Spec()
{
    static ovd::TMibSpecCatalogue catalogue(QStringLiteral(OVD_SOURCE_DIR "/tests/fixtures/interfaces/"));
    static const ovd::TMibSpec& spec = [] () -> const ovd::TMibSpec& {
        catalogue.SetFileReader(std::make_unique<ovd::TMibSpecFileReader>());
        return catalogue.LoadInterface(ovd::TMonitorType::Fyrna, 120, false);
    }();
    return spec;
}

void BindRows(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    const ovd::TMibObjectClass& plain = ovd::MibObjectClassOf<ovd::TMibObject>();
    const QString columns[] = {QStringLiteral("canas-Status"), QStringLiteral("canas-Alpha-Label"),
                               QStringLiteral("canas-Nominal-Threshold")};
    for (auto _ : state) {
        ovd::TMibObjectList list;
        for (int row = 1; row <= rows; ++row)
            for (const QString& column : columns)
                list.FindOrCreateCell(plain, column, {row}, Spec());
        for (int row = 1; row <= rows; ++row)
            benchmark::DoNotOptimize(list.FindOrCreateCell(plain, columns[0], {row}, Spec()));
        list.ClearAndFreeObjects();
    }
    state.SetItemsProcessed(state.iterations() * rows * 3);
}
BENCHMARK(BindRows)->Arg(8)->Arg(256)->Arg(4096)->Arg(16384)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
