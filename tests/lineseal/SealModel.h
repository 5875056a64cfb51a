/*
 * sum adds, for each 1-based position of the line, the position times the line byte plus the key
 * byte, then the line count, and keeps the total in 32 bits after each step. code turns that sum
 * into a code of the asked length. The other helpers pass keys to the library exports as a
 * length-prefixed short string or a counted key, so tests can compare the library with the model.
 */
#pragma once
// A plain, slow transcription of the seal rules, step by step, used to check the library's
// streaming implementation. It shares only the fixed data with the library.
#include "DLLZORH2.h"
#include "seal_data.h"

#include <cstdint>
#include <string>

namespace sealmodel
{

inline std::string effectiveKey(const std::string &key)
{
    // Empty and all-blank keys both have no non-blank character and select the default; any other
    // key is used as given, blanks included.
    return key.find_first_not_of(' ') == std::string::npos ? std::string(SEAL_DEFAULT_KEY) : key;
}

inline int32_t sum(const std::string &rawKey, const std::string &line, int32_t lineCount)
{
    const std::string key = effectiveKey(rawKey);
    std::string repeated;
    while (repeated.size() < line.size())
        repeated += key;
    int64_t s = 0;
    for (size_t i = 1; i <= line.size(); ++i) {
        s += int64_t(i) * (uint8_t(line[i - 1]) + uint8_t(repeated[i - 1])) + lineCount;
        s = int64_t(int32_t(uint32_t(uint64_t(s)))); // held in 32 bits all along
    }
    return int32_t(s);
}

inline std::string code(const std::string &key, int32_t codeLength, const std::string &line, int32_t lineCount)
{
    const int32_t s = sum(key, line, lineCount);
    const std::string d = std::to_string(s);
    if (int64_t(d.size()) >= codeLength) return codeLength <= 0 ? std::string() : d.substr(0, size_t(codeLength));
    // Adding the modulus before the second % keeps the step positive for negative sums.
    const int64_t step = ((s % SEAL_STEP_MODULUS) + SEAL_STEP_MODULUS) % SEAL_STEP_MODULUS + 1;
    std::string built;
    int64_t p = step, q = 1;
    // Alphabet characters at step, 2·step and so on alternate with the digits. A sum of 131 with
    // step 2 gives alphabet[1], '1', alphabet[3], '3', alphabet[5], '1', then only alphabet
    // characters. The loop stops once neither source adds one, so a huge length cannot hang.
    while (int64_t(built.size()) <= codeLength) {
        const size_t before = built.size();
        if (p <= SEAL_CODE_ALPHABET_LEN) {
            built += SEAL_CODE_ALPHABET[p - 1];
            p += step;
        }
        if (q <= int64_t(d.size())) {
            built += d[size_t(q - 1)];
            ++q;
        }
        if (built.size() == before) break;
    }
    built = built.substr(0, size_t(codeLength));
    // 255 is the most a one-byte length prefix can count.
    return built.substr(0, 255);
}

// Library calls with std::string in and out.
inline std::string shortString(const std::string &s) { return std::string(1, char(s.size())) + s; }

inline std::string chsa(const std::string &key, int32_t codeLength, const std::string &line, int32_t count)
{
    const std::string k = shortString(key);
    unsigned char result[256];
    ::chsa(reinterpret_cast<const unsigned char *>(k.data()), codeLength, line.c_str(), count, result);
    return std::string(reinterpret_cast<const char *>(result + 1), result[0]);
}

inline std::string chs(const std::string &key, int32_t codeLength, const std::string &line)
{
    const std::string k = shortString(key);
    unsigned char result[256];
    ::chs(reinterpret_cast<const unsigned char *>(k.data()), codeLength, line.c_str(), result);
    return std::string(reinterpret_cast<const char *>(result + 1), result[0]);
}

// The counted form: the 32-bit count just before the first character.
struct CountedKey {
    explicit CountedKey(const std::string &key) : CountedKey(key, int32_t(key.size())) {}
    CountedKey(const std::string &key, int32_t n)
    {
        // The count's bytes in native order, then the key and a NUL. n may differ from the key's
        // length, and get() points just past the count.
        buf.assign(reinterpret_cast<const char *>(&n), 4);
        buf += key;
        buf += '\0';
    }
    const char *get() const { return buf.data() + 4; }
    std::string buf;
};

inline bool vhsa(const std::string &key, int32_t codeLength, const std::string &line, int32_t count)
{
    const CountedKey k(key);
    return ::vhsa(k.get(), codeLength, line.c_str(), count) == 1;
}

} // namespace sealmodel
