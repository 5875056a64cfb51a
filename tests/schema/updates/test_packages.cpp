/*
 * Checks that update packages unpack through Desempacota and are read through Le_Pacote. Every
 * shipped package must yield its expected files and stay in place. Wrong passwords, damaged or cut
 * archives, non-zip bytes, unknown encryption, unsafe member names, duplicate names and oversized
 * members must each be refused with a Portuguese sentence and leave no file behind. falhaDe runs a
 * call and returns the sentence it failed with, or an empty string when the call went through.
 * makeZip builds unencrypted archives with libzip when a test needs chosen members. PQXZEL_KEYS
 * and PQXZEL_UPDATE_DIR are set only around the calls that need them.
 */
#include "tests/schema/updates/UpdateFixture.h"

#include "schema/core/updates/PacoteAtualizacao.h"

#include <zip.h>

using namespace pqx;

namespace
{

// Index i here pairs with expected[i] in the first test, so a package added here needs its row of
// expected files there too.
const QStringList kPackages = {upd::kPacoteComplUF, upd::kPacoteIncremento, upd::kPacoteIncremento02, upd::kPacoteAnexo,
                               upd::kPacoteIncremento2026};

QByteArray readFile(const QString &p)
{
    QFile f(p);
    // An unreadable file yields an empty array rather than an error, so callers test isEmpty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An unencrypted archive with the given members, written with libzip.
void makeZip(const QString &path, const QList<QPair<QString, QByteArray>> &members)
{
    // Removing the old file, together with ZIP_TRUNCATE, keeps members of an earlier archive at
    // this path out of the new one.
    QFile::remove(path);
    int err = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    // A failed ASSERT here returns only from makeZip, not from the test, so the calling test goes
    // on and fails on its own checks.
    ASSERT_NE(z, nullptr);
    for (const auto &m : members) {
        // With freep 0, libzip neither copies nor frees the buffer and reads it at zip_close, so
        // the member arrays must live until then; the caller's list does.
        zip_source_t *s = zip_source_buffer(z, m.second.constData(), zip_uint64_t(m.second.size()), 0);
        ASSERT_GE(zip_file_add(z, m.first.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8), 0);
    }
    ASSERT_EQ(zip_close(z), 0);
}

} // namespace

using PackageTest = test::UpdateTest;

TEST_F(PackageTest, EveryShippedPackageUnpacksWithItsPasswordAndStays)
{
    const QStringList expected[] = {{upd::kComplementoUF},
                                    {upd::kIncrementoEstab, upd::kProcIncremento},
                                    {upd::kIncrementoEstab02},
                                    {upd::kComplementoAnexo},
                                    {upd::kIncrementoEstab2026}};
    for (int i = 0; i < kPackages.size(); ++i) {
        ship(kPackages[i] + QStringLiteral(".tmp"));
        AppContext c = ctx();
        ASSERT_EQ(falhaDe([&] { Desempacota(c, kPackages[i]); }), QString());
        for (const QString &f : expected[i]) {
            const QByteArray data = readFile(updateFilePath(f));
            EXPECT_TRUE(data.endsWith("\r\n")) << f.toStdString();
            EXPECT_GT(data.count('\n'), 50) << f.toStdString();
        }
        EXPECT_TRUE(QFile::exists(path(kPackages[i] + QStringLiteral(".tmp"))));
    }
    EXPECT_TRUE(texts().isEmpty());
}

// Each case overwrites the package with its bytes, unpacks it, and expects the common prefix plus
// its own fragment, with neither increment file written.
TEST_F(PackageTest, BadPackagesAreRefusedWithoutTouchingTheFolder)
{
    const QString pkg = upd::kPacoteIncremento, file = pkg + QStringLiteral(".tmp");
    // The intact bytes come from the build folder's copy, which the update folder's copy is then
    // overwritten from.
    const QByteArray good = readFile(QDir(test::binDir()).filePath(file));
    ASSERT_FALSE(good.isEmpty());
    QByteArray damaged = good;
    // Garbling 60 bytes inside the archive keeps its outer form, so the failure comes from reading
    // a member's content.
    for (int i = 200; i < 260; ++i)
        damaged[i] = char(damaged[i] ^ 0x5A);

    // wrong password: a keys file of our own with another password for this package
    const QString keys = path(QStringLiteral("keys.ini"));
    // The keys file gives this package a password other than its own; only the case with otherKeys
    // points PQXZEL_KEYS at it.
    write(QStringLiteral("keys.ini"), QStringLiteral("[PACOTES]\n%1=outrasenha1\n").arg(pkg).toLatin1());
    const struct {
        const char *what;
        QByteArray bytes;
        bool otherKeys;
        const char *message;
    } cases[] = {
        {"wrong password", good, true, "senha do pacote incorreta"},
        {"damaged member", damaged, false, "arquivo danificado"},
        {"cut archive", good.left(good.size() / 2), false, "arquivo danificado"},
        {"not a zip", QByteArray("isto nao e um pacote\r\n"), false, "arquivo danificado"},
        // a member flagged with strong encryption: refused before libzip half-opens it (it leaked)
        {"unknown encryption",
         QByteArray::fromBase64(
             "UEsDBBQACQAIAAB9jV32nQJLJwAAACAAAAAMABwAdGVtcDAwMDIudG1wVVQJAANPvB5rT7wea3V4CwABBAAAAAAEAAAAAI4VcEgOS6y4"
             "oSoUCG2Pvu+KYxXQwtOK32su/AHUfbrZZj9yNYz5VFBLBwj2nQJLJwAAACAAAABQSwECHgMUAEkACAAAfY1d9p0CSycAAAAgAAAADAAY"
             "AAAAAAABAAAApIEAAAAAdGVtcDAwMDIudG1wVVQFAANPvB5rdXgLAAEEAAAAAAQAAAAAUEsFBgAAAAABAAEAUgAAAH0AAAAAAA=="),
         false, "formato de compacta"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        t.dialogs().clearEntries();
        write(file, c.bytes);
        // The variable is set only for this one call and unset right after, so later cases read
        // the default keys.
        if (c.otherKeys) qputenv("PQXZEL_KEYS", keys.toLocal8Bit());
        AppContext ctxt = ctx();
        const QString said = falhaDe([&] { Desempacota(ctxt, pkg); });
        qunsetenv("PQXZEL_KEYS");
        EXPECT_TRUE(said.startsWith(QStringLiteral("Erro ao descompactar o arquivo: "))) << said.toStdString();
        EXPECT_TRUE(said.contains(QLatin1String(c.message))) << said.toStdString();
        // Checking both files shows a refused package extracts nothing, not even the members
        // before the fault.
        EXPECT_FALSE(QFile::exists(path(upd::kIncrementoEstab)));
        EXPECT_FALSE(QFile::exists(path(upd::kProcIncremento)));
    }
}

TEST_F(PackageTest, MissingPackageAndMissingPassword)
{
    AppContext c = ctx();
    // A missing package is for the user to put back; a missing password is a fault of the installation.
    bool recusa = false;
    // This package is never shipped in this test, so the missing-file path is taken and recusa
    // comes back true.
    EXPECT_EQ(falhaDe([&] { Desempacota(c, upd::kPacoteAnexo); }, &recusa),
              QStringLiteral("Arquivo de atualização não encontrado!\nFavor localizar o "
                             "temp0005lfc_anexo_20260601_dts.tmp"));
    EXPECT_TRUE(recusa);
    // No password is configured for this archive name, so unpacking stops at the password lookup.
    makeZip(path(QStringLiteral("temp0099_dts.tmp")), {{QStringLiteral("a.tmp"), QByteArray("1;2\r\n")}});
    // recusa is still true from the call above; reading false afterwards shows falhaDe writes the
    // flag on every call.
    const QString said = falhaDe([&] { Desempacota(c, QStringLiteral("temp0099_dts")); }, &recusa);
    EXPECT_TRUE(said.contains(QStringLiteral("senha do pacote temp0099_dts não configurada"))) << said.toStdString();
    EXPECT_FALSE(recusa);
    EXPECT_TRUE(texts().isEmpty());
}

// A member name must not lead out of the update folder.
TEST_F(PackageTest, MemberPathsCannotLeaveTheFolder)
{
    const QString pkg = upd::kPacoteAnexo;
    // A parent step, a subfolder and an absolute path are each refused; the valid member packed
    // beside them is not written either.
    for (const QString &evil :
         {QStringLiteral("../fora.txt"), QStringLiteral("sub/dentro.txt"), QStringLiteral("/tmp/abs.txt")}) {
        t.dialogs().clearEntries();
        makeZip(path(pkg + QStringLiteral(".tmp")),
                {{upd::kComplementoAnexo, QByteArray("x\r\n")}, {evil, QByteArray("y")}});
        AppContext c = ctx();
        const QString said = falhaDe([&] { Desempacota(c, pkg); });
        EXPECT_TRUE(said.contains(QStringLiteral("nome de arquivo inválido"))) << evil.toStdString();
        EXPECT_FALSE(QFile::exists(path(upd::kComplementoAnexo)));
        EXPECT_FALSE(QFile::exists(QDir(m_dir.path()).filePath(QStringLiteral("../fora.txt"))));
    }
}

// What one update folder's packages unpacked is never read for another folder's files.
TEST_F(PackageTest, UnpackedFilesBelongToTheirUpdateFolder)
{
    ship(upd::kPacoteAnexo + QStringLiteral(".tmp"));
    AppContext c = ctx();
    ASSERT_NO_THROW(Desempacota(c, upd::kPacoteAnexo));
    ASSERT_TRUE(QFile::exists(updateFilePath(upd::kComplementoAnexo)));
    QTemporaryDir other;
    // updateFilePath resolves against PQXZEL_UPDATE_DIR when called, so the same name now points
    // into an empty folder.
    qputenv("PQXZEL_UPDATE_DIR", other.path().toLocal8Bit());
    EXPECT_FALSE(QFile::exists(updateFilePath(upd::kComplementoAnexo)));
}

// Two members of one name gave libzip's English "File already exists"; a small member that
// expands to gigabytes filled the memory before the package was refused.
TEST_F(PackageTest, DuplicateAndHugeMembersAreRefusedByName)
{
    const QString dup = path(QStringLiteral("dup.zip"));
    makeZip(dup, {{QStringLiteral("a.tmp"), QByteArray("1;2\r\n")}, {QStringLiteral("b.tmp"), QByteArray("3;4\r\n")}});
    QFile f(dup);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // The two names have the same length, so replacing every occurrence renames the member in all
    // its headers without moving any offset in the archive.
    const QByteArray same = f.readAll().replace("b.tmp", "a.tmp");
    f.seek(0);
    f.write(same);
    f.close();
    QList<MembroPacote> out;
    // Le_Pacote returns its refusal as a string instead of throwing; the password is unused for
    // these unencrypted members.
    EXPECT_EQ(Le_Pacote(dup, "senha", out), QStringLiteral("o pacote traz duas vezes o arquivo a.tmp"));

    const QString huge = path(QStringLiteral("grande.zip"));
    // 65 MiB of one byte compresses to little, so only the expanded size, checked against a limit
    // below this, can refuse it.
    makeZip(huge, {{QStringLiteral("grande.tmp"), QByteArray(65 * 1024 * 1024, '0')}});
    out.clear();
    EXPECT_TRUE(Le_Pacote(huge, "senha", out)
                    .startsWith(QStringLiteral("o arquivo grande.tmp do pacote se expande a mais de")));
    // A refused package hands back no member at all.
    EXPECT_TRUE(out.isEmpty());
}
