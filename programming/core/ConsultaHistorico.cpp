/*
 * Reads the change history back: entries from S_HIST and their items from S_HIST_ITEM, both
 * narrowed by the same filter, turned into column lists that the CSV export and the command-line
 * text share. Le_Historico picks the entries, and Itens_Historico is then called once per entry to
 * fetch only the items the filter names. The export and the text build their output inside one
 * ReadScope, and the file is written after it ends. Limpa_Historico checks the grant, deletes
 * items before their entries, records the clearing as a new entry and commits.
 */
#include "programming/core/ConsultaHistorico.h"
#include "access/core/Permissions.h"
#include "base/Falha.h"
#include "base/OutputFile.h"
#include "base/Session.h"
#include "db/core/DataModule.h"
#include "db/core/Query.h"
#include "db/core/UnitOfWork.h"
#include "ui/core/Report.h"

namespace pqx
{

namespace
{

// The users' administration grant.
const QString kItemUsuarios = QStringLiteral("CONUSU");

// A field is quoted only when it holds a ';', a '"' or a line break, and inner quotes are doubled:
// a"b;c becomes "a""b;c".
QString csvCampo(const QString &s)
{
    if (!s.contains(QLatin1Char(';')) && !s.contains(QLatin1Char('"')) && !s.contains(QLatin1Char('\n'))) return s;
    QString q = s;
    q.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// An absent value gives an empty cell, so a missing side stays apart from a zero; quantities go
// through Money with no decimals.
QString dinheiro(const std::optional<Money> &m) { return m ? m->format() : QString(); }
QString quantidade(const std::optional<qint64> &q) { return q ? Money::fromUnits(*q).format(0) : QString(); }

// A NULL column stays nullopt rather than 0, which is what lets the text output print "-" for a
// side that was never recorded.
std::optional<Money> valor(const Query &q, int i)
{
    if (q.isNull(i)) return std::nullopt;
    return Money::fromDouble(q.dbl(i));
}

// The filter's conditions on the entry H.
void condicoes(Query &q, const FiltroHistorico &f)
{
    // The always-true start lets every optional condition below be appended with "and", whichever
    // of them are present.
    q.add(QStringLiteral("where 1 = 1"));
    if (!f.cmp.trimmed().isEmpty()) {
        q.add(QStringLiteral("and H.HIS_CMP = :CMP"));
        q.bind(QStringLiteral("CMP"), f.cmp.trimmed());
    }
    if (!f.usuario.trimmed().isEmpty()) {
        // Case-insensitive: both the column and the bound value are upper-cased.
        q.add(QStringLiteral("and upper(H.HIS_USUARIO) = :USUARIO"));
        q.bind(QStringLiteral("USUARIO"), f.usuario.trimmed().toUpper());
    }
    if (f.operacao) {
        q.add(QStringLiteral("and H.HIS_OPERACAO = :OP"));
        q.bind(QStringLiteral("OP"), int(*f.operacao));
    }
    if (f.desde.isValid()) {
        q.add(QStringLiteral("and H.HIS_DATA >= :DESDE"));
        q.bind(QStringLiteral("DESDE"), QDateTime(f.desde, QTime(0, 0)));
    }
    // The end date is inclusive by comparing strictly before midnight of the next day: ate 10/03
    // becomes HIS_DATA < 11/03 00:00.
    if (f.ate.isValid()) {
        q.add(QStringLiteral("and H.HIS_DATA < :ATE"));
        q.bind(QStringLiteral("ATE"), QDateTime(f.ate.addDays(1), QTime(0, 0)));
    }
    const QString estab = f.estab.trimmed(), proc = f.proc.trimmed();
    // With a procedure, the entry must have an item of it; with an establishment as well, that
    // same item must be the establishment's, or the entry itself must be about it.
    if (!proc.isEmpty()) {
        q.add(QStringLiteral("and exists (select 1 from S_HIST_ITEM I where I.HIT_HIS = H.HIS_ID and I.HIT_PA = :PA"));
        q.bind(QStringLiteral("PA"), proc);
        if (!estab.isEmpty()) {
            q.add(QStringLiteral("  and (I.HIT_UID = :UID or H.HIS_UID = :UID)"));
            q.bind(QStringLiteral("UID"), estab);
        }
        q.add(QStringLiteral(")"));
    } else if (!estab.isEmpty()) {
        q.add(
            QStringLiteral("and (H.HIS_UID = :UID or exists (select 1 from S_HIST_ITEM I where I.HIT_HIS = H.HIS_ID"));
        q.add(QStringLiteral("  and I.HIT_UID = :UID))"));
        q.bind(QStringLiteral("UID"), estab);
    }
}

} // namespace

std::vector<EntradaHistorico> Le_Historico(Transaction &tr, const FiltroHistorico &f, int limite)
{
    Query q(tr);
    // A limit above zero adds "first n"; zero or a negative limit returns every entry.
    q.add(QStringLiteral("select %1 H.HIS_ID, H.HIS_DATA, H.HIS_USUARIO, H.HIS_OPERACAO, H.HIS_CMP, H.HIS_UID,")
              .arg(limite > 0 ? QStringLiteral("first %1").arg(limite) : QString()));
    q.add(QStringLiteral("H.HIS_ITENS, H.HIS_OBS from S_HIST H"));
    condicoes(q, f);
    // The id breaks ties between entries with the same timestamp, so equal times still come newest
    // first.
    q.add(QStringLiteral("order by H.HIS_DATA desc, H.HIS_ID desc"));
    std::vector<EntradaHistorico> out;
    q.open();
    while (q.next()) {
        EntradaHistorico e;
        e.id = q.integer(0);
        e.data = q.value(1).toDateTime();
        e.usuario = q.str(2).trimmed();
        // An operation code that maps to nothing is shown as GravacaoEditor.
        e.operacao = Operacao_Do_Codigo(int(q.integer(3))).value_or(OperacaoHistorico::GravacaoEditor);
        e.cmp = q.str(4).trimmed();
        e.estab = q.str(5).trimmed();
        e.itens = q.integer(6);
        e.obs = q.str(7).trimmed();
        out.push_back(std::move(e));
    }
    q.close();
    return out;
}

std::vector<ItemHistorico> Itens_Historico(Transaction &tr, qint64 id, const FiltroHistorico &f)
{
    Query q(tr);
    q.add(QStringLiteral(
        "select HIT_UID, HIT_PA, HIT_TPFIN, HIT_QT_ANT, HIT_QT_NOVA, HIT_VU_ANT, HIT_VU_NOVO, HIT_VL_ANT,"));
    q.add(QStringLiteral("HIT_VL_NOVO, HIT_SA_ANT, HIT_SA_NOVO, HIT_SH_ANT, HIT_SH_NOVO, HIT_SP_ANT, HIT_SP_NOVO,"));
    q.add(QStringLiteral("HIT_DETALHE from S_HIST_ITEM where HIT_HIS = :ID"));
    q.bind(QStringLiteral("ID"), id);
    // The entry filter is applied again to the items, so only the items that match are listed
    // under an entry that was selected.
    if (!f.proc.trimmed().isEmpty()) {
        q.add(QStringLiteral("and HIT_PA = :PA"));
        q.bind(QStringLiteral("PA"), f.proc.trimmed());
    }
    // The items of an entry about one establishment are all its own.
    if (!f.estab.trimmed().isEmpty()) {
        q.add(QStringLiteral("and (HIT_UID = :UID or exists (select 1 from S_HIST H where H.HIS_ID = HIT_HIS"));
        q.add(QStringLiteral("  and H.HIS_UID = :UID))"));
        q.bind(QStringLiteral("UID"), f.estab.trimmed());
    }
    // Written in one run of block inserts: their physical order is the order written.
    std::vector<ItemHistorico> out;
    q.open();
    while (q.next()) {
        ItemHistorico it;
        it.uid = q.str(0).trimmed();
        it.pa = q.str(1).trimmed();
        it.tpfin = q.str(2).trimmed();
        // A NULL quantity leaves the optional empty.
        if (!q.isNull(3)) it.qtAnt = q.integer(3);
        if (!q.isNull(4)) it.qtNova = q.integer(4);
        it.vuAnt = valor(q, 5);
        it.vuNovo = valor(q, 6);
        it.vlAnt = valor(q, 7);
        it.vlNovo = valor(q, 8);
        it.saAnt = valor(q, 9);
        it.saNovo = valor(q, 10);
        it.shAnt = valor(q, 11);
        it.shNovo = valor(q, 12);
        it.spAnt = valor(q, 13);
        it.spNovo = valor(q, 14);
        it.detalhe = q.str(15).trimmed();
        out.push_back(std::move(it));
    }
    q.close();
    return out;
}

QStringList Cabecalho_Entradas_Historico()
{
    return {QStringLiteral("Data"),        QStringLiteral("Usuário"),         QStringLiteral("Operação"),
            QStringLiteral("Competência"), QStringLiteral("Estabelecimento"), QStringLiteral("Itens"),
            QStringLiteral("Observação")};
}

// Position 5 is the item count, which Historico_Texto suffixes with " itens".
QStringList Colunas_Entrada_Historico(const EntradaHistorico &e)
{
    return {e.data.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")),
            e.usuario,
            Nome_Operacao(e.operacao),
            e.cmp,
            e.estab,
            QString::number(e.itens),
            e.obs};
}

// From position 3 on, the headings come in "... anterior" / "... novo" pairs up to position 14,
// with the detail at 15; Historico_Texto depends on this layout.
QStringList Cabecalho_Itens_Historico()
{
    return {QStringLiteral("Estabelecimento"),
            QStringLiteral("Procedimento"),
            QStringLiteral("Financiamento"),
            QStringLiteral("Qtd. anterior"),
            QStringLiteral("Qtd. nova"),
            QStringLiteral("Valor unitário anterior"),
            QStringLiteral("Valor unitário novo"),
            QStringLiteral("Total anterior"),
            QStringLiteral("Total novo"),
            QStringLiteral("SA anterior"),
            QStringLiteral("SA novo"),
            QStringLiteral("SH anterior"),
            QStringLiteral("SH novo"),
            QStringLiteral("SP anterior"),
            QStringLiteral("SP novo"),
            QStringLiteral("Detalhe")};
}

QStringList Colunas_Item_Historico(const ItemHistorico &it)
{
    return {it.uid,
            it.pa,
            it.tpfin,
            quantidade(it.qtAnt),
            quantidade(it.qtNova),
            dinheiro(it.vuAnt),
            dinheiro(it.vuNovo),
            dinheiro(it.vlAnt),
            dinheiro(it.vlNovo),
            dinheiro(it.saAnt),
            dinheiro(it.saNovo),
            dinheiro(it.shAnt),
            dinheiro(it.shNovo),
            dinheiro(it.spAnt),
            dinheiro(it.spNovo),
            it.detalhe};
}

qint64 Exporta_Historico_Csv(Transaction &tr, const FiltroHistorico &f, const QString &arquivo)
{
    const auto linha = [](const QStringList &campos) {
        QStringList l;
        for (const QString &c : campos)
            l << csvCampo(c);
        // Fields are joined with ';' and each line ends in CRLF.
        return l.join(QLatin1Char(';')) + QStringLiteral("\r\n");
    };
    QString out = linha(Cabecalho_Entradas_Historico() + Cabecalho_Itens_Historico());
    qint64 n = 0;
    // As many empty strings as there are item columns, so the line of an entry without items has
    // the same column count as the heading.
    const QStringList semItens(Cabecalho_Itens_Historico().size());
    {
        ReadScope leitura(tr);
        for (const EntradaHistorico &e : Le_Historico(tr, f)) {
            const QStringList entrada = Colunas_Entrada_Historico(e);
            const std::vector<ItemHistorico> itens = Itens_Historico(tr, e.id, f);
            // An entry with no matching item still gets one line; n counts lines, not entries.
            if (itens.empty()) {
                out += linha(entrada + semItens);
                ++n;
            }
            for (const ItemHistorico &it : itens) {
                out += linha(entrada + Colunas_Item_Historico(it));
                ++n;
            }
        }
    }
    try {
        report::writeTextFileAnsi(arquivo, out);
    } catch (const OutputError &e) {
        // A write failure becomes a Falha carrying the writer's message.
        throw Falha(e.message());
    }
    return n;
}

QStringList Historico_Texto(Transaction &tr, const FiltroHistorico &f)
{
    QStringList out;
    ReadScope leitura(tr);
    const QStringList cab = Cabecalho_Itens_Historico();
    for (const EntradaHistorico &e : Le_Historico(tr, f)) {
        QStringList campos = Colunas_Entrada_Historico(e);
        campos[5] += QStringLiteral(" itens");
        // Removing empty fields drops those an entry lacks (no competence or establishment), so no
        // empty " | " segments appear.
        campos.removeAll(QString());
        out << campos.join(QStringLiteral(" | "));
        for (const ItemHistorico &it : Itens_Historico(tr, e.id, f)) {
            const QStringList c = Colunas_Item_Historico(it);
            QStringList partes{c[0], c[1], c[2]};
            partes.removeAll(QString());
            QStringList mudancas;
            // "Qtd.: 10 → 12": each pair of old and new that has a side.
            for (int k = 3; k + 1 < 15; k += 2) {
                if (c[k].isEmpty() && c[k + 1].isEmpty()) continue;
                const QString nome = cab[k].section(QLatin1Char(' '), 0, -2);
                mudancas << QStringLiteral("%1: %2 → %3")
                                .arg(nome, c[k].isEmpty() ? QStringLiteral("-") : c[k],
                                     c[k + 1].isEmpty() ? QStringLiteral("-") : c[k + 1]);
            }
            if (!it.detalhe.isEmpty()) mudancas << it.detalhe;
            out << QStringLiteral("    ") + partes.join(QLatin1Char(' ')) + QStringLiteral(": ") +
                       mudancas.join(QStringLiteral("; "));
        }
    }
    return out;
}

bool Pode_Limpar_Historico(AppContext &ctx)
{
    ReadScope leitura(ctx.dm.tx());
    // The grant is the users' administration menu item, read from the logged-in user's
    // permissions.
    return menuItemAllowed(Permissions::load(ctx.dm.tx(), ctx.session.LM_USERNAME), ctx.session, kItemUsuarios);
}

ResultadoLimpeza Limpa_Historico(AppContext &ctx, const QDate &antesDe)
{
    // Refused before anything is read or deleted.
    if (!antesDe.isValid()) throw Recusa(QStringLiteral("Informe a data: são removidas as entradas anteriores a ela."));
    if (!Pode_Limpar_Historico(ctx))
        throw Recusa(QStringLiteral("Só um usuário com acesso ao cadastro de usuários pode limpar o histórico. "
                                    "Nada foi removido."));
    Transaction &tr = ctx.dm.tx();
    ResultadoLimpeza r;
    UnitOfWork uow(tr);
    // Midnight of antesDe: entries on that day itself are kept.
    const QDateTime limite(antesDe, QTime(0, 0));
    {
        // Entries are counted before they are deleted, so the result and the observation can
        // report them.
        Query q(tr, QStringLiteral("select count(*) from S_HIST where HIS_DATA < :LIMITE"));
        q.bind(QStringLiteral("LIMITE"), limite);
        r.entradas = q.first() ? q.integer(0) : 0;
        q.close();
    }
    {
        // Items go first, chosen through their entries' date, so no item is left pointing at a
        // removed entry.
        Query q(tr, QStringLiteral("delete from S_HIST_ITEM where HIT_HIS in (select HIS_ID from S_HIST "
                                   "where HIS_DATA < :LIMITE)"));
        q.bind(QStringLiteral("LIMITE"), limite);
        q.exec();
        r.itens = q.rowsAffected();
    }
    {
        Query q(tr, QStringLiteral("delete from S_HIST where HIS_DATA < :LIMITE"));
        q.bind(QStringLiteral("LIMITE"), limite);
        q.exec();
    }
    // The clearing entry is written after the deletes, so it is not among those removed, and its
    // observation carries both counts.
    OrigemHistorico o = Origem_Usuario(ctx, OperacaoHistorico::Limpeza, ctx.session.Competencia_Atual);
    o.obs = QStringLiteral("Entradas anteriores a %1 removidas: %2 (%3 itens)")
                .arg(antesDe.toString(QStringLiteral("dd/MM/yyyy")))
                .arg(r.entradas)
                .arg(r.itens);
    RegistroHistorico(tr, o).conclui(true);
    uow.commit();
    return r;
}

QDate Data_Historico(const QString &texto)
{
    const QString t = texto.trimmed();
    if (t.size() != 10) return {};
    // The text must be exactly ten characters after trimming, and a well-formed but impossible
    // date such as 2024-02-30 still gives a null date.
    return QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
}

} // namespace pqx
