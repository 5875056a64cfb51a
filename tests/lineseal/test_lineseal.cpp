// Line codes, line checks and the amount code of the seal library.
#include "SealModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <dlfcn.h>
#include <limits>
#include <random>
#include <vector>

using namespace sealmodel;

namespace
{

const std::string kAlphabet(SEAL_CODE_ALPHABET, SEAL_CODE_ALPHABET_LEN);
const std::string kFiller(SEAL_FILLER_ALPHABET, SEAL_FILLER_ALPHABET_LEN);

std::string amountCode(int32_t a, int32_t b, int32_t c, std::array<double, 7> v)
{
    unsigned char r[256];
    std::memset(r, 0xAA, sizeof r);
    calculaCS(a, b, c, v[0], v[1], v[2], v[3], v[4], v[5], v[6], r);
    EXPECT_EQ(r[0], 15);
    EXPECT_EQ(r[16], 0) << "result is NUL-terminated after its characters";
    return std::string(reinterpret_cast<const char *>(r + 1), r[0]);
}

} // namespace

TEST(LineSeal, VersionAndExportsByName)
{
    EXPECT_EQ(DLLZORHVersao(), 302);
    void *lib = dlopen(DLLZORH2_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    for (const char *name : {"chs", "chsa", "vhs", "vhsa", "cha", "vha", "calculaCS", "DLLZORHVersao"})
        EXPECT_NE(dlsym(lib, name), nullptr) << name;
    EXPECT_EQ(dlsym(lib, "line_sum"), nullptr) << "internal functions stay hidden";
    dlclose(lib);
}

TEST(LineSeal, EmptyAndBlankKeysSelectTheDefaultKey)
{
    const std::string def = SEAL_DEFAULT_KEY;
    for (const std::string &line : std::vector<std::string>{"", "A", "0001234567MUNICIPIO  ", std::string(300, 'z')}) {
        const std::string expected = chsa(def, 15, line, 7);
        EXPECT_EQ(chsa("", 15, line, 7), expected) << line;
        EXPECT_EQ(chsa("     ", 15, line, 7), expected) << line;
        EXPECT_EQ(chsa(std::string(255, ' '), 15, line, 7), expected) << line;
        // The counted key of the checks: NULL, empty and blank all mean the default key.
        const std::string sealed = line + expected;
        EXPECT_EQ(::vhsa(nullptr, 15, sealed.c_str(), 7), 1);
        EXPECT_TRUE(sealmodel::vhsa("", 15, sealed, 7));
        EXPECT_TRUE(sealmodel::vhsa("   ", 15, sealed, 7));
    }
    // A null short-string key is the empty key too.
    unsigned char r[256];
    ::chs(nullptr, 15, "ABC", r);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(r + 1), r[0]), chs(def, 15, "ABC"));
}

TEST(LineSeal, KeyWithBlanksIsUsedAsGiven)
{
    const std::string key = "  a b\tC  ";
    const std::string line = "PROCEDIMENTO 0301010072";
    const std::string c = chs(key, 15, line);
    EXPECT_EQ(c, code(key, 15, line, 0)) << "blanks around and inside the key count";
    EXPECT_NE(c, chs("a b\tC", 15, line));
    EXPECT_NE(c, chs("", 15, line));
    EXPECT_EQ(vhs(CountedKey(key).get(), 15, (line + c).c_str()), 1);
    EXPECT_EQ(vhs(CountedKey("a b\tC").get(), 15, (line + c).c_str()), 0);
}

TEST(LineSeal, EmptyLineCode)
{
    // Sum 0: D is "0", step 1: first alphabet character, the digit, then characters 2 to 14.
    const std::string expected = kAlphabet.substr(0, 1) + "0" + kAlphabet.substr(1, 13);
    for (int32_t count : {0, 1, 3, 1000000, -5, std::numeric_limits<int32_t>::max()})
        EXPECT_EQ(chsa("", 15, "", count), expected) << count;
    EXPECT_EQ(chs("qualquer", 15, ""), expected);
    EXPECT_EQ(chs("", 1, ""), "0") << "D fills a code no longer than itself";
}

TEST(LineSeal, CodeAlternatesAlphabetAndDigits)
{
    // Line "A", key "B": sum 1 * (65 + 66) = 131, step 131 mod 13 + 1 = 2.
    const std::string code = chs("B", 15, "A");
    std::string expected;
    expected += kAlphabet[1], expected += '1', expected += kAlphabet[3], expected += '3';
    expected += kAlphabet[5], expected += '1';
    for (size_t p = 8; expected.size() < 15; p += 2)
        expected += kAlphabet[p - 1];
    EXPECT_EQ(code, expected);

    // Every 15-character code: alphabet character at the odd places, the digits of the sum at the
    // even places while they last.
    for (const std::string &line :
         std::vector<std::string>{"X", "0001234", "VALOR 000000012345 CMP 202612", std::string(2901, '\xFF')}) {
        const std::string c = chsa("", 15, line, 9);
        const std::string d = std::to_string(sum("", line, 9));
        ASSERT_EQ(c.size(), 15u) << line;
        for (size_t i = 0; i < std::min<size_t>(d.size(), 7); ++i)
            EXPECT_EQ(c[2 * i + 1], d[i]) << line;
    }
}

TEST(LineSeal, CodeLengthForms)
{
    const std::string line = "ABCDEFGHIJ";
    const std::string d = std::to_string(sum("", line, 0));
    ASSERT_LT(d.size(), 15u);
    EXPECT_EQ(chs("", 0, line), "");
    EXPECT_EQ(chs("", -15, line), "");
    EXPECT_EQ(chs("", 1, line), d.substr(0, 1));
    EXPECT_EQ(chs("", int32_t(d.size()), line), d);
    EXPECT_EQ(chs("", int32_t(d.size()) + 1, line).size(), d.size() + 1);
    // Longer than a short string holds: capped at 255, never a hang when the sources run out.
    EXPECT_EQ(chs("", 255, "").size(), 255u);
    EXPECT_EQ(chs("", std::numeric_limits<int32_t>::max(), "").size(), 255u);
    EXPECT_EQ(chs("", 1000, line), code("", 1000, line, 0));
    EXPECT_LT(chs("", 1000, line).size(), 255u) << "a step above 1 runs out of alphabet before 255";
}

TEST(LineSeal, SumPastInt32WrapsAndStaysInRange)
{
    // 3000 bytes 0xFF with key 0xFF: 510 * 3000 * 3001 / 2 = 2,295,765,000, which wraps to
    // 2,295,765,000 - 2^32 = -1,999,202,296.
    const std::string line(3000, '\xFF');
    EXPECT_EQ(sum("\xFF", line, 0), -1999202296);
    EXPECT_EQ(chs("\xFF", 11, line), "-1999202296");
    const std::string c = chs("\xFF", 15, line);
    const int step = ((-1999202296 % 13) + 13) % 13 + 1;
    ASSERT_EQ(c.size(), 15u);
    EXPECT_EQ(c[0], kAlphabet[size_t(step - 1)]);
    EXPECT_EQ(c.substr(1, 3), std::string("-") + kAlphabet[size_t(2 * step - 1)] + "1");
    EXPECT_EQ(vhs(CountedKey("\xFF").get(), 15, (line + c).c_str()), 1);

    // The line count alone can carry the sum over: 56 positions times a huge count.
    const std::string rec(56, '9');
    for (int32_t count : {38347922, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()}) {
        const std::string cc = chsa("", 15, rec, count);
        EXPECT_EQ(cc, code("", 15, rec, count)) << count;
        EXPECT_TRUE(sealmodel::vhsa("", 15, rec + cc, count)) << count;
    }
}

TEST(LineSeal, LibraryMatchesStepByStepRules)
{
    std::mt19937 rng(20261213);
    auto text = [&](size_t n) {
        std::string s;
        for (size_t i = 0; i < n; ++i)
            s += char(1 + rng() % 255);
        return s;
    };
    const int32_t lengths[] = {-1, 0, 1, 3, 10, 11, 12, 15, 20, 64, 255, 300};
    for (int i = 0; i < 3000; ++i) {
        const std::string key = rng() % 4 == 0 ? std::string(rng() % 3, ' ') : text(rng() % 20);
        const std::string line = text(rng() % 2 ? rng() % 80 : rng() % 5000);
        const int32_t count = rng() % 3 == 0 ? int32_t(rng()) : int32_t(rng() % 100000);
        const int32_t k = lengths[rng() % std::size(lengths)];
        const std::string c = chsa(key, k, line, count);
        ASSERT_EQ(c, code(key, k, line, count)) << "key " << key.size() << " line " << line.size() << " k " << k;
        // A code shorter than asked (past 255, or the sources ran out) cannot pass a check that
        // takes the last k characters as the code.
        if (k <= 0 || c.size() == size_t(k)) {
            ASSERT_TRUE(sealmodel::vhsa(key, k, line + c, count));
        }
        if (k > 0 && !line.empty()) {
            std::string bad = line + c;
            bad[rng() % bad.size()] ^= 0x01;
            if (bad.find('\0') == std::string::npos) {
                EXPECT_EQ(sealmodel::vhsa(key, k, bad, count),
                          chsa(key, k, bad.substr(0, line.size()), count) == bad.substr(line.size()));
            }
        }
    }
}

TEST(LineSeal, LineCheckSplitsBodyAndCode)
{
    const std::string body = "0301010072SP350000";
    const std::string c = chsa("", 15, body, 3);
    struct Case {
        std::string sealed;
        int32_t k, count;
        bool passes;
    } cases[] = {
        {body + c, 15, 3, true},
        {body + c, 15, 4, false},                  // another line count
        {body + c, 14, 3, false},                  // another code length
        {body + c + " ", 15, 3, false},            // trailing blank
        {"X" + body + c, 15, 3, false},            // extra character in the body
        {chs("", 15, ""), 15, 0, true},            // just the code of the empty line
        {chs("", 15, "").substr(1), 15, 0, false}, // shorter than the code: all of it is code
        {"", 15, 0, false},
        {"anything", 0, 3, true}, // no code at all: nothing to disagree with
        {"anything", -4, 3, true},
    };
    for (const Case &t : cases)
        EXPECT_EQ(sealmodel::vhsa("", t.k, t.sealed, t.count), t.passes) << t.sealed;
    EXPECT_EQ(vhs(nullptr, 15, (body + chs("", 15, body)).c_str()), 1);
    EXPECT_EQ(vhs(nullptr, 15, nullptr), 0);
}

TEST(LineSeal, CountedKeyIsReadWithinItsText)
{
    const std::string sealed = "LINHA" + chs("chave", 15, "LINHA");
    // The count is the key's length; a larger count never reads past the NUL, a negative one is
    // the empty key.
    EXPECT_EQ(vhs(CountedKey("chave").get(), 15, sealed.c_str()), 1);
    EXPECT_EQ(vhs(CountedKey("chave", 1000000).get(), 15, sealed.c_str()), 1);
    EXPECT_EQ(vhs(CountedKey("chave", 3).get(), 15, ("LINHA" + chs("cha", 15, "LINHA")).c_str()), 1);
    EXPECT_EQ(vhs(CountedKey("xx", -7).get(), 15, ("LINHA" + chs("", 15, "LINHA")).c_str()), 1);
    char buf[16];
    EXPECT_EQ(vhs(DLLZORH2_counted_key(buf, sizeof buf, "chave"), 15, sealed.c_str()), 1);
    EXPECT_EQ(DLLZORH2_counted_key(buf, sizeof buf, "chave muito longa"), nullptr);
}

TEST(AmountCode, AllZeros)
{
    // W = 0: "0" behind 14 fillers at positions 1..14, the first filler next to the digit; table 1.
    const std::string code = amountCode(1, 2, 3, {0, 0, 0, 0, 0, 0, 0});
    std::string filled;
    for (int i = 14; i >= 1; --i)
        filled += kFiller[size_t(i - 1)];
    filled += '0';
    std::string expected;
    for (int i = 0; i < 15; ++i)
        expected += filled[size_t(std::stoi(std::string(SEAL_POSITION_TABLES[0] + 2 * i, 2)) - 1)];
    EXPECT_EQ(code, expected);
    EXPECT_EQ(std::count_if(code.begin(), code.end(), [](char ch) { return std::isdigit(uint8_t(ch)); }), 1);
}

TEST(AmountCode, Cases)
{
    const std::string base = amountCode(3, 5, 7, {10.5, 2, 0, 0, 1, 0.01, 99.99});
    EXPECT_NE(amountCode(3, 5, 8, {10.5, 2, 0, 0, 1, 0.01, 99.99}), base) << "c weighs an amount";
    EXPECT_NE(amountCode(3, 5, 7, {10.5, 2, 0, 0, 1, 0.02, 99.99}), base);
    // Hundredths are truncated toward zero: 0.299 and 0.291 are both 29 hundredths.
    EXPECT_EQ(amountCode(1, 1, 1, {0.299, 0, 0, 0, 0, 0, 0}), amountCode(1, 1, 1, {0.291, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(amountCode(1, 1, 1, {-0.299, 0, 0, 0, 0, 0, 0}), amountCode(1, 1, 1, {-0.291, 0, 0, 0, 0, 0, 0}));

    // A negative total still picks a table and fillers in range; its sign is part of the text.
    const std::string neg = amountCode(1, 1, 1, {-1, -2, -3, 0, 0, 0, 0});
    EXPECT_EQ(std::count(neg.begin(), neg.end(), '-'), 1);
    // A weighted sum of 15 digits or more leaves no room for fillers: the code is its digits.
    const std::string big = amountCode(1000, 0, 0, {1e11, 0, 0, 0, 0, 0, 0});
    EXPECT_TRUE(std::all_of(big.begin(), big.end(), [](char ch) { return std::isdigit(uint8_t(ch)); })) << big;
    // Values outside every range give a code, not a crash or undefined arithmetic.
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(amountCode(1, 1, 1, {nan, 0, 0, 0, 0, 0, 0}), amountCode(1, 1, 1, {0, 0, 0, 0, 0, 0, 0}));
    amountCode(std::numeric_limits<int32_t>::min(), -1, std::numeric_limits<int32_t>::max(),
               {inf, -inf, 1e300, -1e300, nan, 5e18, -5e18});
}

TEST(LineSeal, FixedDataNeverChanges)
{
    // Other systems check seals with these same constants: any change breaks every sealed file.
    EXPECT_EQ(chs("", 15, "0301010072000000001234500000000012345000000000123450001"),
              chs(SEAL_DEFAULT_KEY, 15, "0301010072000000001234500000000012345000000000123450001"));
    EXPECT_EQ(chsa("", 15, "0301010072000000001234500000000012345000000000123450001", 120), "\xD5"
                                                                                            "2k180U0#2\xEA"
                                                                                            "4K{\?");
    EXPECT_EQ(amountCode(1, 2, 3, {100.25, 7, 0, 3.5, 0, 1, 12}), "sgmLzSP^15[1E73");
    for (const char *table : SEAL_POSITION_TABLES) {
        std::string seen(15, '.');
        for (int i = 0; i < 15; ++i)
            seen[size_t(std::stoi(std::string(table + 2 * i, 2)) - 1)] = 'x';
        EXPECT_EQ(seen, std::string(15, 'x')) << table;
    }
    for (char ch : kAlphabet)
        EXPECT_TRUE(uint8_t(ch) > 32 && uint8_t(ch) != 127) << int(uint8_t(ch));
    for (char ch : kFiller)
        EXPECT_TRUE(std::isgraph(uint8_t(ch)) && !std::isdigit(uint8_t(ch)) && ch != '-');
}
