// Sealing and checking files in place.
#include "SealModel.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace sealmodel;

namespace
{

// Each test gets its own folder made by mkdtemp, with a tmp subfolder that TMPDIR points at while
// the test runs. The tests can then look inside the folder that sealing uses for temporary files,
// point TMPDIR at a missing folder to make sealing fail, and have everything removed in TearDown.
class SealFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the trailing XXXXXX in place, so the template must be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/lineseal-test-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        tmpDir = dir / "tmp";
        fs::create_directory(tmpDir);
        // The old TMPDIR is saved so TearDown can put it back; an empty oldTmp is treated as "was
        // not set".
        const char *old = getenv("TMPDIR");
        if (old) oldTmp = old;
        setenv("TMPDIR", tmpDir.c_str(), 1);
    }
    void TearDown() override
    {
        if (oldTmp.empty())
            unsetenv("TMPDIR");
        else
            setenv("TMPDIR", oldTmp.c_str(), 1);
        // TMPDIR is restored before the folder it pointed into is deleted.
        fs::remove_all(dir);
    }

    std::string write(const std::string &name, const std::string &content)
    {
        const fs::path p = dir / name;
        // Binary mode keeps "\r\n" and other bytes exactly as given. The temporary stream closes
        // at the end of the statement, so the file is complete before the path is returned.
        std::ofstream(p, std::ios::binary) << content;
        return p.string();
    }
    static std::string read(const std::string &path)
    {
        std::ifstream f(path, std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
    // Returns whatever cha returns; the tests expect 1 when the file was sealed and 0 when it was
    // not.
    static int32_t seal(const std::string &path, const std::string &key = "", int32_t k = 15)
    {
        const std::string sk = shortString(key);
        return cha(reinterpret_cast<const unsigned char *>(sk.data()), k, path.c_str());
    }
    static int32_t check(const std::string &path, const std::string &key = "", int32_t k = 15)
    {
        const std::string sk = shortString(key);
        // errno is set to a value no call would leave, so a later errno check shows what vha
        // itself stored (0 for a refused file, an error code for an unreadable one).
        errno = 12345;
        return vha(reinterpret_cast<const unsigned char *>(sk.data()), k, path.c_str());
    }
    // What the sealed file must hold: each line, its code for that many lines, CR LF.
    static std::string sealedForm(const std::vector<std::string> &lines, const std::string &key = "", int32_t k = 15)
    {
        std::string out;
        for (const std::string &l : lines)
            out += l + code(key, k, l, int32_t(lines.size())) + "\r\n";
        return out;
    }

    fs::path dir, tmpDir;
    std::string oldTmp;
};

} // namespace

TEST_F(SealFile, ThreeLinesSealedCheckedAndTampered)
{
    const std::string path =
        write("valores.vtp", "0301010072 PRIMEIRA\r\n0301010080 SEGUNDA\r\n0301010099 TERCEIRA\r\n");
    ASSERT_EQ(seal(path), 1);
    const std::string sealed = read(path);
    EXPECT_EQ(sealed, sealedForm({"0301010072 PRIMEIRA", "0301010080 SEGUNDA", "0301010099 TERCEIRA"}));
    EXPECT_EQ(check(path), 1);
    EXPECT_EQ(check(path, "outra chave"), 0);
    EXPECT_EQ(errno, 0) << "a failed check of a readable file is not an I/O error";
    EXPECT_EQ(check(path, "", 14), 0);

    const size_t line2 = sealed.find("\r\n") + 2, line3 = sealed.find("\r\n", line2) + 2;
    const std::string first = sealed.substr(0, line2);
    auto flip = [&](size_t at) {
        std::string s = sealed;
        // Any byte other than '7' becomes '7' and '7' becomes '8', so each variant differs from
        // the sealed file in exactly one byte; for example, offset 3 holds '1' and becomes '7'.
        s[at] = s[at] == '7' ? '8' : '7';
        return s;
    };
    const struct {
        const char *what;
        std::string content;
    } tampered[] = {
        {"body of line 1", flip(3)},     {"code of line 2", flip(line3 - 3)},
        {"body of line 3", flip(line3)}, {"line 2 removed", sealed.substr(0, line2) + sealed.substr(line3)},
        {"line added", sealed + first},  {"blank line added", sealed + "\r\n"},
    };
    // Every variant overwrites the same file. A result of 0 with errno 0 shows the file was read
    // and refused, not that it failed to open.
    for (const auto &t : tampered) {
        const std::string p = write("t.vtp", t.content);
        EXPECT_EQ(check(p), 0) << t.what;
        EXPECT_EQ(errno, 0) << t.what;
    }
}

TEST_F(SealFile, SameLineInFilesOfDifferentLineCounts)
{
    const std::string one = write("um.txt", "MESMA LINHA\r\n");
    const std::string two = write("dois.txt", "MESMA LINHA\r\nMESMA LINHA\r\n");
    ASSERT_EQ(seal(one), 1);
    ASSERT_EQ(seal(two), 1);
    const std::string a = read(one), b = read(two);
    // The first lines of the two sealed files have the same text but different codes, because one
    // file has 1 line and the other has 2.
    EXPECT_NE(a.substr(0, a.find("\r\n")), b.substr(0, b.find("\r\n")));
    EXPECT_EQ(check(one), 1);
    EXPECT_EQ(check(two), 1);
}

TEST_F(SealFile, LineEndsAndLineCounts)
{
    const struct {
        const char *what;
        std::string content;
        std::vector<std::string> lines;
    } cases[] = {
        {"empty file is one empty line", "", {""}},
        {"a lone line end", "\n", {""}},
        {"last line without line end", "A\r\nB", {"A", "B"}},
        {"LF only", "A\nB\n", {"A", "B"}},
        {"empty line inside", "A\r\n\r\nB\n", {"A", "", "B"}},
        {"CR inside a line is text", "A\rB\r\n", {"A\rB"}},
        {"CR at the very end is text", "A\nB\r", {"A", "B\r"}},
        {"bytes above 127 and NUL", std::string("\xC7\xC3O\0X\r\n\xFF", 8), {std::string("\xC7\xC3O\0X", 5), "\xFF"}},
    };
    for (const auto &c : cases) {
        const std::string path = write("f.txt", c.content);
        ASSERT_EQ(seal(path), 1) << c.what;
        EXPECT_EQ(read(path), sealedForm(c.lines)) << c.what;
        EXPECT_EQ(check(path), 1) << c.what;
    }
}

TEST_F(SealFile, LargeFileAcrossReadBoundaries)
{
    // A fixed seed gives the same content on every run. Lines are 0 to 119 printable ASCII
    // characters, and every third line (i % 3 == 0) ends in LF only.
    std::mt19937 rng(71);
    std::vector<std::string> lines;
    std::string content;
    for (int i = 0; i < 40000; ++i) {
        std::string l(rng() % 120, ' ');
        for (char &ch : l)
            ch = char(' ' + rng() % 95);
        if (i == 20000) l = std::string(700000, 'L'); // longer than any read buffer
        content += l + (i % 3 ? "\r\n" : "\n");
        lines.push_back(l);
    }
    const std::string path = write("grande.txt", content);
    ASSERT_EQ(seal(path, "chave de teste"), 1);
    EXPECT_EQ(read(path), sealedForm(lines, "chave de teste"));
    EXPECT_EQ(check(path, "chave de teste"), 1);
}

TEST_F(SealFile, UnreadableFilesFailWithTheirError)
{
    // Each failure returns 0 with errno set by the failed open: ENOENT for a missing path and
    // EISDIR for a folder.
    EXPECT_EQ(seal((dir / "nao-existe.txt").string()), 0);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(check((dir / "nao-existe.txt").string()), 0);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(seal(dir.string()), 0);
    EXPECT_EQ(errno, EISDIR);
    EXPECT_EQ(check(dir.string()), 0);
    EXPECT_EQ(errno, EISDIR);
    const std::string fifo = (dir / "fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(check(fifo), 0) << "a pipe cannot be read twice; it must not block either";
    EXPECT_EQ(cha(nullptr, 15, nullptr), 0);
    EXPECT_EQ(vha(nullptr, 15, nullptr), 0);
}

TEST_F(SealFile, OriginalUntouchedWhenSealingFails)
{
    const std::string original = "LINHA 1\r\nLINHA 2\r\n";
    const std::string path = write("v.vtp", original);
    // With TMPDIR pointing at a folder that does not exist, sealing fails with ENOENT and the file
    // keeps its bytes. This shows that the sealed copy is written in TMPDIR before the original is
    // replaced.
    setenv("TMPDIR", (dir / "sem-pasta").c_str(), 1);
    EXPECT_EQ(seal(path), 0);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(read(path), original);

    if (geteuid() != 0) { // root writes through any permission
        setenv("TMPDIR", tmpDir.c_str(), 1);
        chmod(path.c_str(), 0444);
        EXPECT_EQ(seal(path), 0);
        EXPECT_EQ(errno, EACCES);
        EXPECT_EQ(read(path), original);
        // The file was never sealed, so the check also refuses it.
        EXPECT_EQ(check(path), 0);
    }
}

TEST_F(SealFile, TemporaryFileIsExclusiveAndRemoved)
{
    // Links with the names the time stamp gives in the next seconds, pointing at a file that
    // must survive: the seal must neither follow nor reuse them.
    const std::string victim = write("victim.txt", "NAO MEXER\n");
    std::vector<fs::path> links;
    const time_t now = time(nullptr);
    for (int s = 0; s < 5; ++s) {
        const time_t t = now + s;
        struct tm tm;
        localtime_r(&t, &tm);
        // For day 5, month 3 and 14:07:09 the stamp is 503140709, which the format below turns
        // into the name img1DFD5165.
        const unsigned long stamp = tm.tm_mday * 100000000ul + (tm.tm_mon + 1) * 1000000ul + tm.tm_hour * 10000ul +
                                    tm.tm_min * 100ul + unsigned(tm.tm_sec);
        char name[32];
        snprintf(name, sizeof name, "img%08lX", stamp);
        links.push_back(tmpDir / name);
        fs::create_symlink(victim, links.back());
    }
    const std::string path = write("v.vtp", "A\r\nB\r\n");
    ASSERT_EQ(seal(path), 1);
    EXPECT_EQ(read(victim), "NAO MEXER\n");
    EXPECT_EQ(read(path), sealedForm({"A", "B"}));
    // Only entries that are not symlinks are counted, so any file left behind by sealing makes the
    // count non-zero while the planted links are ignored.
    size_t left = 0;
    for (const auto &e : fs::directory_iterator(tmpDir))
        left += e.is_symlink() ? 0 : 1;
    EXPECT_EQ(left, 0u) << "the temporary copy is removed";
    for (const auto &l : links)
        EXPECT_TRUE(fs::is_symlink(l));
}
