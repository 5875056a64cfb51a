/*
 * Keeps the financial limits (S_LF) as grid lines of five texts: competence "MM/AAAA", "code -
 * name" municipality, source, financing text and a right-aligned value. Carrega_Limites turns
 * stored rows into such lines. Inclui_Linha_Limite checks an entry and merges it into the grid by
 * key. Grava_Limites turns the lines back into column values and rewrites the whole table in one
 * unit of work. Lista_FAEC and textoFinanciamento build the financing texts. Their first four
 * characters are the rubric code the save stores.
 */
#include "values/core/Limits.h"
#include "base/Helpers.h"
#include "db/core/DataModule.h"
#include "db/core/DbError.h"
#include "db/core/Query.h"
#include "db/core/UnitOfWork.h"
#include "ui/core/Dialogs.h"
#include "session/core/Municipio.h"

#include <QRegularExpression>
#include <algorithm>

namespace pqx
{

namespace
{
// LF_VALOR is a double precision column; a limit is never negative.
const AmountRange kFaixaLimite = AmountRange::doublePrecision().nonNegative();
} // namespace

const QStringList &Tipos_Financiamento_Limite()
{
    // The order is the tipo index of EntradaLimite: 0 PAB, 1 MAC, and kTipoFaec (2) for FAEC.
    static const QStringList tipos = {QStringLiteral("PAB - PISO DA ATENÇÃO BASICA"),
                                      QStringLiteral("MAC - MEDIA E ALTA COMPLEXIDADES"),
                                      QStringLiteral("FAEC - ESTRATEGICO")};
    return tipos;
}

QString Nome_Rubrica(Transaction &tr, const QString &codigo)
{
    Query q(tr);
    q.add(QStringLiteral("SELECT RUB_DC FROM S_RUB"));
    q.add(QStringLiteral("WHERE RUB_ID = :RUB"));
    q.bind(QStringLiteral("RUB"), codigo);
    // An unknown rubric gives the not-found text rather than an empty name.
    if (!q.first()) return naoEncontrado();
    return q.str(QStringLiteral("RUB_DC"));
}

QStringList Lista_FAEC(Transaction &tr)
{
    QStringList codigos;
    {
        Query q(tr);
        q.add(QStringLiteral("SELECT DISTINCT PA_RUB,PA_CTF"));
        q.add(QStringLiteral("FROM S_PA"));
        q.add(QStringLiteral("ORDER BY PA_RUB"));
        q.open();
        while (q.next()) {
            const QString ctf = q.str(QStringLiteral("PA_CTF")).trimmed();
            // Only rubrics of strategic (EST) or REA procedures enter the list. The code is padded
            // or cut to exactly four characters, for example "AB" becomes "AB  ".
            if (ctf == QLatin1String("EST") || ctf == QLatin1String("REA"))
                codigos << q.rawStr(QStringLiteral("PA_RUB")).leftJustified(4, QLatin1Char(' '), true);
        }
    }
    QStringList lista{FAEC_OUTROS};
    for (const QString &c : codigos) {
        // The SARA rubric and blank rubrics are never listed.
        if (c.trimmed() == QLatin1String("SARA") || c.trimmed().isEmpty()) continue;
        // The same rubric can come back once per CTF value. Matching on the first four characters
        // of the items already listed keeps one item per rubric and one name lookup.
        const bool ja = std::any_of(lista.cbegin(), lista.cend(), [&](const QString &i) { return i.left(4) == c; });
        if (!ja) lista << c + QStringLiteral(" - ") + Nome_Rubrica(tr, c).trimmed();
    }
    lista.sort(); // the list is a sorted one; the leading blank keeps " OUTROS" first
    return lista;
}

namespace
{

QString textoFinanciamento(Transaction &tr, const QString &rubrica)
{
    // The trimmed rubric is matched against the three fixed rubrics. Any other rubric gets its
    // description from S_RUB.
    const QString r = rubrica.trimmed();
    if (r == QLatin1String("PAB")) return QStringLiteral("PAB - PISO DA ATENCAO BASICA");
    if (r == QLatin1String("MAC")) return QStringLiteral("MAC - MEDIA E ALTA COMPLEXIDADES");
    // "OUTR" is the four-character code the save stores for the " OUTROS" item, so it loads back
    // as the OUTROS text.
    if (r == QLatin1String("OUTR")) return QStringLiteral("OUTROS - Demais FAECs");
    return r + QStringLiteral(" - ") + Nome_Rubrica(tr, rubrica);
}

// The significant part of a financing text: its first four characters, blanks around ignored
// (" OUTROS..." typed and "OUTROS..." loaded name the same rubric).
QString chaveFinanciamento(const QString &texto) { return texto.trimmed().left(4).trimmed(); }

// For example "MAC - MEDIA..." gives "MAC " and " OUTROS - Demais FAECs" gives "OUTR". The
// four-character, blank-padded form is what the save compares and stores as LF_RUBRICA.
QString rubricaDaLinha(const LinhaLimite &l) { return l.at(LimFinanciamento).trimmed().left(4).leftJustified(4); }

} // namespace

QList<LinhaLimite> Carrega_Limites(Transaction &tr)
{
    QList<LinhaLimite> linhas;
    Query q(tr);
    q.add(QStringLiteral("SELECT LF_CMP,LF_MN,LF_FONTE,LF_RUBRICA,LF_VALOR"));
    q.add(QStringLiteral("from S_LF"));
    q.open();
    while (q.next()) {
        const QString cmp = q.str(QStringLiteral("LF_CMP"));
        const QString mn = q.str(QStringLiteral("LF_MN"));
        const QString fonte = q.str(QStringLiteral("LF_FONTE"));
        LinhaLimite l;
        // LF_CMP is year then month: "202403" is shown as "03/2024".
        l << cmp.mid(4, 2) + QLatin1Char('/') + cmp.left(4);
        l << mn + QStringLiteral(" - ") + Nome_Municipio(tr, mn);
        // Only the federal source's "01" prefix is recognised; any other stored source shows as an
        // invalid code.
        l << (FONTE_FEDERAL.left(2) == fonte ? FONTE_FEDERAL : QStringLiteral("Código Inválido"));
        l << textoFinanciamento(tr, q.rawStr(QStringLiteral("LF_RUBRICA")));
        l << Formata_Valor(Money::fromDouble(q.dbl(QStringLiteral("LF_VALOR"))));
        linhas << l;
    }
    return linhas;
}

QString Mes_Entrada(const QString &competencia)
{
    // "3 /2024" gives "3" after blanks are removed and then "03". An all-blank month gives "",
    // which the entry check refuses.
    QString m = competencia.left(2);
    m.remove(QLatin1Char(' '));
    return m.size() == 1 ? QLatin1Char('0') + m : m;
}

QString Ano_Entrada(const QString &competencia)
{
    // The year is read after "MM/", four characters from position 3, with blanks removed.
    QString a = competencia.mid(3, 4);
    a.remove(QLatin1Char(' '));
    return a;
}

QString Completa_Valor_Limite(const QString &typed)
{
    // The amount reader completes the decimals ("10" is 10,00, "10,5" is 10,50).
    return Alinha_Direita(Formata_Valor(Valor_Moeda(typed)), 20);
}

QChar Tecla_Valor_Limite(const QString &text, QChar c)
{
    // A "." is accepted as the decimal comma.
    if (c == QLatin1Char('.')) c = QLatin1Char(',');
    const int sep = text.indexOf(QLatin1Char(','));
    // Only one comma is allowed.
    if (c == QLatin1Char(',')) return sep < 0 ? c : QChar();
    // Non-digits and non-ASCII digits are refused.
    if (!c.isDigit() || c.unicode() > 127) return QChar();
    // At most two decimals: for "10,5" one digit follows the comma and another digit is accepted,
    // but for "10,50" it is refused.
    if (sep >= 0 && text.size() - sep - 1 >= 2) return QChar();
    return c;
}

ResultadoLimite Inclui_Linha_Limite(QList<LinhaLimite> &linhas, const EntradaLimite &e)
{
    ResultadoLimite r;
    // Each refusal records the field to focus and the message, and returns r with ok still false.
    auto recusa = [&r](CampoLimite foco, const QString &m) {
        r.foco = foco;
        r.mensagem = m;
        return r;
    };
    QString compTexto = e.competencia;
    // With the separator removed, an entry holding only "/" and blanks counts as empty.
    compTexto.remove(QLatin1Char('/'));
    if (compTexto.trimmed().isEmpty())
        return recusa(CampoLimite::Competencia, QStringLiteral("Entre com uma Competência"));
    const QString mes = Mes_Entrada(e.competencia);
    // The comparison is textual on two characters. "00" and "13" fail, and so does "1a" because
    // 'a' sorts after '2'.
    if (mes < QLatin1String("01") || mes > QLatin1String("12") || mes.size() != 2)
        return recusa(CampoLimite::Competencia, QStringLiteral("Mes da Competência tem que estar entre 01 e 12"));
    const QString ano = Ano_Entrada(e.competencia);
    // A year of fewer than four digits would be stored as a broken competence.
    static const QRegularExpression quatroDigitos(QStringLiteral("^[0-9]{4}$"));
    // The textual "2000" bound together with the four-digit pattern refuses "199", "0999" and
    // "2a24".
    if (ano < QLatin1String("2000") || !quatroDigitos.match(ano).hasMatch())
        return recusa(CampoLimite::Competencia,
                      QStringLiteral("Ano inválido. Digite um ANO válido (acima de 2000) e com 4 algarismos"));
    if (e.municipio.trimmed().isEmpty())
        return recusa(CampoLimite::Municipio, QStringLiteral("Entre com um Município"));
    if (e.fonte.trimmed().isEmpty())
        return recusa(CampoLimite::Fonte, QStringLiteral("Entre com uma Fonte de Recurso"));
    const QString semTipo = QStringLiteral("Entre com um Código de Financiamento");
    // A type index outside the three-item list counts as no type chosen.
    if (e.tipo < 0 || e.tipo >= Tipos_Financiamento_Limite().size()) return recusa(CampoLimite::Tipo, semTipo);
    if (e.tipo == kTipoFaec && e.faec.trimmed().isEmpty()) return recusa(CampoLimite::Faec, semTipo);
    if (e.valor.trimmed().isEmpty()) return recusa(CampoLimite::Valor, QStringLiteral("Entre com um Valor"));
    const AmountRead lido = Money::read(e.valor, AmountForm::Typed, kFaixaLimite);
    if (!lido.ok()) return recusa(CampoLimite::Valor, lido.message(QStringLiteral("Valor")));
    // A value that is in range but refused for its cents is reported with the refusal's own text.
    if (const auto c = lido.value().centsRefusal(e.valor, QStringLiteral("Valor")))
        return recusa(CampoLimite::Valor, *c);

    // The stored grid text is the normalised, formatted value, not the typed one.
    const QString valor = Alinha_Direita(Formata_Valor(lido.value()), 20);
    const QString competencia = mes + QLatin1Char('/') + ano;
    const QString financiamento = e.tipo == kTipoFaec ? e.faec : Tipos_Financiamento_Limite().at(e.tipo);
    const QString mn = e.municipio.trimmed().left(6);
    // The loop does not stop at the first match. Every line with the same competence, municipality
    // code, two-character source and four-character financing key gets the new value, and r.linha
    // ends on the last match.
    for (int i = 0; i < linhas.size(); ++i) {
        LinhaLimite &l = linhas[i];
        if (l.at(LimCompetencia).trimmed() == competencia && l.at(LimMunicipio).trimmed().left(6) == mn &&
            l.at(LimFonte).trimmed().left(2) == e.fonte.trimmed().left(2) &&
            chaveFinanciamento(l.at(LimFinanciamento)) == chaveFinanciamento(financiamento)) {
            l[LimValor] = valor;
            r.linha = i;
        }
    }
    if (r.linha < 0) {
        // Without a match the line is appended, with the municipality shown as "code - name".
        linhas << LinhaLimite{competencia, mn + QStringLiteral(" - ") + e.nome, e.fonte, financiamento, valor};
        r.linha = int(linhas.size()) - 1;
    }
    r.ok = true;
    return r;
}

EntradaLimite Linha_Para_Entrada(const LinhaLimite &l)
{
    EntradaLimite e;
    e.competencia = l.value(LimCompetencia);
    e.municipio = l.value(LimMunicipio).left(6);
    // The name starts after the six-character code and the three-character " - " separator.
    e.nome = l.value(LimMunicipio).mid(9);
    e.fonte = l.value(LimFonte);
    e.valor = l.value(LimValor).trimmed();
    const QString fin = l.value(LimFinanciamento);
    // Lines are matched by the PAB or MAC prefix of the type texts, and any other financing text
    // is treated as a FAEC item and kept as typed.
    if (fin.startsWith(QLatin1String("PAB")))
        e.tipo = 0;
    else if (fin.startsWith(QLatin1String("MAC")))
        e.tipo = 1;
    else {
        e.tipo = kTipoFaec;
        e.faec = fin;
    }
    return e;
}

void Grava_Limites(AppContext &ctx, const QList<LinhaLimite> &linhas)
{
    // Every value is read before anything is deleted: one that does not fit stores nothing.
    QList<Money> valores;
    for (int i = 0; i < linhas.size(); ++i) {
        const AmountRead lido = Money::read(linhas.at(i).value(LimValor), AmountForm::Typed, kFaixaLimite);
        if (!lido.ok()) throw Falha(lido.message(QStringLiteral("Valor"), i + 1));
        if (const auto c =
                lido.value().centsRefusal(linhas.at(i).value(LimValor), QStringLiteral("Linha %1, Valor").arg(i + 1)))
            throw Falha(*c);
        valores << lido.value();
    }
    Transaction &tr = ctx.dm.tx();
    {
        UnitOfWork uow(tr);
        // Every stored limit is deleted inside the unit of work. An exception before the commit
        // below leaves the table as it was.
        execSql(tr, QStringLiteral("Delete From S_LF"));
        // After the delete, a row is found only if an earlier grid line with the same key was
        // already written in this loop. That row is then updated, so the last such line's value is
        // the one kept.
        Query busca(tr);
        busca.add(QStringLiteral("SELECT LF_CMP,LF_MN,LF_FONTE,LF_RUBRICA,LF_VALOR"));
        busca.add(QStringLiteral("from S_LF"));
        busca.add(QStringLiteral("Where LF_CMP = :LF_CMP and LF_MN = :LF_MN"));
        busca.add(QStringLiteral("and LF_FONTE = :LF_FONTE and LF_RUBRICA = :LF_RUBRICA"));
        Query ins(tr, QStringLiteral("Insert Into S_LF (LF_CMP,LF_MN,LF_FONTE,LF_TPFIN,LF_RUBRICA,LF_VALOR) "
                                     "Values (:LF_CMP,:LF_MN,:LF_FONTE,:LF_TPFIN,:LF_RUBRICA,:LF_VALOR)"));
        Query upd(tr, QStringLiteral("Update S_LF set LF_VALOR = :LF_VALOR Where LF_CMP = :LF_CMP and "
                                     "LF_MN = :LF_MN and LF_FONTE = :LF_FONTE and LF_RUBRICA = :LF_RUBRICA"));
        for (int i = 0; i < linhas.size(); ++i) {
            const LinhaLimite &l = linhas.at(i);
            const QString comp = l.at(LimCompetencia).trimmed();
            // "03/2024" is stored as "202403".
            const QString cmp = comp.mid(3, 4) + comp.left(2);
            const QString mn = l.at(LimMunicipio).trimmed().left(6);
            const QString fonte = l.at(LimFonte).trimmed().left(2);
            const QString rub = rubricaDaLinha(l);
            // The financing type column is 1 for PAB, 2 for MAC and 3 for every other rubric.
            const QString tpfin = rub == QLatin1String("PAB ")   ? QStringLiteral("1")
                                  : rub == QLatin1String("MAC ") ? QStringLiteral("2")
                                                                 : QStringLiteral("3");
            const Money valor = valores.at(i);
            busca.bind(QStringLiteral("LF_CMP"), cmp).bind(QStringLiteral("LF_MN"), mn);
            busca.bind(QStringLiteral("LF_FONTE"), fonte).bind(QStringLiteral("LF_RUBRICA"), rub);
            const bool existe = busca.first();
            // The lookup cursor is closed before the write statement runs on the same transaction.
            busca.close();
            Query &w = existe ? upd : ins;
            w.bind(QStringLiteral("LF_CMP"), cmp).bind(QStringLiteral("LF_MN"), mn);
            w.bind(QStringLiteral("LF_FONTE"), fonte).bind(QStringLiteral("LF_RUBRICA"), rub);
            w.bindMoney(QStringLiteral("LF_VALOR"), valor);
            // LF_TPFIN is bound only for an insert, because the update statement sets only
            // LF_VALOR.
            if (!existe) w.bind(QStringLiteral("LF_TPFIN"), tpfin);
            w.exec();
        }
        uow.commit();
    }
}

} // namespace pqx
