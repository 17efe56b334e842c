// Output names of the command line: base names and the {name} and {n} patterns.
#include "cli/output_names.h"

#include <gtest/gtest.h>

namespace perimo {
namespace {

// Checks the string functions that turn a pattern into an output name. withCurve fills {curve}
// first and leaves the other patterns standing, so its result can be handed to outputName, which
// fills {name} and {n}. The namesEach functions tell whether a pattern gives each picture or each
// curve a name of its own.
TEST(OutputNames, BaseNameDropsTheFolderAndTheLastExtension)
{
    const std::pair<const char *, const char *> cases[] = {
        { "fig.png", "fig" },
        { "plots/fig.2.bmp", "fig.2" },
        { "/a.b/fig", "fig" },
        { ".hidden", ".hidden" },
        { "グラフ.jpg", "グラフ" },
    };
    for (const auto &[path, name] : cases)
        EXPECT_EQ(baseName(path), name) << path;
}

TEST(OutputNames, PatternsReplaceEveryNameAndNumber)
{
    EXPECT_EQ(outputName("out/{name}-{n}.csv", "fig", 12), "out/fig-12.csv");
    EXPECT_EQ(outputName("{name}{name}{n}", "a", 1), "aa1");
    // A misspelt or unclosed pattern is plain text and passes through unchanged.
    EXPECT_EQ(outputName("{nam}{n", "a", 1), "{nam}{n");
    EXPECT_EQ(outputName("plain.csv", "a", 3), "plain.csv");
    EXPECT_TRUE(namesEachPicture("x{n}"));
    EXPECT_TRUE(namesEachPicture("{name}.csv"));
    EXPECT_FALSE(namesEachPicture("{N}.csv"));
    EXPECT_FALSE(namesEachPicture("-"));
}

TEST(OutputNames, CurvePatternsReplaceEveryCurveAndLeaveTheRestForThePicture)
{
    EXPECT_EQ(withCurve("{name}-{curve}.csv", 3), "{name}-3.csv");
    // withCurve gives 2{n}2, then 7 replaces {n}: 272.
    EXPECT_EQ(outputName(withCurve("{curve}{n}{curve}", 2), "a", 7), "272");
    EXPECT_EQ(withCurve("{curv}{curve", 1), "{curv}{curve");
    EXPECT_TRUE(namesEachCurve("c{curve}"));
    EXPECT_FALSE(namesEachCurve("{name}{n}"));
    EXPECT_FALSE(namesEachPicture("{curve}"));
}

} // namespace
} // namespace perimo
