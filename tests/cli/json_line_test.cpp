// JSON lines of the command line: field order, escapes, and text that is not UTF-8.
#include "cli/json_line.h"

#include <gtest/gtest.h>

namespace perimo {
namespace {

// Fills a PictureSummary by hand, renders it with jsonLine and compares the whole text, so that
// field order, spacing and escapes are pinned to the character. The axes key is expected only once
// axesAsked is set. jsonString is then checked by itself on control characters and broken UTF-8.
TEST(JsonLine, HoldsEveryFieldOnOneLine)
{
    PictureSummary s;
    s.file = "a \"b\"\\c.png";
    s.width = 3;
    s.height = 2;
    s.points = 5;
    s.columns = 2;
    s.multiRunColumns = 1;
    s.outcome = "digitised";
    s.outputs = { { "raw", "a.te_" }, { "averaged", "-" } };
    EXPECT_EQ(jsonLine(s),
        R"({"file":"a \"b\"\\c.png","size":{"width":3,"height":2},"points":5,"columns":2,)"
        R"("multiRunColumns":1,"outcome":"digitised","message":"","outputs":{"raw":"a.te_","averaged":"-"}})");
}

TEST(JsonLine, FoundAxesCloseTheLineAndNoneFoundIsNull)
{
    PictureSummary s;
    s.file = "g.png";
    s.outcome = "digitised";
    s.axesAsked = true;
    // Numbers are expected in their short form: 1e2 comes out as 100.
    s.axes = AxesSummary {
        { { { 101, 535.5, 0 }, { 761, 535.5, 100 }, { 100.5, 535, 0.01 }, { 100.5, 23, 1e2 } } }, "y", 0.25
    };
    EXPECT_EQ(jsonLine(s),
        R"({"file":"g.png","size":{"width":0,"height":0},"points":0,"columns":0,"multiRunColumns":0,)"
        R"("outcome":"digitised","message":"","outputs":{},"axes":{"x1":[101,535.5,0],"x2":[761,535.5,100],)"
        R"("y1":[100.5,535,0.01],"y2":[100.5,23,100],"log":"y","residual_px":0.25}})");
    // axesAsked stays set, so empty axes give null instead of dropping the key.
    s.axes.reset();
    EXPECT_TRUE(jsonLine(s).ends_with(R"("outputs":{},"axes":null})"));
}

TEST(JsonLine, StringsEscapeControlsAndReplaceStrayBytes)
{
    const std::pair<std::string, std::string> cases[] = {
        { "グラフ", "\"グラフ\"" },
        { "a\nb\tc\r\x01\x7f", R"("a\nb\tc\r\u0001\u007f")" },
        { "x\xff"
          "y",
            R"("x\ufffdy")" },
        { "\xe3\x82", R"("\ufffd\ufffd")" }, // a character cut short
        { "\xed\xa0\x80", R"("\ufffd\ufffd\ufffd")" }, // a surrogate
        { "\xf0\x9f\x98\x80", "\"\xf0\x9f\x98\x80\"" },
    };
    for (const auto &[text, json] : cases)
        EXPECT_EQ(jsonString(text), json) << text;
}

} // namespace
} // namespace perimo
