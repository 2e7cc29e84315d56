#include "core/codepage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

using namespace qm;

TEST(CodePage, MikAndWindows1251RoundTrip) {
    InitCodePages();
    EXPECT_TRUE(UseWindowsOem); // the platform OEM page is MIK here
    EXPECT_EQ(OemToAnsiStr("\x80\xBF"), "\xC0\xFF");
    EXPECT_EQ(AnsiToOemStr("\xC0\xFF"), "\x80\xBF");
    EXPECT_EQ(OemToAnsiStr("\xD5"), "\xB9");
    EXPECT_EQ(AnsiToOemStr("\xB9"), "\xD5");
    EXPECT_EQ(CharToOemStr(OemToCharStr("12\x8F\x95 ab")), "12\x8F\x95 ab");
    const std::string ascii = "Plain ASCII 0123 !?";
    for (auto f : {OemToAnsiStr, AnsiToOemStr, OemToCharStr, CharToOemStr, Dos866ToMik})
        EXPECT_EQ(f(ascii), ascii);
    EXPECT_EQ(OemToAnsiStr(""), "");
}

TEST(CodePage, Dos866ToMikMovesOnlyTheSmallLettersRtoYa) {
    EXPECT_EQ(Dos866ToMik("\x80\xAF\xB0\xDF\xE0\xEF\xF0"), "\x80\xAF\xB0\xDF\xB0\xBF\xF0");
}

TEST(CodePage, DetectsTheCodePageOfBytesAndFiles) {
    struct Case {
        std::string bytes;
        int expected;
    };
    const Case cases[] = {
        {"plain\n", 0},
        {"\x80\xBF\xD5\xFC\n", 0},         // MIK letters, number sign
        {"abc\n\xF0\n", 1},                // one Windows-1251 byte
        {"\x90 line one\n\xE5 two\n", 2},  // both CP866 ranges, on two lines
        {"\xE5 only the high range\n", 0}, // one range alone is not CP866
        {"\x90\xE5\n\xF0\n", 2},           // decided on line 1; reading stops there
        {"\x90\n\xE5\xF0\n", 1},           // the deciding line holds a Windows-1251 byte
        {"\x90\n\xE5", 2},                 // last line without a line end
        // Lines far longer than the file is read at a time: the line is still the unit.
        {"\x90" + std::string(200000, 'a') + "\xE5" + std::string(100000, 'b') + "\xF0\n", 1},
        {"\x90" + std::string(200000, 'a') + "\xE5" + std::string(100000, 'b') + "\n\xF0\n", 2},
    };
    const auto path = std::filesystem::temp_directory_path() / "qm-codepage-detect.txt";
    for (const Case& c : cases) {
        EXPECT_EQ(DetectTextCodePageOf(c.bytes), c.expected) << c.bytes.substr(0, 20);
        std::ofstream(path, std::ios::binary) << c.bytes;
        EXPECT_EQ(DetectTextCodePage(path.string()), c.expected) << c.bytes.substr(0, 20);
    }
    std::filesystem::remove(path);
    EXPECT_EQ(DetectTextCodePage("/nonexistent/file.txt"), 0);
}

TEST(CodePage, Windows1251AndUtf8) {
    EXPECT_EQ(W1251("Да"), "\xC4\xE0");
    EXPECT_EQ(Win1251ToUtf8("\xC4\xE0 \xB9 \xA8\xB8"), "Да № Ёё");
    EXPECT_EQ(MikToUtf8("\x84\xA0"), "Да");
    EXPECT_EQ(Utf8ToMik("Да"), "\x84\xA0");
    // Every byte but the unused 0x98 survives the round trip.
    for (int b = 1; b < 256; ++b) {
        if (b == 0x98) continue;
        const std::string one(1, static_cast<char>(b));
        EXPECT_EQ(Utf8ToWin1251(Win1251ToUtf8(one)), one) << b;
    }
    EXPECT_EQ(Utf8ToWin1251("漢"), "?");
    EXPECT_EQ(Utf8ToWin1251("a\xC3"), "a?");                  // cut sequence
    EXPECT_EQ(Utf8ToWin1251("\xC0\x80\xE0\x80\xB0x"), "??x"); // overlong forms are no characters
}

// A file's name in a message keeps the characters Windows-1251 lacks, and the message shows
// them as they are; the letters Windows-1251 has stay one byte each, as in every message.
TEST(CodePage, MessageNamesKeepEveryCharacter) {
    for (const char* name : {"/data/Χάρτης.A", "/data/漢字/карта.A", "/data/😀.A", "ДГС Дупница.A", "plain.A"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Win1251ToUtf8(MessageName(name)), name);
        EXPECT_EQ(Utf8ToWin1251(Win1251ToUtf8(MessageName(name))), Utf8ToWin1251(name));
    }
    EXPECT_EQ(MessageName("Да"), "\xC4\xE0");
    EXPECT_EQ(MessageName("Χ.A"), "\x98\xCE\xA7.A"); // U+03A7 behind the byte without a character
    // Bytes that are no UTF-8 come out as Utf8ToWin1251 gives them.
    EXPECT_EQ(MessageName("a\xC3"), "a?");
    EXPECT_EQ(MessageName("\xC0\x80\xE0\x80\xB0x"), "??x");
    // A 0x98 of a table's text that leads no character still shows as the replacement.
    EXPECT_EQ(Win1251ToUtf8("a\x98"
                            "b"),
              "a\uFFFD"
              "b");
    EXPECT_EQ(Win1251ToUtf8("\x98\xC4\xE0"), "\uFFFDДа");
    EXPECT_EQ(Win1251ToUtf8("\x98"), "\uFFFD");
}

TEST(CodePage, CyrillicCase) {
    EXPECT_EQ(AnsiUpperCase(W1251("бор ёлха іїєґ abc")), W1251("БОР ЁЛХА ІЇЄҐ ABC"));
    EXPECT_EQ(AnsiLowerCase(W1251("БОР ЁЛХА ABC №")), W1251("бор ёлха abc №"));
}
