// The profile store behind PM.ini: reading and writing one value of hand-edited files.
#include "common/errors.h"
#include "common/paths.h"
#include "settings/pm_ini.h"
#include "settings/profile_store.h"
#include "support/file_size_limit.h"
#include "support/temp_folder.h"

#include <csignal>
#include <gtest/gtest.h>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace perimo {
namespace {

namespace fs = std::filesystem;

// One text and one lookup in it. An empty expected string stands both for an entry with an empty
// value and for an entry that is not found, because profileValue returns the same for the two.
struct ReadCase
{
    const char *what;
    // A std::string rather than a C string, because some texts hold NUL bytes and are built with
    // an explicit length.
    std::string content;
    const char *section;
    const char *key;
    std::string expected;
};

TEST(ProfileStoreTest, ReadsTheValueOfAHandEditedFile)
{
    const std::string usual = "[RGB]\r\nRed=250\r\nRed_Range=5\r\n[XY]\r\nX_MIN=0\r\n";
    // Reading first strips spaces and tabs from both ends of the value and then removes one
    // matching pair of quotes, so blanks inside the quotes survive. Names match whole and without
    // regard to case. The first matching section decides: a key that stands only in a second [RGB]
    // is not found. A CR, an LF or a CR LF pair each end a line.
    const ReadCase cases[] = {
        { "plain entry", usual, "RGB", "Red", "250" },
        { "entry after another", usual, "RGB", "Red_Range", "5" },
        { "second section", usual, "XY", "X_MIN", "0" },
        { "missing key", usual, "RGB", "Green", "" },
        { "missing section", usual, "Other", "Red", "" },
        { "key of another section", usual, "XY", "Red", "" },
        { "empty text", "", "RGB", "Red", "" },
        { "lower-case names", "[rgb]\r\nred=12\r\n", "RGB", "Red", "12" },
        { "mixed-case names", "[Rgb]\r\nRED=12\r\n", "rgb", "red", "12" },
        { "blanks around key and equals", "[RGB]\r\n \tRed \t= 12\r\n", "RGB", "Red", "12" },
        { "blanks around the value", "[RGB]\r\nRed=  12 \t\r\n", "RGB", "Red", "12" },
        { "blanks inside the value kept", "[RGB]\r\nRed= 1 2 \r\n", "RGB", "Red", "1 2" },
        { "only spaces and tabs trimmed", "[RGB]\r\nRed=\v12\f\r\n", "RGB", "Red", "\v12\f" },
        { "double quotes removed", "[RGB]\r\nRed=\" 12 \"\r\n", "RGB", "Red", " 12 " },
        { "single quotes removed", "[RGB]\r\nRed='12'\r\n", "RGB", "Red", "12" },
        { "quotes inside blanks removed", "[RGB]\r\nRed= \"12\" \r\n", "RGB", "Red", "12" },
        { "one pair of quotes only", "[RGB]\r\nRed=\"\"12\"\"\r\n", "RGB", "Red", "\"12\"" },
        { "unmatched quotes kept", "[RGB]\r\nRed=\"12'\r\n", "RGB", "Red", "\"12'" },
        { "a lone quote kept", "[RGB]\r\nRed=\"\r\n", "RGB", "Red", "\"" },
        { "value after the first equals", "[RGB]\r\nRed=1=2\r\n", "RGB", "Red", "1=2" },
        { "empty value", "[RGB]\r\nRed=\r\n", "RGB", "Red", "" },
        { "LF-only line ends", "[RGB]\nRed=12\nGreen=13\n", "RGB", "Green", "13" },
        { "no final line end", "[RGB]\r\nRed=12", "RGB", "Red", "12" },
        { "a BOM before the first section", "\xEF\xBB\xBF[RGB]\r\nRed=12\r\n", "RGB", "Red", "12" },
        { "comments and blank lines", "; colours\r\n\r\n[RGB]\r\n;Red=1\r\n\r\n  ; x\r\nRed=12\r\n", "RGB",
            "Red", "12" },
        { "a commented key is no entry", "[RGB]\r\n;Red=1\r\n", "RGB", "Red", "" },
        { "a line without equals is no entry", "[RGB]\r\nRed\r\n", "RGB", "Red", "" },
        { "entries before any section", "Red=1\r\n[RGB]\r\nGreen=2\r\n", "RGB", "Red", "" },
        { "duplicate keys: the first", "[RGB]\r\nRed=1\r\nRed=2\r\n", "RGB", "Red", "1" },
        { "duplicate sections: the first", "[RGB]\r\nRed=1\r\n[RGB]\r\nRed=2\r\nGreen=3\r\n", "RGB", "Green",
            "" },
        { "header with blanks", "  [ RGB ]  \r\nRed=1\r\n", "RGB", "Red", "1" },
        { "header without closing bracket", "[RGB\r\nRed=1\r\n", "RGB", "Red", "" },
        { "a section name is not a prefix", "[RGBX]\r\nRed=1\r\n", "RGB", "Red", "" },
        { "a key name is not a prefix", "[RGB]\r\nRedder=1\r\n", "RGB", "Red", "" },
        { "binary junk around",
            std::string("\x00\xFF\xFE[\x01\r\n[RGB]\r\n\x80\x81=\x00\r\nRed=\xC3\xA9\r\n", 27), "RGB", "Red",
            "\xC3\xA9" },
        { "a lone CR ends a line", "[RGB]\rRed=1\r\n", "RGB", "Red", "1" },
        { "CR-only line ends", "[RGB]\rRed=1\rGreen=2\r[XY]\rX_MIN=3\r", "RGB", "Green", "2" },
        { "CR-only: the next section", "[RGB]\rRed=1\r[XY]\rX_MIN=3", "XY", "X_MIN", "3" },
        { "CR before CR LF: an empty line between", "[RGB]\r\r\nRed=1\r", "RGB", "Red", "1" },
    };
    for (const ReadCase &c : cases)
        EXPECT_EQ(profileValue(c.content, c.section, c.key), c.expected) << c.what;
}

struct WriteCase
{
    const char *what;
    std::string before;
    const char *section;
    const char *key;
    const char *value;
    std::string after;
};

TEST(ProfileStoreTest, AWriteChangesOnlyItsOwnLine)
{
    // Replacing keeps the line up to its equals sign and its line end: "  red = 1  " given 7
    // becomes "  red =7". A new key goes below the last entry of the first matching section, ahead
    // of trailing blank lines and comments, or right below the header if there is no entry. New
    // lines end in CR LF whatever the rest of the text uses, and a last line without an end gets
    // one first. A value is cut at its first line break, so it cannot add lines or sections.
    const WriteCase cases[] = {
        { "fresh text", "", "RGB", "Red", "250", "[RGB]\r\nRed=250\r\n" },
        { "replace in place", "[RGB]\r\nRed=1\r\nGreen=2\r\n", "RGB", "Red", "250",
            "[RGB]\r\nRed=250\r\nGreen=2\r\n" },
        { "replace keeps the key's spelling and blanks", "[rgb]\r\n  red = 1  \r\n", "RGB", "Red", "7",
            "[rgb]\r\n  red =7\r\n" },
        { "replace keeps an LF-only end", "[RGB]\nRed=1\nGreen=2\n", "RGB", "Red", "7",
            "[RGB]\nRed=7\nGreen=2\n" },
        { "replace without a final line end", "[RGB]\r\nRed=1", "RGB", "Red", "7", "[RGB]\r\nRed=7" },
        { "replace with the empty value", "[RGB]\r\nRed=1\r\n", "RGB", "Red", "", "[RGB]\r\nRed=\r\n" },
        { "value written as given", "[RGB]\r\nRed=1\r\n", "RGB", "Red", " \"7\" ",
            "[RGB]\r\nRed= \"7\" \r\n" },
        { "new key after the last entry", "[RGB]\r\nRed=1\r\n\r\n; end\r\n[XY]\r\nX_MIN=0\r\n", "RGB",
            "Green", "2", "[RGB]\r\nRed=1\r\nGreen=2\r\n\r\n; end\r\n[XY]\r\nX_MIN=0\r\n" },
        { "new key in an empty section", "[RGB]\r\n; none yet\r\n[XY]\r\n", "RGB", "Red", "1",
            "[RGB]\r\nRed=1\r\n; none yet\r\n[XY]\r\n" },
        { "new key in LF-only text", "[RGB]\nRed=1\n", "RGB", "Green", "2", "[RGB]\nRed=1\nGreen=2\r\n" },
        { "new key after a last line without end", "[RGB]\r\nRed=1", "RGB", "Green", "2",
            "[RGB]\r\nRed=1\r\nGreen=2\r\n" },
        { "new key after a header without end", "[RGB]", "RGB", "Red", "1", "[RGB]\r\nRed=1\r\n" },
        { "new key after a last line ending in a lone CR", "[RGB]\r\nRed=1\r", "RGB", "Green", "2",
            "[RGB]\r\nRed=1\rGreen=2\r\n" },
        { "replace in CR-only text", "[RGB]\rRed=1\rGreen=2\r", "RGB", "Red", "7",
            "[RGB]\rRed=7\rGreen=2\r" },
        { "new key in CR-only text: no second section", "[RGB]\rRed=1\r[XY]\rX_MIN=0\r", "RGB", "Green", "2",
            "[RGB]\rRed=1\rGreen=2\r\n[XY]\rX_MIN=0\r" },
        { "new section at the end", "[XY]\r\nX_MIN=0\r\n\r\n", "RGB", "Red", "1",
            "[XY]\r\nX_MIN=0\r\n\r\n[RGB]\r\nRed=1\r\n" },
        { "new section after a last line without end", "[XY]\r\nX_MIN=0", "RGB", "Red", "1",
            "[XY]\r\nX_MIN=0\r\n[RGB]\r\nRed=1\r\n" },
        { "new section after a lone CR", "; note\r", "RGB", "Red", "1", "; note\r[RGB]\r\nRed=1\r\n" },
        { "new section after a BOM only", "\xEF\xBB\xBF", "RGB", "Red", "1",
            "\xEF\xBB\xBF[RGB]\r\nRed=1\r\n" },
        { "BOM kept on replace", "\xEF\xBB\xBF[RGB]\r\nRed=1\r\n", "RGB", "Red", "2",
            "\xEF\xBB\xBF[RGB]\r\nRed=2\r\n" },
        { "duplicate keys: the first written", "[RGB]\r\nRed=1\r\nRed=2\r\n", "RGB", "Red", "3",
            "[RGB]\r\nRed=3\r\nRed=2\r\n" },
        { "duplicate sections: the first gets the key", "[RGB]\r\nRed=1\r\n[RGB]\r\nGreen=2\r\n", "RGB",
            "Green", "3", "[RGB]\r\nRed=1\r\nGreen=3\r\n[RGB]\r\nGreen=2\r\n" },
        { "a commented key is not replaced", "[RGB]\r\n;Red=1\r\n", "RGB", "Red", "2",
            "[RGB]\r\nRed=2\r\n;Red=1\r\n" },
        { "junk kept byte for byte", std::string("\xFF\x00junk\n[RGB]\r\nRed=1\r\n\x80\x00\x01", 25), "RGB",
            "Red", "2", std::string("\xFF\x00junk\n[RGB]\r\nRed=2\r\n\x80\x00\x01", 25) },
        { "a value ends at a line break", "", "RGB", "Red", "1\r\n[XY]", "[RGB]\r\nRed=1\r\n" },
    };
    for (const WriteCase &c : cases) {
        const std::string after = profileWithValue(c.before, c.section, c.key, c.value);
        EXPECT_EQ(after, c.after) << c.what;
    }
}

TEST(ProfileStoreTest, WhatIsWrittenReadsBack)
{
    const char *const values[] = { "12.7", "  77  ", "\"quoted\"", "", "長い値", "a=b" };
    std::string content = "; hand-made\n[rgb]\nred = 1\n";
    for (const char *value : values) {
        content = profileWithValue(content, "RGB", "Red", value);
        std::string expected(value);
        // These two come back different from what was written: the write stores them as given, and
        // the read trims the blanks or removes the quotes.
        if (expected == "  77  ")
            expected = "77";
        if (expected == "\"quoted\"")
            expected = "quoted";
        EXPECT_EQ(profileValue(content, "RGB", "Red"), expected) << value;
    }
    // The first 20 bytes are the 12 of the comment line, the 6 of the header line and "re": six
    // writes have left the LF ends and the lower-case spelling as they were.
    EXPECT_EQ(content.substr(0, 20), "; hand-made\n[rgb]\nre");
}

TEST(ProfileStoreTest, OnAnyTextAWriteReadsBackAndKeepsTheOtherValues)
{
    // Texts made of the bytes that matter to the format, so every odd line shape comes up.
    const char alphabet[] = { '[', ']', '=', ';', 'R', 'G', 'B', 'r', 'e', 'd', '\r', '\n', ' ', '\t', '"',
        '\'', '\0', '\xEF', '\xBB', '\xBF' };
    // The fixed seed gives the same 3000 texts on every run, so a failure can be repeated.
    std::mt19937 random(20240601);
    for (int round = 0; round < 3000; ++round) {
        std::string content;
        const auto length = random() % 40;
        for (unsigned i = 0; i < length; ++i)
            content.push_back(alphabet[random() % sizeof alphabet]);
        const std::string greenBefore = profileValue(content, "XY", "Green");
        const std::string written = profileWithValue(content, "RGB", "Red", "v1");
        ASSERT_EQ(profileValue(written, "RGB", "Red"), "v1") << testing::PrintToString(content);
        EXPECT_EQ(profileValue(written, "XY", "Green"), greenBefore) << testing::PrintToString(content);
        // The alphabet has no X or Y, so this write has to add the [XY] section itself, after
        // whatever odd text came before, and must leave the RGB value readable.
        const std::string twice = profileWithValue(written, "XY", "Green", "v2");
        EXPECT_EQ(profileValue(twice, "RGB", "Red"), "v1") << testing::PrintToString(content);
        EXPECT_EQ(profileValue(twice, "XY", "Green"), "v2") << testing::PrintToString(content);
        // Writing the value that is already there changes no byte, so repeated saves do not make
        // the file grow.
        EXPECT_EQ(profileWithValue(written, "RGB", "Red", "v1"), written) << testing::PrintToString(content);
    }
}

// Each test gets a folder that starts without a PM.ini, and works on the file both through the ini
// functions and directly, to tell what they report from what is on disk.
struct PmIniTest : testing::Test
{
    test::TempFolder folder;
    // Built from folder, so it has to stay declared after it: members are initialised in the order
    // of their declaration.
    fs::path ini = iniPath(folder.path());

    // Directory iteration has no set order, so the result suits a comparison with a single
    // expected name; a longer list would have to be sorted first.
    std::vector<std::string> namesInFolder() const
    {
        std::vector<std::string> names;
        for (const auto &entry : fs::directory_iterator(folder.path()))
            names.push_back(entry.path().filename().string());
        return names;
    }
};

TEST_F(PmIniTest, AMissingFileReadsEmptyAndTheFirstWritesCreateIt)
{
    EXPECT_EQ(iniGet(folder.path(), "RGB", "Red"), "");
    EXPECT_FALSE(fs::exists(ini));
    iniPut(folder.path(), "RGB", "Red", "250");
    iniPut(folder.path(), "RGB", "Red_Range", "5");
    iniPut(folder.path(), "XY", "X_MIN", "0");
    EXPECT_EQ(test::readFile(ini), "[RGB]\r\nRed=250\r\nRed_Range=5\r\n[XY]\r\nX_MIN=0\r\n");
    EXPECT_EQ(iniGet(folder.path(), "RGB", "Red_Range"), "5");
    EXPECT_EQ(namesInFolder(), std::vector<std::string> { "PM.ini" }); // no temporary left behind
}

TEST_F(PmIniTest, ASettingsFileOfAnyNameReadsLikePmIni)
{
    const fs::path other = folder / "other.ini";
    // Blanks outside the quotes go and those inside stay, and the lookup ignores the case of both
    // names.
    test::writeFile(other, "[rgb]\r\nRED = ' 250 '\r\n");
    test::writeFile(ini, "[rgb]\r\nRED = ' 250 '\r\n");
    EXPECT_EQ(iniFileGet(other, "RGB", "Red"), iniGet(folder.path(), "RGB", "Red"));
    EXPECT_EQ(iniFileGet(other, "RGB", "Red"), " 250 ");
    EXPECT_EQ(iniFileGet(folder / "missing.ini", "RGB", "Red"), "");
}

TEST_F(PmIniTest, EveryReadSeesTheFileAsItIsNow)
{
    iniPut(folder.path(), "RGB", "Red", "1");
    EXPECT_EQ(iniGet(folder.path(), "RGB", "Red"), "1");
    // Written past the ini functions, so a value remembered from the earlier put or get would show
    // up as the old 1.
    test::writeFile(ini, "[RGB]\nRed=2\n");
    EXPECT_EQ(iniGet(folder.path(), "RGB", "Red"), "2");
    fs::remove(ini);
    EXPECT_EQ(iniGet(folder.path(), "RGB", "Red"), "");
}

TEST_F(PmIniTest, LongValuesAreCutTo1023BytesButNeverInsideACharacter)
{
    struct Case
    {
        const char *what;
        std::string value;
        std::string expected;
    };
    // One byte short of the limit, so whatever follows begins at byte 1023. C3 A9 then has one
    // byte inside the limit and is dropped whole, leaving 1022 bytes. After 1021 bytes a
    // three-byte character has two inside and goes too; after 1020 it ends exactly at 1023 and
    // stays. Continuation bytes without a lead byte belong to no character, so the plain cut
    // applies and keeps one of them.
    const std::string a1022(1022, 'a');
    const Case cases[] = {
        { "exactly 1023", std::string(1023, 'x'), std::string(1023, 'x') },
        { "ASCII beyond", std::string(5000, 'x'), std::string(1023, 'x') },
        { "two-byte character across the cut", a1022 + "\xC3\xA9" + "b", a1022 },
        { "three-byte character across the cut", std::string(1021, 'a') + "\xE3\x81\x82" + "b",
            std::string(1021, 'a') },
        { "three-byte character ending at the cut", std::string(1020, 'a') + "\xE3\x81\x82" + "b",
            std::string(1020, 'a') + "\xE3\x81\x82" },
        { "stray continuation bytes", a1022 + "\x80\x80\x80\x80\x80", a1022 + "\x80" },
        { "a NUL ends the value", std::string("ab\0cd", 5), "ab" },
    };
    for (const Case &c : cases) {
        // Written directly and not with iniPut, so the cut seen below is the work of the read.
        test::writeFile(ini, "[RGB]\r\nRed=" + c.value + "\r\n");
        EXPECT_EQ(iniGet(folder.path(), "RGB", "Red"), c.expected) << c.what;
    }
}

TEST_F(PmIniTest, VeryLongLinesAndJunkNeitherBreakReadingNorWriting)
{
    std::string junk;
    // 7919 is odd, so each run of 256 steps yields all 256 byte values, among them NUL, CR, LF,
    // brackets and quotes. The product stays within a 32-bit int: 199999 * 7919 is about 1.58
    // billion, and the count could grow to about 271,000 before it overflowed.
    for (int i = 0; i < 200000; ++i)
        junk.push_back(static_cast<char>(i * 7919 % 256));
    const std::string before = junk + "\n[RGB]\r\nRed=" + std::string(100000, 'r') + "\r\n";
    test::writeFile(ini, before);
    EXPECT_EQ(iniGet(folder.path(), "RGB", "Red"), std::string(1023, 'r'));
    iniGet(folder.path(), "XY", "X_MIN");
    iniPut(folder.path(), "RGB", "Green", "3");
    // A write works on the full text: the 1023-byte cut of the read must not shorten the long Red
    // line on its way back to the file.
    EXPECT_EQ(test::readFile(ini), before + "Green=3\r\n");
}

TEST_F(PmIniTest, AWriteKeepsTheFilesPermissionBits)
{
    test::writeFile(ini, "[RGB]\r\nRed=1\r\n");
    // Mode 0640 differs from the 0644 that a new file gets under the common umask 022, so bits not
    // carried over to a rewritten file would show.
    fs::permissions(ini, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    iniPut(folder.path(), "RGB", "Red", "2");
    EXPECT_EQ(test::readFile(ini), "[RGB]\r\nRed=2\r\n");
    EXPECT_EQ(fs::status(ini).permissions() & fs::perms::mask,
        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(PmIniTest, AFileMadeReadOnlyByItsOwnerStaysUnchanged)
{
    test::writeFile(ini, "[RGB]\r\nRed=1\r\n");
    // Renaming a new file over this one needs write permission on the folder alone, so the store
    // itself has to respect the file's missing write bit. A replacement and a new key are both
    // tried, and iniPut reports neither refusal.
    fs::permissions(ini, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    iniPut(folder.path(), "RGB", "Red", "2");
    iniPut(folder.path(), "RGB", "Green", "3");
    EXPECT_EQ(test::readFile(ini), "[RGB]\r\nRed=1\r\n");
    EXPECT_EQ(iniGet(folder.path(), "RGB", "Red"), "1");
    EXPECT_EQ(namesInFolder(), std::vector<std::string> { "PM.ini" });
}

TEST_F(PmIniTest, AWriteIntoAReadOnlyFolderGoesUnnoticed)
{
    test::writeFile(ini, "[RGB]\r\nRed=1\r\n");
    // Without the folder's write bit no file can be made, renamed or removed in it, while PM.ini
    // itself is still writable. That the old value stays shows that the store does not fall back
    // to writing in place.
    fs::permissions(folder.path(), fs::perms::owner_read | fs::perms::owner_exec);
    if (::access(folder.path().c_str(), W_OK) == 0) {
        // Given back before the skip returns, so that the folder's content can be deleted again.
        fs::permissions(folder.path(), fs::perms::owner_all);
        GTEST_SKIP() << "permission bits do not stop this user's writes";
    }
    iniPut(folder.path(), "RGB", "Red", "2");
    EXPECT_EQ(iniGet(folder.path(), "RGB", "Red"), "1");
    fs::permissions(folder.path(), fs::perms::owner_all);
    EXPECT_EQ(test::readFile(ini), "[RGB]\r\nRed=1\r\n");
    EXPECT_EQ(namesInFolder(), std::vector<std::string> { "PM.ini" });
}

TEST_F(PmIniTest, AWriteThatRunsOutOfSpaceLeavesTheOldFileWhole)
{
    // A file size limit fails the write part-way, as a full disk would, whoever runs the test.
    const std::string before = "[RGB]\r\nRed=1\r\nGreen=2\r\n";
    test::writeFile(ini, before);
    rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Going over the limit raises SIGXFSZ, which ends the process by default; ignored, it lets the
    // write fail with an error that the store can handle.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered, since an ordinary process could not raise a lowered hard
    // limit again. The limit is the 23 bytes of the old file, so the new text with its 4096-byte
    // value cannot be written whole.
    small.rlim_cur = before.size();
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    iniPut(folder.path(), "RGB", "Blue", std::string(4096, 'b'));
    ::setrlimit(RLIMIT_FSIZE, &old);
    // The limit is lifted first, while the signal is still ignored. Both go back before the
    // checks, so neither reaches a later test.
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(test::readFile(ini), before);
    EXPECT_EQ(namesInFolder(), std::vector<std::string> { "PM.ini" });
}

TEST_F(PmIniTest, APmIniThatIsNoFileReadsEmptyAndIsLeftAlone)
{
    fs::create_directory(ini);
    EXPECT_EQ(iniGet(folder.path(), "RGB", "Red"), "");
    iniPut(folder.path(), "RGB", "Red", "1");
    EXPECT_TRUE(fs::is_directory(ini));
    EXPECT_EQ(iniGet(folder.path() / "missing-folder", "RGB", "Red"), "");
    iniPut(folder.path() / "missing-folder", "RGB", "Red", "1");
    EXPECT_FALSE(fs::exists(folder.path() / "missing-folder"));
}

TEST_F(PmIniTest, OneConfirmButtonsStoresGoToTheFileInOneWriteInTheirOrder)
{
    iniPutAll(folder.path(), "RGB", { { "Red", "250" }, { "Red_Range", "5" }, { "Green", "1" } });
    EXPECT_EQ(test::readFile(ini), "[RGB]\r\nRed=250\r\nRed_Range=5\r\nGreen=1\r\n");
    iniPutAll(folder.path(), "XY", { { "X_MIN", "0" }, { "X_MAX", "1700" } });
    // Green comes twice and the stores apply in order: 2 replaces 1, Blue is added below, then 4
    // replaces 2 in its old place. [RGB] now grows in the middle of the file, ahead of [XY].
    iniPutAll(folder.path(), "RGB", { { "Green", "2" }, { "Blue", "3" }, { "Green", "4" } });
    EXPECT_EQ(test::readFile(ini),
        "[RGB]\r\nRed=250\r\nRed_Range=5\r\nGreen=4\r\nBlue=3\r\n[XY]\r\nX_MIN=0\r\nX_MAX=1700\r\n");
    // The answers come in the order asked, with an empty string holding the place of a missing
    // key, so a caller can go by index.
    EXPECT_EQ(iniGetAll(folder.path(), "RGB", { "Blue", "Missing", "red" }),
        (std::vector<std::string> { "3", "", "250" }));
    EXPECT_EQ(namesInFolder(), std::vector<std::string> { "PM.ini" });
}

// The write that fails part-way through six stores: none of them reaches the file, and it says so.
TEST_F(PmIniTest, AStoreThatFailsStoresNothingAndIsReported)
{
    const std::string before = "[RGB]\r\nRed=1\r\nRed_Range=1\r\nGreen=1\r\n";
    test::writeFile(ini, before);
    // Each of the first three values grows from one byte to five, so the 36-byte file would pass
    // through 40, 44 and 48 bytes; the limit of 46 lies between the second and the third. Storing
    // key by key would leave the first two changed, which the comparison with the old text would
    // catch.
    const ProfileEntries six { { "Red", "11111" }, { "Red_Range", "11111" }, { "Green", "11111" },
        { "Green_Range", "1" }, { "Blue", "1" }, { "Blue_Range", "1" } };
    {
        // Room for the first two values grown, not for the third.
        const test::FileSizeLimit full(before.size() + 2 * 4 + 2);
        // iniPut swallows a failed store; iniPutAll throws, so its caller can report it.
        EXPECT_THROW(iniPutAll(folder.path(), "RGB", six), IoError);
    }
    EXPECT_EQ(test::readFile(ini), before);
    EXPECT_EQ(namesInFolder(), std::vector<std::string> { "PM.ini" });

    fs::permissions(ini, fs::perms::owner_read);
    EXPECT_THROW(iniPutAll(folder.path(), "RGB", six), IoError);
    EXPECT_EQ(test::readFile(ini), before);
    fs::remove(ini);
    fs::create_directory(ini);
    EXPECT_THROW(iniPutAll(folder.path(), "RGB", six), IoError);
    EXPECT_TRUE(fs::is_directory(ini));
}

TEST_F(PmIniTest, AFileAbove16MiBIsUnreadableAndLeftAlone)
{
    const std::string head = "[RGB]\r\nRed=1\r\n";
    struct Case
    {
        const char *what;
        off_t size;
        bool readable;
    };
    const Case cases[] = {
        { "exactly 16 MiB", off_t { 16 } << 20, true },
        { "one byte more", (off_t { 16 } << 20) + 1, false },
        { "3 GiB", off_t { 3 } << 30, false },
    };
    for (const Case &c : cases) {
        test::writeFile(ini, head);
        ASSERT_EQ(::truncate(ini.c_str(), c.size), 0) << c.what; // sparse: no disk, no time
        // The limit itself is still allowed: 16777216 bytes read, 16777217 do not. The bytes that
        // truncate adds are NULs after Red's line end, so they leave its value alone.
        EXPECT_EQ(iniGet(folder.path(), "RGB", "Red"), c.readable ? "1" : "") << c.what;
        EXPECT_EQ(
            iniGetAll(folder.path(), "RGB", { "Red" }), std::vector<std::string> { c.readable ? "1" : "" })
            << c.what;
        if (!c.readable) {
            EXPECT_THROW(iniPutAll(folder.path(), "RGB", { { "Red", "2" } }), IoError) << c.what;
            // The size is checked instead of the content, which would mean reading up to 3 GiB.
            EXPECT_EQ(static_cast<off_t>(fs::file_size(ini)), c.size) << c.what;
        }
    }
}

TEST_F(PmIniTest, ADanglingLinkCreatesNothing)
{
    fs::create_symlink(folder / "elsewhere.ini", ini);
    EXPECT_THROW(iniPutAll(folder.path(), "RGB", { { "Red", "2" } }), IoError);
    iniPut(folder.path(), "RGB", "Red", "2");
    // exists follows a link and is_symlink does not, so the two lines together show that the
    // target was not created and that the link is still there.
    EXPECT_FALSE(fs::exists(folder / "elsewhere.ini"));
    EXPECT_TRUE(fs::is_symlink(ini));
}

// A file of another owner: made and handed to nobody when the tests run as root, else a system
// file, which the user cannot write anyway but must not even try.
fs::path anotherOwnersFile(const test::TempFolder &folder)
{
    if (::geteuid() == 0) {
        const fs::path file = folder / "theirs";
        test::writeFile(file, "[RGB]\r\nRed=1\r\n");
        // If the hand-over fails, the result is empty, which makes the caller skip its test.
        if (::chown(file.c_str(), 65534, 65534) == 0)
            return file;
        return {};
    }
    for (const char *candidate : { "/etc/passwd", "/etc/hostname", "/etc/os-release" }) {
        struct stat st
        {
        };
        if (::stat(candidate, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid != ::geteuid())
            return candidate;
    }
    return {};
}

TEST_F(PmIniTest, ALinkToAnotherOwnersFileIsRefused)
{
    const fs::path theirs = anotherOwnersFile(folder);
    if (theirs.empty())
        GTEST_SKIP() << "no file of another owner to link to";
    const std::string before = test::readFile(theirs);
    fs::create_symlink(theirs, ini);
    // For root the permission bits would not stop this write, so there the refusal has to come
    // from the file's owner.
    EXPECT_THROW(iniPutAll(folder.path(), "RGB", { { "Red", "2" } }), IoError);
    EXPECT_EQ(test::readFile(theirs), before);
    EXPECT_TRUE(fs::is_symlink(ini));
}

TEST_F(PmIniTest, AWriteThroughALinkChangesTheFileItNames)
{
    const fs::path real = folder / "real.ini";
    test::writeFile(real, "[RGB]\r\nRed=1\r\n");
    fs::create_symlink(real, ini);
    // The new content has to go to the link's target. Renaming a new file onto the PM.ini path
    // would replace the link itself and leave real.ini with the old value.
    iniPut(folder.path(), "RGB", "Red", "2");
    EXPECT_TRUE(fs::is_symlink(ini));
    EXPECT_EQ(test::readFile(real), "[RGB]\r\nRed=2\r\n");
}

} // namespace
} // namespace perimo
