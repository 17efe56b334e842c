// Benchmarks run with a QApplication on the offscreen platform, so window costs are measured too.
#include "image/qt_picture_loader.h"

#include <QApplication>
#include <QImageReader>
#include <benchmark/benchmark.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // As the program itself allows, so the largest benchmark pictures load.
    QImageReader::setAllocationLimit(perimo::kPictureMemoryLimitMb);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
