// Safety copies before wholesale changes: the copy holds the database as it was and opens on its
// own, it can be put back, a copy that fails stops the work before anything changed, only the
// last few are kept, and scripted runs may go without.
#include "base/FileSystem.h"
#include "base/OutputFile.h"
#include "imports/core/KitImport.h"
#include "maintenance/core/BackupRestore.h"
#include "session/core/CopiaSeguranca.h"
#include "tests/imports/ImportFixture.h"
#include "tests/imports/KitFiles.h"

#include <QDir>
#include <QFile>

#include <cerrno>

using namespace pqx;
using namespace pqx::test;

namespace
{

// Progress sink that reports cancellation once any positive progress value arrives, so a copy is
// cancelled after its first progress report rather than before it starts.
class CancelAfter : public NullProgress
{
public:
    // Each call overwrites the flag, so a later setValue(0) would clear the cancellation again.
    void setValue(qint64 v) override { m_cancel = v > 0; }
    bool cancelled() const override { return m_cancel; }

private:
    bool m_cancel = false;
};

class SafetyCopyTest : public ImportTest
{
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        // The database and the session get the same competence, and the user is fixed, so each
        // copy's recorded competence and user can be checked.
        exec(QStringLiteral("UPDATE S_CTR SET CTR_MVM = '202603'"));
        session.Competencia_Atual = QStringLiteral("202603");
        session.LM_USERNAME = QStringLiteral("MESTRE");
    }
    QString banco() { return dm->db().name(); }
    // Folder holding the safety copies of the database that banco() names.
    QString pasta() { return Pasta_Copias(banco()); }
    // Every file in the copies' folder, hidden ones (temporaries) included, but the turn marker.
    QStringList arquivos()
    {
        // QDir::Hidden is needed because temporaries start with a dot and would otherwise go
        // uncounted when checking that nothing was left behind.
        QStringList l = QDir(pasta()).entryList(QDir::Files | QDir::Hidden);
        l.removeAll(QStringLiteral(".copia-em-andamento"));
        return l;
    }
    // Opens the given file as a separate database with the test database's credentials and counts
    // the table's rows read-only; returns -1 if the count yields no row.
    int linhasDe(const QString &arquivo, const QString &tabela)
    {
        Database db;
        db.setName(arquivo);
        db.setCredentials(dm->db().credentials());
        db.open();
        int n = -1;
        {
            Transaction tr(db, Transaction::Acesso::Leitura);
            Query q(tr, QStringLiteral("SELECT COUNT(*) FROM ") + tabela);
            if (q.first()) n = q.value(0).toInt();
            // The query is closed inside the block so the transaction ends before db.close() runs.
            q.close();
        }
        db.close();
        return n;
    }
    // Makes a copy tagged Correcao with a no-op progress; the result is empty when copies are
    // switched off with Define_Copia_Seguranca(false).
    std::optional<CopiaSeguranca> copia()
    {
        NullProgress p;
        AppContext c = ctx();
        return Faz_Copia_Seguranca(c, OperacaoCopia::Correcao, p);
    }
};

TEST_F(SafetyCopyTest, ACopyBeforeAKitImportHoldsTheDatabaseAsItWasAndPutsItBack)
{
    // A row with a distinctive PA_DC lets the restore be checked by content as well as by count.
    exec(
        QStringLiteral("INSERT INTO S_PA (PA_CMP, PA_ID, PA_DV, PA_DC) VALUES ('202603', '099999999', '1', 'ANTIGO')"));
    const int antes = count(QStringLiteral("S_PA"));
    Kit().write(dir());
    NullProgress a, b;
    AppContext c = ctx();
    ASSERT_NO_THROW(Importa_Tabelas_KWT(c, dir(), {a, b}));
    // The import must change S_PA, or the copy's count could not be told apart from the current
    // one.
    ASSERT_NE(count(QStringLiteral("S_PA")), antes);

    const QList<CopiaSeguranca> lista = Lista_Copias_Seguranca(banco());
    ASSERT_EQ(lista.size(), 1);
    EXPECT_EQ(lista.first().numero, 1);
    EXPECT_EQ(lista.first().operacao, OperacaoCopia::Kit);
    EXPECT_EQ(lista.first().competencia, QStringLiteral("202603"));
    EXPECT_EQ(lista.first().usuario, QStringLiteral("MESTRE"));
    EXPECT_EQ(lista.first().tamanho, QFileInfo(lista.first().arquivo).size());
    // 0600 means the copy file is readable and writable only by its owner.
    EXPECT_EQ(fs::modeOf(lista.first().arquivo), 0600);
    // The engine's lock is off again and its file of changes gone; the copy opens on its own.
    EXPECT_EQ(scalar(QStringLiteral("SELECT MON$BACKUP_STATE FROM MON$DATABASE")), QStringLiteral("0"));
    // No .delta file beside the database means the engine is no longer holding changes aside after
    // the copy.
    EXPECT_FALSE(QFile::exists(banco() + QStringLiteral(".delta")));
    EXPECT_EQ(linhasDe(lista.first().arquivo, QStringLiteral("S_PA")), antes);

    NullProgress p;
    // The restore itself copies the current database first, which is why two copies are listed
    // afterwards.
    ASSERT_NO_THROW(restoreSafetyCopy(c, lista.first(), {}, p));
    EXPECT_EQ(count(QStringLiteral("S_PA")), antes);
    EXPECT_EQ(scalar(QStringLiteral("SELECT PA_DC FROM S_PA WHERE PA_ID = '099999999'")), QStringLiteral("ANTIGO"));
    // What the restore replaced is a copy of its own.
    const QList<CopiaSeguranca> depois = Lista_Copias_Seguranca(banco());
    ASSERT_EQ(depois.size(), 2);
    EXPECT_EQ(depois.first().operacao, OperacaoCopia::Restauracao);
    // The Restauracao copy holds the imported rows, so its S_PA count differs from the pre-import
    // one.
    EXPECT_NE(linhasDe(depois.first().arquivo, QStringLiteral("S_PA")), antes);
}

// The upgrade at start copies before the session knows its competence: the database says it.
TEST_F(SafetyCopyTest, ACopyBeforeTheSessionIsLoadedNamesTheDatabasesCompetence)
{
    // With no session competence, the copy must take 202603 from S_CTR as SetUp set it.
    session.Competencia_Atual.clear();
    ASSERT_TRUE(copia().has_value());
    EXPECT_EQ(Lista_Copias_Seguranca(banco()).first().competencia, QStringLiteral("202603"));
}

TEST_F(SafetyCopyTest, ACopyThatFailsStopsTheImportWithNothingChanged)
{
    Kit().write(dir());
    const QStringList antes = rows(QStringLiteral("SELECT * FROM S_PA ORDER BY 1, 2"));
    // One failure case: the output step to fail, the errno to inject, and a phrase the error
    // message must contain.
    struct Caso {
        const char *nome;
        OutputStep passo;
        int erro;
        const char *frase;
    };
    // Disk full is injected on a write, permission denied on a create; the second message is only
    // required to name the copies folder.
    for (const Caso &k : {Caso{"disco cheio", OutputStep::Write, ENOSPC, "O disco está cheio"},
                          Caso{"sem permissão", OutputStep::Create, EACCES, "copias"}}) {
        SCOPED_TRACE(k.nome);
        OutputFaultScope falha([&](OutputStep passo, const QString &alvo, qint64) {
            // Only writes under /copias/ fail, and 0 lets every other output proceed, so the
            // failure is the copy's alone.
            return passo == k.passo && alvo.contains(QStringLiteral("/copias/")) ? k.erro : 0;
        });
        NullProgress a, b;
        AppContext c = ctx();
        try {
            Importa_Tabelas_KWT(c, dir(), {a, b});
            ADD_FAILURE() << "the import went on without its copy";
        } catch (const Falha &e) {
            EXPECT_TRUE(e.message().startsWith(
                QStringLiteral("Não foi possível fazer a cópia de segurança do banco de dados: ")))
                << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(k.frase))) << e.message().toStdString();
        }
        // Rows, engine backup state and the copies folder are all as before, so nothing is left
        // half done.
        EXPECT_EQ(rows(QStringLiteral("SELECT * FROM S_PA ORDER BY 1, 2")), antes);
        EXPECT_EQ(scalar(QStringLiteral("SELECT MON$BACKUP_STATE FROM MON$DATABASE")), QStringLiteral("0"));
        EXPECT_TRUE(arquivos().isEmpty()) << arquivos().join(QLatin1Char(' ')).toStdString();
    }

    // A cancel during the copy leaves no partial copy either.
    CancelAfter cancela;
    AppContext c = ctx();
    // CancelAfter turns the copy's first positive progress report into a cancel, which must
    // surface as Cancelado.
    EXPECT_THROW(Faz_Copia_Seguranca(c, OperacaoCopia::Kit, cancela), Cancelado);
    EXPECT_TRUE(arquivos().isEmpty()) << arquivos().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT MON$BACKUP_STATE FROM MON$DATABASE")), QStringLiteral("0"));
}

TEST_F(SafetyCopyTest, KeepsTheLastThreeAndScriptedRunsMayGoWithout)
{
    QStringList feitas;
    for (int i = 0; i < 4; ++i) {
        const auto c = copia();
        ASSERT_TRUE(c.has_value());
        // Prepending keeps feitas newest first, in the same order Lista_Copias_Seguranca returns.
        feitas.prepend(c->arquivo);
    }
    QStringList listadas;
    for (const CopiaSeguranca &c : Lista_Copias_Seguranca(banco()))
        listadas << c.arquivo;
    EXPECT_EQ(listadas, feitas.mid(0, 3)); // newest first; the oldest went with its description
    // Three kept copies leave six files, two per copy.
    EXPECT_EQ(arquivos().size(), 6);
    // Copy numbers run from 1 for the newest, so with three kept, number 4 is refused.
    EXPECT_THROW(Copia_Seguranca_Numero(banco(), 4), Recusa);

    Define_Copia_Seguranca(false);
    EXPECT_FALSE(copia().has_value());
    EXPECT_EQ(arquivos().size(), 6);
    Define_Copia_Seguranca(true);

    // The command line: --sem-copia after the command or before it; copies and restore --copia.
    EXPECT_EQ(cli({QStringLiteral("fix-level"), QStringLiteral("--sem-copia")}).rc, 0);
    EXPECT_EQ(cli({QStringLiteral("--sem-copia"), QStringLiteral("fix-level")}).rc, 0);
    // Neither --sem-copia run added a copy: the newest is still the last one made in the loop.
    EXPECT_EQ(Lista_Copias_Seguranca(banco()).first().arquivo, feitas.first());
    // Without the flag a copy is made, and the oldest is pruned to keep three.
    EXPECT_EQ(cli({QStringLiteral("fix-level")}).rc, 0);
    const CliRun lista = cli({QStringLiteral("copies")});
    EXPECT_EQ(lista.rc, 0);
    EXPECT_TRUE(lista.out.startsWith(QStringLiteral("1  "))) << lista.out.toStdString();
    EXPECT_TRUE(lista.out.contains(OperacaoCopia::Correcao)) << lista.out.toStdString();
    // One output line per kept copy.
    EXPECT_EQ(lista.out.count(QLatin1Char('\n')), 3);
    const CliRun volta = cli({QStringLiteral("restore"), QStringLiteral("--copia"), QStringLiteral("2")});
    EXPECT_EQ(volta.rc, 0) << volta.err.toStdString();
    // No copy numbered 9 exists, so the restore fails with exit code 1.
    EXPECT_EQ(cli({QStringLiteral("restore"), QStringLiteral("--copia"), QStringLiteral("9")}).rc, 1);
}

} // namespace
