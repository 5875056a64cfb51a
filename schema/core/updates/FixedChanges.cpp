// Fixed complement and increment changes of single upgrade steps.
#include "schema/core/updates/UpdateLoads.h"

#include "db/core/DataModule.h"
#include "db/core/DbError.h"
#include "db/core/Query.h"
#include "db/core/UnitOfWork.h"
#include "schema/core/updates/ValueCodec.h"
#include "base/Falha.h"

#include <functional>

namespace pqx
{

namespace
{

// Runs the change in one transaction; a database failure rolls it back and goes on as a DbError,
// which the step reports as it reports its own statements.
void change(AppContext &ctx, const std::function<void(Transaction &, const ValueCodecKeys &)> &body)
{
    // The codec keys are loaded before the unit of work opens. If they are missing, the call
    // throws a Falha with the reason and the database is not touched.
    QString why;
    const auto keys = loadValueCodecKeys(&why);
    if (!keys) throw Falha(QStringLiteral("Falha ao gravar: ") + why);
    UnitOfWork uow(ctx.dm.tx());
    body(uow.tx(), *keys);
    // Committed only when body returns. An exception from body leaves the unit uncommitted.
    uow.commit();
}

void insertComplement(Transaction &tx, const QString &code, const QString &ini, const QString &plain,
                      const ValueCodecKeys &k)
{
    // COMP_FIM '999999' leaves the new row open-ended. COMPLFEDERAL is stored only in the form
    // Codifica_Valor produces from the plain value.
    execSql(tx,
            QStringLiteral("INSERT INTO S_PORTARIAPNRF (PROCEDIMENTO, COMP_INI, COMP_FIM, COMPLFEDERAL) "
                           "VALUES (:PROCEDIMENTO, :COMP_INI, '999999', :COMPLFEDERAL)"),
            {code, ini, Codifica_Valor(plain, k)});
}

struct IncrementFix {
    const char *mun;
    const char *estab;
    const char *increment;
};

// Establishments whose increment was corrected after the load of 202511.
constexpr IncrementFix kIncrementFixes[] = {
    {"280290", "2288969", "000"}, {"292740", "2742566", "010"}, {"317020", "5861162", "020"},
    {"510340", "7610026", "030"}, {"355030", "2934943", "020"}, {"230440", "2658607", "010"},
    {"431490", "3021998", "030"}, {"261160", "2079166", "000"},
};

} // namespace

// One open row for procedure 0418020027 starting at 202501. Its plain value is the code followed
// by "100".
void Insere_Complemento_3_01_A(AppContext &ctx)
{
    change(ctx, [](Transaction &tx, const ValueCodecKeys &k) {
        insertComplement(tx, QStringLiteral("0418020027"), QStringLiteral("202501"), QStringLiteral("0418020027100"),
                         k);
    });
}

void Altera_Complemento_3_02_A(AppContext &ctx)
{
    change(ctx, [](Transaction &tx, const ValueCodecKeys &k) {
        // The update filters only on PROCEDIMENTO, so every competence row of 0404010628 gets the
        // new value.
        execSql(
            tx,
            QStringLiteral("UPDATE S_PORTARIAPNRF SET COMPLFEDERAL = :COMPLFEDERAL WHERE PROCEDIMENTO = :PROCEDIMENTO"),
            {Codifica_Valor(QStringLiteral("0404010628300"), k), QStringLiteral("0404010628")});
    });
}

void Altera_Complemento_3_03_A(AppContext &ctx)
{
    change(ctx, [](Transaction &tx, const ValueCodecKeys &k) {
        // Three procedures get a new open row from 202502, each with its code followed by "300" as
        // plain value.
        for (const char *code : {"0408040181", "0408040220", "0408040327"})
            insertComplement(tx, QLatin1String(code), QStringLiteral("202502"),
                             QLatin1String(code) + QStringLiteral("300"), k);
        for (const char *code :
             {"0408040092", "0408040050", "0408040068", "0408040084", "0408040076", "0408050063", "0408050047",
              "0408050071", "0408050055", "0408050160", "0408050896", "0404010016", "0404010024", "0404010032",
              "0404010350", "0404010415", "0404010482", "0404010520", "0404010334", "0404010326", "0404010512"}) {
            // Each of the 21 procedures has its existing rows closed at 202501, and then a row
            // from 202502 is inserted with the code plus "0" and two blanks. The update comes
            // first because it matches on PROCEDIMENTO only and would otherwise also close the new
            // row.
            execSql(tx,
                    QStringLiteral("UPDATE S_PORTARIAPNRF SET COMP_FIM = '202501' WHERE PROCEDIMENTO = :PROCEDIMENTO"),
                    {QLatin1String(code)});
            insertComplement(tx, QLatin1String(code), QStringLiteral("202502"),
                             QLatin1String(code) + QStringLiteral("0  "), k);
        }
    });
}

void Corrige_Incremento_Estab_4_03_D(AppContext &ctx)
{
    change(ctx, [](Transaction &tx, const ValueCodecKeys &k) {
        // The statement text is built once from two added lines and rebound for each fix.
        Query q(tx);
        q.add(QStringLiteral("UPDATE S_ESTAB_INC SET NU_INCREMENTO = :NU_INCREMENTO"));
        q.add(QStringLiteral("WHERE CO_IBGE = :CO_IBGE AND CO_RZOL = :CO_RZOL"));
        for (const IncrementFix &f : kIncrementFixes) {
            const QString mun = QLatin1String(f.mun), estab = QLatin1String(f.estab);
            // The plain value is municipality, establishment and increment joined. For the first
            // fix that is "280290" + "2288969" + "000" = "2802902288969000", which is then
            // encoded.
            q.bind(QStringLiteral("NU_INCREMENTO"), Codifica_Valor(mun + estab + QLatin1String(f.increment), k));
            q.bind(QStringLiteral("CO_IBGE"), mun);
            q.bind(QStringLiteral("CO_RZOL"), estab);
            q.exec();
        }
    });
}

} // namespace pqx
