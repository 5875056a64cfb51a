/*
 * Turns the establishment filter into a set of codes and keeps the check list that the exports and
 * reports mark. Free functions give each radio item its code box, caption and refusal by
 * installation type, and Seleciona_Estabelecimentos checks a typed code and reads the matching
 * S_UPS codes. FiltroEstabelecimentos holds the competence, installation type, chosen item and
 * list. Abre (or Carrega_Lista) fills the list, and Escolhe_Item must succeed before Busca has an
 * item to search with. Busca, Marca_Todos and Marca then set the marks that Marcados reads back in
 * list order.
 */
#include "exchange/core/FiltroEstabelecimentos.h"
#include "schema/core/CompetenciaTrabalho.h"
#include "db/core/DataModule.h"
#include "db/core/DbError.h"
#include "db/core/Query.h"
#include "programming/core/ArmazemProgramacao.h"
#include "db/core/UnitOfWork.h"
#include "ui/core/Dialogs.h"

#include <QHash>

namespace pqx
{

DefinicaoFiltro Definicao_Filtro(ItemFiltro item)
{
    switch (item) {
    case ItemFiltro::Estado:
        return {QStringLiteral("UF (RJ, SP,...)"), 2};
    case ItemFiltro::Regiao:
        return {QStringLiteral("Cód. Região de Saúde"), 4};
    case ItemFiltro::Municipio:
        return {QStringLiteral("Código IBGE"), 6};
    case ItemFiltro::Distrito:
        return {QStringLiteral("Código Distr.Sanitário"), 4};
    case ItemFiltro::Estabelecimento:
        return {QStringLiteral("Código RZOL"), 7};
    case ItemFiltro::Todos:
        break;
    }
    return {};
}

QStringList Itens_Filtro_Exportacao()
{
    return {QStringLiteral("Estado"), QStringLiteral("Região de Saúde"), QStringLiteral("Município"),
            QStringLiteral("Distrito Sanitário"), QStringLiteral("Estabelecimento")};
}

QStringList Itens_Filtro_Importacao()
{
    return {QStringLiteral("Estado"),        QStringLiteral("Reg. Saúde"), QStringLiteral("Município"),
            QStringLiteral("Distr. Sanit."), QStringLiteral("RZOL"),       QStringLiteral("Todos")};
}

QString Codigo_UF(const QString &sigla)
{
    static const QHash<QString, QString> uf = {
        {QStringLiteral("RO"), QStringLiteral("11")}, {QStringLiteral("AC"), QStringLiteral("12")},
        {QStringLiteral("AM"), QStringLiteral("13")}, {QStringLiteral("RR"), QStringLiteral("14")},
        {QStringLiteral("PA"), QStringLiteral("15")}, {QStringLiteral("AP"), QStringLiteral("16")},
        {QStringLiteral("TO"), QStringLiteral("17")}, {QStringLiteral("MA"), QStringLiteral("21")},
        {QStringLiteral("PI"), QStringLiteral("22")}, {QStringLiteral("CE"), QStringLiteral("23")},
        {QStringLiteral("RN"), QStringLiteral("24")}, {QStringLiteral("PB"), QStringLiteral("25")},
        {QStringLiteral("PE"), QStringLiteral("26")}, {QStringLiteral("AL"), QStringLiteral("27")},
        {QStringLiteral("SE"), QStringLiteral("28")}, {QStringLiteral("BA"), QStringLiteral("29")},
        {QStringLiteral("MG"), QStringLiteral("31")}, {QStringLiteral("ES"), QStringLiteral("32")},
        {QStringLiteral("RJ"), QStringLiteral("33")}, {QStringLiteral("SP"), QStringLiteral("35")},
        {QStringLiteral("PR"), QStringLiteral("41")}, {QStringLiteral("SC"), QStringLiteral("42")},
        {QStringLiteral("RS"), QStringLiteral("43")}, {QStringLiteral("MS"), QStringLiteral("50")},
        {QStringLiteral("MT"), QStringLiteral("51")}, {QStringLiteral("GO"), QStringLiteral("52")},
        {QStringLiteral("DF"), QStringLiteral("53")},
    };
    // The sigla is trimmed and upper-cased first, so " sp" gives "35"; anything not in the table
    // gives an empty string.
    return uf.value(sigla.trimmed().toUpper());
}

QString Nome_Perfil(const QString &tipo)
{
    // Only an exact one-letter type matches after trimming: "E " gives ESTADO, while "e" gives an
    // empty name.
    const QString t = tipo.trimmed();
    if (t == QLatin1String("E")) return QStringLiteral("ESTADO");
    if (t == QLatin1String("R")) return QStringLiteral("REGIONAL DE SAÚDE");
    if (t == QLatin1String("M")) return QStringLiteral("MUNICÍPIO");
    if (t == QLatin1String("D")) return QStringLiteral("DISTRITO SANITÁRIO");
    if (t == QLatin1String("C")) return QStringLiteral("ESTABELECIMENTO (RZOL)");
    return {};
}

ItemFiltro Filtro_Do_Tipo(const QString &tipo)
{
    const QString t = tipo.trimmed();
    if (t == QLatin1String("R")) return ItemFiltro::Regiao;
    if (t == QLatin1String("M")) return ItemFiltro::Municipio;
    if (t == QLatin1String("D")) return ItemFiltro::Distrito;
    if (t == QLatin1String("C")) return ItemFiltro::Estabelecimento;
    // Type "E", an empty type and any unknown type all preset Estado.
    return ItemFiltro::Estado;
}

QString Recusa_Filtro(ItemFiltro item, const QString &tipo)
{
    const QString t = tipo.trimmed();
    QString recusados, nome;
    switch (item) {
    case ItemFiltro::Estado:
        recusados = QStringLiteral("CDMR");
        nome = QStringLiteral("ESTADO");
        break;
    case ItemFiltro::Regiao:
        recusados = QStringLiteral("CDM");
        nome = QStringLiteral("REGIONAL DE SAÚDE");
        break;
    case ItemFiltro::Municipio:
        recusados = QStringLiteral("CD");
        nome = QStringLiteral("MUNICÍPIO");
        break;
    case ItemFiltro::Distrito:
        recusados = QStringLiteral("C");
        nome = QStringLiteral("DISTRITO SANITÁRIO");
        break;
    default:
        return {};
    }
    // The length check keeps an empty or multi-letter type from counting as contained.
    // QString::contains with an empty string is true, and "CD" would be found inside "CDM".
    if (t.size() != 1 || !recusados.contains(t)) return {};
    return QStringLiteral("O Perfil Cadastrado: ") + Nome_Perfil(t) + QStringLiteral("\n\nnão permite que selecione ") +
           nome;
}

namespace
{

// Widest text a code may have and still name a row (the widest filter column is UPS_MN).
constexpr int kMaxCodigo = 40;

bool municipioExiste(Transaction &tr, const QString &code)
{
    // The six-digit code is split 2 + 4 for CADMUN, so "330455" binds UF "33" and MUN "0455"; any
    // other length is refused without a query.
    if (code.size() != 6) return false;
    Query q(tr, QStringLiteral("select 1 from CADMUN where CODUF = cast(:UF as varchar(2)) and "
                               "CODMUNIC = cast(:MUN as varchar(4))"));
    q.bind(QStringLiteral("UF"), code.left(2)).bind(QStringLiteral("MUN"), code.mid(2));
    return q.first();
}

QSet<QString> selectUps(Transaction &tr, const char *condition, const QString &value)
{
    QSet<QString> out;
    // A code longer than kMaxCodigo cannot equal any filter column, so the empty set is returned
    // without a query.
    if (value.size() > kMaxCodigo) return out;
    Query q(tr);
    q.add(QStringLiteral("select distinct UPS_ID from S_UPS"));
    // condition is an SQL expression from this file pasted into the text; only the value is bound.
    q.add(QStringLiteral("where %1 = cast(:C as varchar(40))").arg(QLatin1String(condition)));
    q.bind(QStringLiteral("C"), value);
    q.open();
    while (q.next())
        out.insert(q.str(QStringLiteral("UPS_ID")).trimmed());
    return out;
}

} // namespace

Selecao Seleciona_Estabelecimentos(Transaction &tr, ItemFiltro item, const QString &codigo, EstiloFiltro estilo)
{
    const QString code = codigo.trimmed().toUpper();
    const bool imp = estilo == EstiloFiltro::Importacao;
    // Declared to return Selecao so that each refusal reads as a return inside the switch; it
    // always throws.
    auto recusa = [](const QString &msg) -> Selecao { throw Recusa(msg); };
    Selecao s;
    switch (item) {
    case ItemFiltro::Todos:
        s.todos = true;
        return s;
    // The federal unit's code is matched against the first two characters of each establishment's
    // municipality code.
    case ItemFiltro::Estado: {
        const QString uf = Codigo_UF(code);
        if (uf.isEmpty()) return recusa(QStringLiteral("Por Favor, digite uma UF válida"));
        s.codigos = selectUps(tr, "SUBSTRING(UPS_MN FROM 1 FOR 2)", uf);
        return s;
    }
    case ItemFiltro::Regiao:
        // Only the imports demand a code here; an empty export code is searched like any other.
        if (imp && code.isEmpty()) return recusa(QStringLiteral("Por Favor, digite uma Região de Saúde"));
        s.codigos = selectUps(tr, "UPS_RS", code);
        return s;
    case ItemFiltro::Municipio:
        // Unlike the other items, the municipality must exist in CADMUN in both styles; the two
        // messages differ only in one capital letter.
        if (!municipioExiste(tr, code))
            return recusa(imp ? QStringLiteral("Por Favor, digite um Municipio válido")
                              : QStringLiteral("Por Favor, Digite um Municipio válido"));
        s.codigos = selectUps(tr, "UPS_MN", code);
        return s;
    case ItemFiltro::Distrito:
        if (imp && code.isEmpty()) return recusa(QStringLiteral("Por Favor, digite um Distrito Sanitário"));
        s.codigos = selectUps(tr, "UPS_DS", code);
        return s;
    case ItemFiltro::Estabelecimento:
        if (imp) {
            // The imports match the typed code against the file's rows, registered or not.
            if (code.isEmpty()) return recusa(QStringLiteral("Por Favor, digite um código RZOL"));
            s.codigos.insert(code);
        } else {
            // The exports keep only codes registered in S_UPS, so a typed code that is not
            // registered marks nothing.
            s.codigos = selectUps(tr, "UPS_ID", code);
        }
        return s;
    }
    return s;
}

QList<EstabelecimentoLista> Estabelecimentos_Com_Programacao(Transaction &tr, const QString &cmp, bool soExportaveis)
{
    QList<EstabelecimentoLista> out;
    Query q(tr);
    // The join keeps establishments whose own row and items are both in cmp; distinct leaves one
    // row per establishment, however many items it has.
    q.add(QStringLiteral("select distinct U.UPS_ID, U.UPS_NMFN from S_UPS U"));
    q.add(QStringLiteral("join S_IPU F on U.UPS_ID = F.IPU_UID and F.IPU_CMP = U.UPS_CMP"));
    q.add(QStringLiteral("where F.IPU_CMP = :CMP"));
    if (soExportaveis) q.add(QStringLiteral("and F.IPU_STATUS in ('0', 'A')"));
    q.add(QStringLiteral("order by U.UPS_ID"));
    q.bind(QStringLiteral("CMP"), cmp);
    q.open();
    while (q.next())
        out.append({q.str(QStringLiteral("UPS_ID")).trimmed(), q.str(QStringLiteral("UPS_NMFN")).trimmed(), false});
    // The list is sorted by its text, which starts with the code.
    std::sort(out.begin(), out.end(),
              [](const EstabelecimentoLista &a, const EstabelecimentoLista &b) { return a.texto() < b.texto(); });
    return out;
}

void FiltroEstabelecimentos::Abre(bool preseleciona)
{
    // Every field the dialog shows is reset before reading, so a DbError partway through leaves no
    // old item, list or enabled search.
    m_preseleciona = preseleciona;
    m_buscaHabilitada = false;
    m_itens.clear();
    m_item.reset();
    UnitOfWork uow(m_ctx.dm.tx());
    Transaction &tr = uow.tx();
    {
        m_cmp = CompetenciaTrabalho(tr).le();
        Query q(tr, QStringLiteral("select CTR_TIPO from S_CTR"));
        // Only the first S_CTR row is read. With no row, m_tipo keeps what it held, and so do the
        // refusals that rest on it.
        if (q.first()) m_tipo = q.str(QStringLiteral("CTR_TIPO")).trimmed();
    }
    // Without preseleciona, m_item stays empty, so Busca returns false until Escolhe_Item
    // succeeds.
    if (preseleciona) m_item = Filtro_Do_Tipo(m_tipo);
    m_itens = Estabelecimentos_Com_Programacao(tr, m_cmp, m_soExportaveis);
    uow.commit();
}

void FiltroEstabelecimentos::Carrega_Lista(const QString &cmp)
{
    m_cmp = cmp;
    // Cleared before the read so that a DbError leaves the list empty rather than holding another
    // competence's establishments.
    m_itens.clear();
    UnitOfWork uow(m_ctx.dm.tx());
    m_itens = Estabelecimentos_Com_Programacao(m_ctx.dm.tx(), cmp, m_soExportaveis);
    uow.commit();
}

DefinicaoFiltro FiltroEstabelecimentos::definicao() const
{
    return m_item ? Definicao_Filtro(*m_item) : DefinicaoFiltro{};
}

void FiltroEstabelecimentos::Escolhe_Item(ItemFiltro item)
{
    const QString recusa = Recusa_Filtro(item, m_tipo);
    if (!recusa.isEmpty()) {
        // With a preset, the item returns to the installation's own; without one, m_item and the
        // search state are left as they were.
        if (m_preseleciona) m_item = Filtro_Do_Tipo(m_tipo);
        throw Recusa(recusa);
    }
    m_item = item;
    m_buscaHabilitada = true;
}

bool FiltroEstabelecimentos::Busca(const QString &codigo)
{
    if (!m_item) return false;
    // Marks are dropped before the selection, so a Recusa thrown by Seleciona_Estabelecimentos
    // leaves every item unmarked.
    for (EstabelecimentoLista &e : m_itens)
        e.marcado = false;
    UnitOfWork uow(m_ctx.dm.tx());
    const Selecao s = Seleciona_Estabelecimentos(m_ctx.dm.tx(), *m_item, codigo, EstiloFiltro::Exportacao);
    uow.commit();
    // List codes are trimmed and contem trims again, so padding on either side does not stop a
    // match.
    for (EstabelecimentoLista &e : m_itens)
        e.marcado = s.contem(e.codigo);
    return true;
}

bool FiltroEstabelecimentos::Marca_Todos(bool marcar)
{
    // Returning false for an empty list lets the box clear even when marcar was asked for.
    if (m_itens.isEmpty()) return false;
    for (EstabelecimentoLista &e : m_itens)
        e.marcado = marcar;
    return marcar;
}

void FiltroEstabelecimentos::Marca(int indice, bool marcar)
{
    // An index outside the list is ignored.
    if (indice >= 0 && indice < m_itens.size()) m_itens[indice].marcado = marcar;
}

QStringList FiltroEstabelecimentos::Marcados() const
{
    QStringList out;
    for (const EstabelecimentoLista &e : m_itens)
        if (e.marcado) out << e.codigo;
    return out;
}

} // namespace pqx
