// The in-memory road must answer exactly as the database road, on generated data rich in edge cases.
#include "RulesFixture.h"
#include "db/core/DbError.h"
#include "programming/core/Eligibility.h"
#include "programming/core/ProgramModel.h"
#include "schema/core/updates/ValueCodec.h"
#include "tests/support/RealSchema.h"

using namespace pqx;
using namespace pqx::test;

namespace
{

// Bools become "1" or "0" so that every answer can be joined into one text and compared as plain
// strings.
QString b(bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); }

// Every answer the rules give for one procedure and establishment, as one text.
QString answers(RuleSource &s, const QString &code, const QString &estab, const QString &cmp)
{
    QStringList a;
    // This one lookup of the establishment is reused by Pode_Programar and Financiamento_Aba
    // below, so both roads feed those two functions the same establishment data.
    const DadosEstabelecimento d = s.Dados_Estabelecimento(estab, cmp);
    a << b(d.encontrado) + d.tipoPrestador + d.nivelHierarquia + b(d.ha0203) + b(d.ha3202) + b(d.ha3203) + b(d.ha3801);
    // The service answer is kept so Compativel_CBO can be asked both with it and with false, which
    // covers both forms of that call.
    const bool srv = s.Compativel_Servico(code, estab, cmp);
    a << b(srv) << b(s.Compativel_Habilitacao(code, estab, cmp)) << b(s.Compativel_CBO(code, estab, cmp, srv))
      << b(s.Compativel_CBO(code, estab, cmp, false)) << b(s.Compativel_Tipo_Prestador(code, estab, cmp, QString()))
      << b(s.Compativel_Tipo_Prestador(code, estab, cmp, QStringLiteral("03")));
    // Each of the three financing kinds is asked in turn, so a difference in any one of them
    // changes the joined text.
    for (const char *f : {"PAB", "MAC", "FAEC"})
        a << b(s.Compativel_Gestao(code, cmp, QLatin1String(f)));
    a << s.Financiamento_Procedimento(cmp, code, estab) << b(s.Exige_So_3802_3806(code, cmp))
      << b(s.Eh_CNRAC(code, cmp)) << b(s.Eh_Eletiva(cmp, code))
      << QString::number(s.Capacidade_Instalada(code, estab, cmp));
    // Each listed rule code is asked, so a rule present on one road and absent on the other shows
    // as a differing flag.
    for (const char *r : {"0002", "0004", "0005", "0010", "0012", "9999"})
        a << b(s.Tem_Regra(code, cmp, QLatin1String(r)));
    a << b(s.Proc_Exige_1515_3805(code, cmp)) << b(s.Estab_Tem_1515_3805(estab, cmp))
      << b(s.Secundario_Detalhe_053(code, cmp));
    // Four decimals fix the text form of each decimal value, so two values that are equal also
    // print the same.
    a << s.Percentual_Incremento(code, estab, cmp).format(4);
    // Each value is asked under three keys, "X" among them.
    for (const char *k : {"TOTAL", "SA", "X"}) {
        a << s.Valor_Local_Procedimento(cmp, code, QLatin1String(k)).format(4)
          << s.Valor_Tabela_Procedimento(cmp, code, QLatin1String(k)).format(4);
    }
    a << s.Descricao_Procedimento(code, cmp);
    // Incremento_Estabelecimento takes only the code, so it is asked after this load for the
    // establishment, and the warnings from reading are part of the answer.
    const QList<Aviso> leitura = s.Carrega_Incremento_Estabelecimento(estab, cmp);
    for (const Aviso &l : leitura)
        a << l.texto;
    a << s.Incremento_Estabelecimento(code);
    for (const char *f : {"PAB", "MAC", "FAEC"}) {
        const QString fin = QLatin1String(f);
        // A fresh rejection list for each financing kind keeps one kind's messages out of the next
        // kind's answer.
        ListaRejeicoes l;
        a << b(Pode_Programar(s, code, estab, fin, QStringLiteral("D"), cmp, d, l));
        for (const Rejeicao &r : l)
            a << r.mensagem;
        const ResultadoAba t = Financiamento_Aba(s, fin, code, estab, cmp, d);
        a << b(t.aceito) << t.mensagem;
        a << Incremento_Procedimento(s, fin, code, estab, cmp).format(4)
          << Valor_Unitario_Programacao(s, fin, cmp, code).format(4);
    }
    // The pipe-joined text makes an ASSERT_EQ failure show the whole answer set of both roads side
    // by side.
    return a.join(QLatin1Char('|'));
}

// The procedure table as the possible lists read it, one text per row.
QStringList tabela(RuleSource &s, const QString &cmp)
{
    QStringList out;
    const TabelaPA t = s.Tabela_Procedimentos(cmp);
    // Each row is flattened to one text with detalhe053 as "1" or "0", so whole tables compare as
    // string lists.
    for (const LinhaTabelaPA &l : *t)
        out << QStringList{l.id, l.dc, l.ctf, l.cnrac, l.eletiva, l.doc, b(l.detalhe053)}.join(QLatin1Char('|'));
    return out;
}

// The fixture is renamed so the tests are reported under this suite's name.
class Equivalence : public RulesDb
{
};

TEST_F(Equivalence, BothRoadsGiveTheSameAnswers)
{
    // Each set is a list of competences, whether codes have nine characters, and the seed for the
    // generated data.
    struct Set {
        QStringList cmps;
        bool nine;
        uint32_t seed;
    };
    // The first set spans six competences with nine-character codes and seed 7; the second has one
    // competence with seven-character codes and seed 11.
    const Set sets[] = {
        {{QStringLiteral("200809"), QStringLiteral("201412"), QStringLiteral("202210"), QStringLiteral("202302"),
          QStringLiteral("202507"), QStringLiteral("202603")},
         true,
         7},
        {{QStringLiteral("200712")}, false, 11},
    };
    for (const Set &set : sets) {
        // The keys are built as cmp + cond + estab + "|" + code, and the same form is used to look
        // the answers up in the at-once pass.
        QHash<QString, QString> esperados; // cmp|cond|estab|code: the database road's answers
        QHash<QString, QStringList> tabelas;
        TestDb db;
        AppContext c = db.ctx();
        createRulesTables(db.tx());
        db.session().Estado_Sistema = QStringLiteral("5.00.A");
        db.session().Competencia_Atual = QStringLiteral("202603");
        db.session().Condicao_Gestao = QStringLiteral("PA");
        GenParams p;
        p.competencias = set.cmps;
        p.procedimentos = 90;
        p.estabelecimentos = 5;
        p.nineChars = set.nine;
        p.seed = set.seed;
        const GenResult g = generateRulesData(db.tx(), p);
        // Establishment increments: one good, one for another establishment, one damaged.
        ValueCodecKeys k;
        // These are the same four numbers later given to setCodecKeys on every road, so the
        // encoded increments decode alike on each.
        k.oddMul = 3, k.oddAdd = 7, k.evenMul = 5, k.evenAdd = 11;
        // All three rows share one CO_IBGE and the range 200001 to 999999, so every tested
        // competence falls inside it.
        const QVariantList incs[] = {
            {QStringLiteral("355030"), g.estabs.at(0), Codifica_Valor(g.estabs.at(0) + QStringLiteral("075"), k)},
            {QStringLiteral("355030"), g.estabs.at(1), Codifica_Valor(QStringLiteral("3550309999999050"), k)},
            {QStringLiteral("355030"), g.estabs.at(2), QStringLiteral("\x05\x7f?")},
        };
        for (const QVariantList &v : incs)
            execSql(db.tx(),
                    QStringLiteral("insert into S_ESTAB_INC (CO_IBGE, CO_RZOL, NU_INCREMENTO, COMP_INI, COMP_FIM)"
                                   " values (:A, :B, :C, '200001', '999999')"),
                    v);
        // Each establishment gets habilitation 3807 whose start and end are both 190001, a range
        // ending before every tested competence; the key is the first six characters of the
        // establishment code.
        for (const QString &e : g.estabs)
            execSql(db.tx(),
                    QStringLiteral("insert into S_UPSHA (UPSHA_UPS, UPSHA_HA, UPSHA_INI, UPSHA_FIM) values (:U, "
                                   "'3807', '190001', '190001')"),
                    {e.left(6)});
        // The data is committed before any road is built, so the SQL road and the caches read the
        // same rows.
        db.tx().commit();

        SqlRules sql(c);
        RulesCache cache(c), lote(c); // lote: the establishments read in one go, as a batch does
        sql.setCodecKeys(3, 7, 5, 11);
        cache.setCodecKeys(3, 7, 5, 11);
        lote.setCodecKeys(3, 7, 5, 11);
        QStringList codes = g.codes;
        // The added codes have the length of the set's codes (nine or seven characters): one of
        // all nines, and one made of the first code's five-character prefix padded with zeros.
        codes << (set.nine ? QStringLiteral("099999999") : QStringLiteral("9999999"))
              << g.codes.first().left(5) + QString(set.nine ? 4 : 2, QLatin1Char('0'))
              << g.codes.first() + QStringLiteral("7"); // with its check digit: no such code
        QStringList estabs = g.estabs;
        estabs << QStringLiteral("9999999") << g.estabs.first() + QStringLiteral("1"); // unknown; too long
        for (const QString &cmp : set.cmps) {
            // Preloading once per competence, before any query, is what makes lote answer the way
            // a batch does.
            lote.Precarrega_Estabelecimentos(cmp, estabs);
            // Both management conditions are set in the session; the break below limits the
            // seven-character set to PA.
            for (const QString &cond : {QStringLiteral("PA"), QStringLiteral("MN")}) {
                db.session().Condicao_Gestao = cond;
                for (const QString &e : estabs)
                    for (const QString &code : codes) {
                        // The SQL answer is taken first and stored, so the later at-once pass
                        // compares against the database road without querying it again.
                        const QString esperado = answers(sql, code, e, cmp);
                        esperados.insert(cmp + cond + e + QLatin1Char('|') + code, esperado);
                        ASSERT_EQ(answers(cache, code, e, cmp), esperado)
                            << code.toStdString() << " " << e.toStdString() << " " << cmp.toStdString();
                        ASSERT_EQ(answers(lote, code, e, cmp), esperado)
                            << "batch " << code.toStdString() << " " << e.toStdString() << " " << cmp.toStdString();
                    }
                if (!set.nine) break;
            }
            // The procedure lists are compared for an empty prefix and for prefixes of 2, 4 and 5
            // characters of the first code.
            for (const QString &prefix :
                 {QString(), g.codes.first().left(2), g.codes.first().left(4), g.codes.first().left(5)})
                EXPECT_EQ(cache.Procedimentos(cmp, prefix, {QStringLiteral("PRD"), QStringLiteral("PCM")}),
                          sql.Procedimentos(cmp, prefix, {QStringLiteral("PRD"), QStringLiteral("PCM")}));
            const QStringList linhas = tabela(sql, cmp);
            // The table holds one row per generated code, so the added unknown codes must not
            // appear in it.
            EXPECT_EQ(linhas.size(), g.codes.size());
            EXPECT_EQ(tabela(cache, cmp), linhas) << cmp.toStdString();
            tabelas.insert(cmp, linhas);
        }

        // Every table of the competence read at once, part of them on a second connection (the
        // database has the change marker, so the tables are kept): the same answers.
        execSql(db.tx(), QStringLiteral("create sequence G_TABELAS_REF"));
        db.tx().commit();
        RulesCache todas(c);
        todas.setCodecKeys(3, 7, 5, 11);
        for (const QString &cmp : set.cmps) {
            todas.Carrega_Tabelas_Competencia(cmp);
            // The second load of the same competence must not raise the tableReads counter.
            const quint64 lidas = RulesCache::tableReads();
            todas.Carrega_Tabelas_Competencia(cmp);
            EXPECT_EQ(RulesCache::tableReads(), lidas) << "every table taken as read " << cmp.toStdString();
            for (const QString &cond : {QStringLiteral("PA"), QStringLiteral("MN")}) {
                db.session().Condicao_Gestao = cond;
                for (const QString &e : estabs)
                    for (const QString &code : codes)
                        ASSERT_EQ(answers(todas, code, e, cmp),
                                  esperados.value(cmp + cond + e + QLatin1Char('|') + code))
                            << "at once " << code.toStdString() << " " << e.toStdString() << " " << cmp.toStdString();
                if (!set.nine) break;
            }
            EXPECT_EQ(tabela(todas, cmp), tabelas.value(cmp)) << cmp.toStdString();
        }
        // No dialog may have been raised anywhere in the run, not even for the damaged increment.
        EXPECT_TRUE(db.dialogs().entries().isEmpty());
    }
}

// The tables read at once on two connections: a second connection refused leaves the reading to
// this one; a table neither connection can read fails the call whichever thread read it (the other
// thread ended first, nothing taken as read), and once it is back the answers are the database's.
TEST_F(Equivalence, TablesReadAtOnceOnTwoConnections)
{
    // The change marker is created first, so the at-once load uses a second connection.
    execSql(t.tx(), QStringLiteral("create sequence G_TABELAS_REF"));
    commit();
    const QString cmp = QStringLiteral("202603"), code = QStringLiteral("030101001"), estab = QStringLiteral("2000001");
    struct Tabela {
        const char *nome, *colunas;
        QVariantList linha;
    };
    // These two tables are dropped and recreated one at a time below; S_PA and S_EMU stay in place
    // throughout.
    const Tabela tabelas[] = {
        {"S_PACBO", "PACBO_CMP, PACBO_PA, PACBO_CBO", {cmp, code, QStringLiteral("225125")}},
        {"S_VPA", "VPA_CMP, VPA_PA, VPA_TOTAL, VPA_SA", {cmp, code, 12.5, 2.5}},
    };
    row("S_PA", "PA_CMP, PA_ID, PA_DV, PA_DC, PA_CTF", {cmp, code, "0", "CONSULTA", "PCA"});
    row("S_EMU", "EMU_UID, EMU_CMP, EMU_CBO, EMU_QT_PR, EMU_QT_HR", {estab, cmp, "225125", 1, 40});
    for (const Tabela &tb : tabelas)
        row(tb.nome, tb.colunas, tb.linha);
    commit();
    QString esperado;
    {
        SqlRules sql(ctx); // its statements gone before the tables are dropped
        esperado = answers(sql, code, estab, cmp);
    }

    {
        SCOPED_TRACE("second connection refused");
        const QString nome = t.dm().db().name();
        // Pointing the database name at a file that does not exist makes the second connection
        // fail; the name is restored before any answers are asked.
        t.dm().db().setName(t.folder() + QStringLiteral("/NENHUM.GDB"));
        // Invalidating first keeps the cache from reusing tables read earlier in the process.
        RulesCache::invalidate();
        RulesCache cache(ctx);
        EXPECT_NO_THROW(cache.Carrega_Tabelas_Competencia(cmp));
        t.dm().db().setName(nome);
        EXPECT_EQ(answers(cache, code, estab, cmp), esperado);
    }
    for (const Tabela &tb : tabelas) {
        SCOPED_TRACE(tb.nome);
        // Open work is rolled back before the drop, so the statement can run on this transaction.
        t.dm().rollbackOpenWork();
        execSql(t.tx(), QStringLiteral("drop table %1").arg(QLatin1String(tb.nome)));
        commit();
        RulesCache::invalidate();
        RulesCache cache(ctx);
        // With the table gone the load must throw DbError, whichever connection met the missing
        // table.
        EXPECT_THROW(cache.Carrega_Tabelas_Competencia(cmp), DbError);
        t.dm().rollbackOpenWork();
        createRealTables(t.tx(), {QString::fromLatin1(tb.nome)});
        row(tb.nome, tb.colunas, tb.linha);
        commit();
        // The same cache object now matches the database answer, which shows that the failed load
        // left no table marked as read.
        EXPECT_EQ(answers(cache, code, estab, cmp), esperado);
    }
}

TEST_F(Equivalence, InvalidationDropsWhatTheCacheHolds)
{
    row("S_PA", "PA_CMP, PA_ID, PA_DV, PA_DC, PA_CTF", {"202603", "030101001", "0", "ANTES", "PCA"});
    commit();
    RulesCache cache(ctx);
    EXPECT_EQ(cache.Descricao_Procedimento(QStringLiteral("030101001"), QStringLiteral("202603")),
              QStringLiteral("ANTES"));
    // The committed update is not seen on the next line, because the cache keeps the description
    // it already holds.
    execSql(t.tx(), QStringLiteral("update S_PA set PA_DC = 'DEPOIS'"));
    commit();
    EXPECT_EQ(cache.Descricao_Procedimento(QStringLiteral("030101001"), QStringLiteral("202603")),
              QStringLiteral("ANTES"));
    // invalidate must raise the generation counter, and after that the cache rereads and returns
    // the updated description.
    const quint64 g = RulesCache::generation();
    RulesCache::invalidate();
    EXPECT_GT(RulesCache::generation(), g);
    EXPECT_EQ(cache.Descricao_Procedimento(QStringLiteral("030101001"), QStringLiteral("202603")),
              QStringLiteral("DEPOIS"));
}

} // namespace
