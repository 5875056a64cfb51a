/*
 * Edits the federal complement of the installation's state for the working competence, kept in
 * memory as a list of grid rows (LinhaCompl) until it is saved. Le_Contexto_Compl gives the
 * competence and CTR_MN that every other call takes. Carrega_Complemento fills the list from the
 * database. Entries are looked up (Procura_Procedimento_Compl, Nome_Municipio_Compl), checked by
 * Verifica_Campos_Compl, and then added or changed in the list. Aplica_O_Perc_Federal_No_municipio
 * fills one municipality's rows by the values grid's percentage rules. Grava_Complemento checks
 * every row again and replaces the state's complement through ArmazemValores.
 */
#include "values/core/Complement.h"
#include "schema/core/CompetenciaTrabalho.h"
#include "values/core/ArmazemValores.h"
#include "programming/core/Historico.h"
#include "db/core/DataModule.h"
#include "db/core/DbError.h"
#include "db/core/Query.h"
#include "programming/core/ArmazemProgramacao.h"
#include "db/core/UnitOfWork.h"
#include "schema/core/updates/ValueCodec.h"

namespace pqx
{
namespace
{

QString digitos(const QString &t)
{
    QString d;
    for (QChar c : t)
        if (c.isDigit()) d += c;
    return d;
}

// What the federal complement columns hold.
const AmountRange kFaixaCompl = AmountRange::numeric(6, 2).nonNegative();

// A value the field check has passed (or a grid cell the program wrote).
Money valor(const QString &t) { return Le_Valor(t).value_or(Money()); }

// The select of elective procedures of the competence, with the maximum percentage from 202501.
void selectProcedimentos(Query &q, const ContextoCompl &c)
{
    // This is a string comparison, which orders six-digit YYYYMM competences the same way as
    // numbers.
    const bool comMaximo = c.cmp >= QLatin1String("202501");
    q.add(QStringLiteral("select A.*"));
    // The column name comes from a fixed list of the table's own columns, never from input.
    if (comMaximo) q.add(QStringLiteral(", P.%1 AS COMPLFEDERAL").arg(Coluna_Percentual_Maximo(c.cmp, c.mn)));
    q.add(QStringLiteral("from S_PROCED A "));
    // A LEFT JOIN, so a procedure with no row in force in S_PORTARIAPNRF is still listed, with a
    // NULL COMPLFEDERAL.
    if (comMaximo)
        q.add(QStringLiteral("LEFT JOIN S_PORTARIAPNRF P ON P.COMP_INI <= A.PA_CMP AND P.COMP_FIM >= A.PA_CMP AND "
                             "P.PROCEDIMENTO = A.PA_ID||A.PA_DV"));
    q.add(QStringLiteral("where A.PA_CMP = :CMP"));
    q.bind(QStringLiteral("CMP"), c.cmp);
}

ProcedimentoCompl leProcedimento(Query &q, const ContextoCompl &c, const std::optional<ValueCodecKeys> &keys)
{
    ProcedimentoCompl p;
    p.encontrado = true;
    // The code is stored with its check digit (9 + 1 characters), the same form FED_PROC and
    // Procura_Linha_Compl use.
    p.codigo = q.str(QStringLiteral("PA_ID")).trimmed() + q.str(QStringLiteral("PA_DV")).trimmed();
    p.descricao = q.str(QStringLiteral("PA_DC")).trimmed();
    p.refSA = Money::fromDouble(q.dbl(QStringLiteral("PA_SA")));
    p.refSH = Money::fromDouble(q.dbl(QStringLiteral("PA_SH")));
    p.refSP = Money::fromDouble(q.dbl(QStringLiteral("PA_SP")));
    p.ctf = q.str(QStringLiteral("PA_CTF")).trimmed();
    p.rub = q.str(QStringLiteral("PA_RUB")).trimmed();
    p.eletiva = q.str(QStringLiteral("PA_ELETIVA")).trimmed();
    p.tpreg = q.str(QStringLiteral("PA_TPREG")).trimmed();
    p.ambulatorial = Eh_Ambulatorial(p.tpreg);
    p.hospitalar = Eh_Hospitalar(p.tpreg);
    // The column exists only when selectProcedimentos added it (from 202501); before that, maximo
    // stays empty.
    if (q.fieldIndex(QStringLiteral("COMPLFEDERAL")) >= 0) {
        const std::optional<QString> stored = q.isNull(QStringLiteral("COMPLFEDERAL"))
                                                  ? std::nullopt
                                                  : std::optional<QString>(q.rawStr(QStringLiteral("COMPLFEDERAL")));
        // Without keys, a stored value gives "000" and NULL gives an empty text.
        p.maximo =
            keys ? Percentual_Maximo(stored, c.cmp, p.codigo, *keys) : (stored ? QStringLiteral("000") : QString());
    }
    return p;
}

// From 202501 the maximum percentages are stored encoded: without the keys, ChavesIndisponiveis.
std::optional<ValueCodecKeys> chaves(const ContextoCompl &c)
{
    if (c.cmp < QLatin1String("202501")) return std::nullopt;
    return Chaves_Valores();
}

} // namespace

ContextoCompl Le_Contexto_Compl(Transaction &tr)
{
    ContextoCompl c;
    c.cmp = CompetenciaTrabalho(tr).le();
    Query q(tr, QStringLiteral("select CTR_MN from S_CTR"));
    // Only the first S_CTR row is read; with none, mn stays empty.
    if (q.first()) c.mn = q.str(QStringLiteral("CTR_MN")).trimmed();
    return c;
}

QList<LinhaCompl> Carrega_Complemento(Transaction &tr, const ContextoCompl &c)
{
    Query q(tr);
    q.add(QStringLiteral("select F.FED_CMPT, F.FED_IBGE, F.FED_PROC, F.FED_SA, F.FED_SH, F.FED_SP, F.FED_FINANC,"));
    q.add(QStringLiteral("       F.FED_RUBRICA, P.PA_ELETIVA, P.PA_DC, M.NOME, P.PA_CMP"));
    q.add(QStringLiteral("from S_COMPL_FEDERAL F"));
    // Inner joins: a complement row whose procedure is not in S_PROCED for that competence, or
    // whose municipality is not in CADMUN, is not loaded.
    q.add(QStringLiteral("join S_PROCED P on P.PA_CMP = F.FED_CMPT and P.PA_ID||P.PA_DV = F.FED_PROC"));
    q.add(QStringLiteral("join CADMUN M on M.CODUF = SUBSTRING(F.FED_IBGE FROM 1 FOR 2)"));
    q.add(QStringLiteral("            and M.CODMUNIC = SUBSTRING(F.FED_IBGE FROM 3 FOR 4)"));
    // The state is the first two characters of the IBGE code.
    q.add(QStringLiteral("where F.FED_CMPT = :CMP and SUBSTRING(F.FED_IBGE FROM 1 FOR 2) = :UF"));
    q.add(QStringLiteral("order by F.FED_IBGE, F.FED_PROC"));
    q.bind(QStringLiteral("CMP"), c.cmp).bind(QStringLiteral("UF"), c.uf());
    QList<LinhaCompl> v;
    q.open();
    while (q.next()) {
        const Money sa = q.money(QStringLiteral("FED_SA")), sh = q.money(QStringLiteral("FED_SH")),
                    sp = q.money(QStringLiteral("FED_SP"));
        // The municipality and procedure cells hold "code-name". The fields after the three
        // amounts are the hospital total sh+sp, then financing and rubric.
        v << LinhaCompl{q.str(QStringLiteral("FED_CMPT")).trimmed(),
                        q.str(QStringLiteral("FED_IBGE")).trimmed() + QLatin1Char('-') + q.str(QStringLiteral("NOME")),
                        q.str(QStringLiteral("FED_PROC")).trimmed() + QLatin1Char('-') +
                            q.str(QStringLiteral("PA_DC")).trimmed(),
                        Texto_Valor(sa),
                        Texto_Valor(sh),
                        Texto_Valor(sp),
                        Texto_Valor(sh + sp),
                        q.str(QStringLiteral("FED_FINANC")).trimmed(),
                        q.str(QStringLiteral("FED_RUBRICA")).trimmed()};
    }
    return v;
}

QString Nome_Municipio_Compl(Transaction &tr, const QString &codigo)
{
    // The first two characters are the state and the next four the municipality, so any other
    // length has no match.
    if (codigo.size() != 6) return {};
    Query q(tr);
    q.add(QStringLiteral("select nome from CADMUN WHERE CODUF = :UF and CODMUNIC = :MUN"));
    q.bind(QStringLiteral("UF"), codigo.left(2)).bind(QStringLiteral("MUN"), codigo.mid(2, 4));
    return q.first() ? q.str(QStringLiteral("NOME")) : QString();
}

ProcedimentoCompl Procura_Procedimento_Compl(Transaction &tr, const ContextoCompl &c, const QString &codigo)
{
    const QString d = digitos(codigo);
    // Only the first 9 digits (the procedure without its check digit) are searched, so the typed
    // check digit is not compared.
    if (d.size() < 9) return {};
    Query q(tr);
    selectProcedimentos(q, c);
    // Only elective procedures ('2', '3' or 'S') are found. Anything else returns an empty
    // ProcedimentoCompl, which the check reports as not filled.
    q.add(QStringLiteral("and A.pa_id = :ID and A.PA_ELETIVA in ('2', '3', 'S')"));
    q.bind(QStringLiteral("ID"), d.left(9));
    if (!q.first()) return {};
    return leProcedimento(q, c, chaves(c));
}

ChecagemCompl Verifica_Campos_Compl(const ContextoCompl &c, const EntradaCompl &e)
{
    ChecagemCompl k;
    // Each failure records the field to focus, the message kind, the text and the title, and
    // returns the check. Only the first failure in order is reported.
    const auto falha = [&k](CampoCompl f, MsgKind t, const QString &m, const QString &titulo) {
        k.ok = false;
        k.foco = f;
        k.tipo = t;
        k.mensagem = m;
        k.titulo = titulo;
        return k;
    };
    const QString aviso = QStringLiteral("AVISO");
    if (e.municipio.trimmed().isEmpty())
        return falha(CampoCompl::Municipio, MsgKind::Warning, QStringLiteral("MUNICIPIO NÃO PREENCHIDO!"), aviso);
    // The municipality must be in the manager's state. This case is an error with an empty title,
    // unlike the warnings.
    if (e.municipio.trimmed().left(2) != c.uf())
        return falha(CampoCompl::Municipio, MsgKind::Error,
                     QStringLiteral("MUNICÍPIO DIFERENTE DA UF CADASTRADA DO GESTOR! (") + c.uf() + QLatin1Char(')'),
                     {});
    if (e.proc.codigo.trimmed().isEmpty() || !e.proc.encontrado)
        return falha(CampoCompl::Procedimento, MsgKind::Warning, QStringLiteral("PROCEDIMENTO NÃO PREENCHIDO!"), aviso);
    // FED_SA, FED_SH and FED_SP are NUMERIC(6,2): a value that is not a number or does not fit is
    // refused here rather than stored as 0 or cut by the database.
    const struct {
        CampoCompl campo;
        const QString &texto;
        const char *nome;
    } valores[] = {{CampoCompl::SA, e.sa, "Valor Ambulatorial"},
                   {CampoCompl::SH, e.sh, "Valor Hospitalar"},
                   {CampoCompl::SP, e.sp, "Valor Profissional"}};
    for (const auto &v : valores) {
        // Blank::Zero lets an empty amount count as 0. kFaixaCompl refuses negatives and anything
        // over NUMERIC(6,2).
        const AmountRead r = Money::read(v.texto, AmountForm::TypedDot, kFaixaCompl, Blank::Zero);
        if (!r.ok()) return falha(v.campo, MsgKind::Warning, r.message(QString::fromUtf8(v.nome)), aviso);
    }
    // This runs only after the three texts have read, so valor() here always gets a number.
    if (!Valor_Federal_Valido(e.proc.maximo, e.proc.refSH, e.proc.refSP, c.cmp, valor(e.sa), e.proc.refSA, valor(e.sp),
                              valor(e.sh)))
        return falha(CampoCompl::SH, MsgKind::Warning, QStringLiteral("CÁLCULO FEDERAL INCORRETO!"), aviso);
    return k;
}

void Mostra_Checagem(Dialogs &d, const ChecagemCompl &k)
{
    if (!k.ok) d.message(k.tipo, k.mensagem, k.titulo);
}

LinhaCompl Linha_Compl(const ContextoCompl &c, const EntradaCompl &e)
{
    // The hospital total is SH + SP: 10,00 and 5,00 give 15,00. Financing and rubric come from the
    // procedure.
    const Money sh = valor(e.sh), sp = valor(e.sp);
    return {c.cmp,
            e.municipio.trimmed() + QLatin1Char('-') + e.nomeMunicipio,
            e.proc.codigo + QLatin1Char('-') + e.proc.descricao,
            Texto_Valor(valor(e.sa)),
            Texto_Valor(sh),
            Texto_Valor(sp),
            Texto_Valor(sh + sp),
            e.proc.ctf,
            e.proc.rub};
}

EntradaCompl Entrada_Da_Linha(Transaction &tr, const ContextoCompl &c, const LinhaCompl &l)
{
    EntradaCompl e;
    // section(0,0) is the text before the first '-' and section(1) everything after it, so a name
    // with a hyphen keeps it.
    e.municipio = l.value(CplMunicipio).section(QLatin1Char('-'), 0, 0);
    e.nomeMunicipio = l.value(CplMunicipio).section(QLatin1Char('-'), 1);
    // The procedure is read again from the database. When it is not found, the code is kept so the
    // check names the row as not filled.
    e.proc = Procura_Procedimento_Compl(tr, c, l.value(CplProcedimento).left(10));
    if (!e.proc.encontrado) e.proc.codigo = l.value(CplProcedimento).left(10);
    e.sa = l.value(CplSA);
    e.sh = l.value(CplSH);
    e.sp = l.value(CplSP);
    return e;
}

int Procura_Linha_Compl(const QList<LinhaCompl> &linhas, const QString &cmp, const QString &mun, const QString &proc)
{
    // Rows match on competence, the first 6 characters of the municipality and the first 10 of the
    // procedure. The search is linear and returns -1 when nothing matches.
    for (int i = 0; i < linhas.size(); ++i) {
        const LinhaCompl &l = linhas.at(i);
        if (l.at(CplCmpt) == cmp && l.at(CplMunicipio).left(6) == mun.left(6) &&
            l.at(CplProcedimento).left(10) == proc.left(10))
            return i;
    }
    return -1;
}

ChecagemCompl Inclui_Linha_Compl(QList<LinhaCompl> &linhas, const ContextoCompl &c, const EntradaCompl &e)
{
    // The duplicate test comes before the field check, so a repeated municipality and procedure is
    // refused even when its amounts are valid.
    if (Procura_Linha_Compl(linhas, c.cmp, e.municipio.trimmed(), e.proc.codigo) >= 0) {
        ChecagemCompl k;
        k.ok = false;
        k.foco = CampoCompl::Municipio;
        k.mensagem = msg::dadosJaInseridos();
        k.titulo = QStringLiteral("AVISO");
        return k;
    }
    // A row is only taken when its fields would pass at "Gravar".
    const ChecagemCompl k = Verifica_Campos_Compl(c, e);
    if (k.ok) linhas << Linha_Compl(c, e);
    return k;
}

ChecagemCompl Altera_Linha_Compl(QList<LinhaCompl> &linhas, int linha, const ContextoCompl &c, const EntradaCompl &e)
{
    const ChecagemCompl k = Verifica_Campos_Compl(c, e);
    // An index outside the list changes nothing and still returns the check. Only the amounts and
    // the hospital total change; municipality and procedure stay.
    if (!k.ok || linha < 0 || linha >= linhas.size()) return k;
    LinhaCompl &l = linhas[linha];
    const Money sh = valor(e.sh), sp = valor(e.sp);
    l[CplSA] = Texto_Valor(valor(e.sa));
    l[CplSH] = Texto_Valor(sh);
    l[CplSP] = Texto_Valor(sp);
    l[CplHosp] = Texto_Valor(sh + sp);
    return k;
}

GravacaoCompl Grava_Complemento(AppContext &ctx, const ContextoCompl &c, const QList<LinhaCompl> &linhas)
{
    GravacaoCompl g;
    // A transaction of its own: committing the shared one would release the competence lock the
    // values window (which opens this one) holds until its own save or cancel.
    Transaction tr(ctx.dm.db());
    {
        UnitOfWork uow(tr);
        // Every row is checked against the database as it stands now, before any write. This
        // includes rows filled by the percentage rules, which were not checked when added.
        for (int i = 0; i < linhas.size(); ++i) {
            EntradaCompl e = Entrada_Da_Linha(tr, c, linhas.at(i));
            const ChecagemCompl k = Verifica_Campos_Compl(c, e);
            if (!k.ok) {
                // Nothing has been written yet, so this commit only ends the reads. The caller
                // gets the refused row's index, entry and check, and g.ok stays false.
                uow.commit();
                g.linhaRecusada = i;
                g.entrada = e;
                g.checagem = k;
                return g;
            }
        }
        std::vector<ComplementoFederal> novas;
        novas.reserve(size_t(linhas.size()));
        for (const LinhaCompl &l : linhas)
            novas.push_back({c.cmp, l.at(CplMunicipio).left(6), l.at(CplProcedimento).left(10), QStringLiteral("01"),
                             valor(l.at(CplSA)), valor(l.at(CplSH)), valor(l.at(CplSP)), l.at(CplFinanc).left(2),
                             l.at(CplRubrica)});
        // Only the unit's rows: other units' complement is not in the grid and must survive.
        ArmazemValores valores(tr);
        // The origin is set before the write, so the state's complement is read for the history
        // first. conclui() must follow, before the commit.
        valores.registraComo(Origem_Usuario(ctx, OperacaoHistorico::ComplementoFederal, c.cmp));
        valores.substituiComplementoUf(c.cmp, c.uf(), novas);
        valores.conclui();
        uow.commit();
    }
    g.ok = true;
    return g;
}

int Aplica_O_Perc_Federal_No_municipio(Transaction &tr, const ContextoCompl &c, QList<LinhaCompl> &linhas,
                                       const QString &municipio, const PercentuaisFederais &p,
                                       const ListaPercentuais &lista)
{
    const Money zero;
    // With no positive percentage and no list in use there is nothing to apply, and 0 rows are
    // reported.
    if (!(p.sa2 > zero || p.sh2 > zero || p.sp2 > zero || p.sa3 > zero || p.sh3 > zero || p.sp3 > zero) && !p.usaLista)
        return 0;
    const QString nome = Nome_Municipio_Compl(tr, municipio);
    const auto keys = chaves(c);
    std::vector<ProcedimentoCompl> procs;
    {
        Query q(tr);
        selectProcedimentos(q, c);
        // Any procedure not marked 'N' is taken, a wider set than the elective codes the lookup
        // accepts.
        q.add(QStringLiteral("and A.PA_ELETIVA <> 'N'"));
        q.add(QStringLiteral("order by A.PA_ID"));
        q.open();
        while (q.next())
            procs.push_back(leProcedimento(q, c, keys));
    }
    // The rules of the values grid, on rows of the same shape.
    QList<QStringList> rows;
    for (const ProcedimentoCompl &pr : procs) {
        QStringList r(ColVal::Count);
        // The code is put in the grid form "procedure-digit": 9 characters, '-', then the check
        // digit.
        r[ColVal::Codigo] = pr.codigo.left(9) + QLatin1Char('-') + pr.codigo.mid(9);
        r[ColVal::RefSA] = Texto_Valor(pr.refSA);
        r[ColVal::RefSH] = Texto_Valor(pr.refSH);
        r[ColVal::RefSP] = Texto_Valor(pr.refSP);
        r[ColVal::Eletiva] = pr.eletiva;
        r[ColVal::TipoRegistro] = pr.tpreg;
        r[ColVal::Maximo] = pr.maximo;
        rows << r;
    }
    Aplica_O_Perc_Federal_No_Grid(rows, p, c.cmp, lista);
    int n = 0;
    // rows were built one per procedure in procs order and are read back by the same index.
    for (size_t i = 0; i < procs.size(); ++i) {
        const QStringList &r = rows.at(int(i));
        const Money sa = valor(r.at(ColVal::FederalSA)), sh = valor(r.at(ColVal::FederalSH)),
                    sp = valor(r.at(ColVal::FederalSP));
        // A procedure whose three federal amounts total zero gets no row, and any existing row for
        // it is left as it is.
        if (sa + sh + sp == zero) continue;
        EntradaCompl e;
        e.municipio = municipio;
        e.nomeMunicipio = nome;
        e.proc = procs[i];
        e.sa = Texto_Valor(sa);
        e.sh = Texto_Valor(sh);
        e.sp = Texto_Valor(sp);
        const int k = Procura_Linha_Compl(linhas, c.cmp, municipio, e.proc.codigo);
        // An existing row for this municipality and procedure has its amounts replaced; otherwise
        // a new row is appended. n counts both cases.
        if (k >= 0) {
            linhas[k][CplSA] = e.sa;
            linhas[k][CplSH] = e.sh;
            linhas[k][CplSP] = e.sp;
            linhas[k][CplHosp] = Texto_Valor(sh + sp);
        } else {
            linhas << Linha_Compl(c, e);
        }
        ++n;
    }
    return n;
}

} // namespace pqx
