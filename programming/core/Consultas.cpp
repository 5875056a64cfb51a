/*
 * Builds the read-only consultations and text reports of the programming screens.
 * Consulta_Procedimento derives a code's group, sub-group and form codes, then assembles memo
 * lines about the hierarchy, values, complexity and financing, plus four sorted lists of related
 * codes. Consulta_UPS fills an establishment's fields and three grids for the session's current
 * competence. Totaliza_Grupos and Valor_Medio return fixed-width lines: programmed totals by group
 * and financing type, and production per competence with averages. Nome_Arquivo_TXT settles the
 * name of the text file these reports are saved to.
 */
#include "programming/core/Consultas.h"
#include "base/Encoding.h"
#include "base/Formats.h"
#include "base/Helpers.h"
#include "base/Money.h"
#include "base/OutputFile.h"
#include "db/core/Consulta.h"
#include "db/core/DataModule.h"
#include "db/core/Query.h"
#include "db/core/UnitOfWork.h"
#include "programming/core/ProgramModel.h"
#include "programming/core/RuleSource.h"

#include <QFileInfo>

namespace pqx
{

namespace
{
QString fmt(Money v) { return v.format(); }

// Group, sub-group and form codes of a code of seven or nine characters.
void hierarquia(const QString &code, QString &grupo, QString &sub, QString &forma)
{
    const int n = int(code.size());
    grupo = code.left(2) + QString(n - 2, QLatin1Char('0'));
    sub = code.left(4) + QString(n - 4, QLatin1Char('0'));
    forma = n == 9 ? code.left(6) + QStringLiteral("000") : code.left(5) + QString(n - 5, QLatin1Char('0'));
}

// Binds CMP and PA, turns each row into a line through linha and sorts the result, so the query's
// own order does not matter.
QStringList lista(Transaction &tr, const QString &sql, const QString &cmp, const QString &code,
                  const std::function<QString(Query &)> &linha)
{
    QStringList out;
    Query q(tr);
    q.add(Parametros_Texto(sql));
    q.bind(QStringLiteral("CMP"), cmp).bind(QStringLiteral("PA"), code);
    q.open();
    while (q.next())
        out << linha(q);
    q.close();
    out.sort();
    return out;
}
} // namespace

ConsultaProcedimento Consulta_Procedimento(AppContext &ctx, const QString &cmp, const QString &code)
{
    ConsultaProcedimento r;
    const ReadScope leitura(ctx.dm.tx());
    Transaction &tr = leitura.tx();
    Query pa(tr);
    pa.add(Parametros_Texto(QStringLiteral("select PA_CPX, PA_CTF, PA_DV, PA_TOTAL from S_PA where PA_CMP = :CMP and "
                                           "PA_ID = :PA")));
    pa.bind(QStringLiteral("CMP"), cmp).bind(QStringLiteral("PA"), code);
    // An unknown procedure returns with encontrado false and every list empty.
    if (!pa.first()) return r;
    r.encontrado = true;
    QString grupo, sub, forma;
    hierarquia(code, grupo, sub, forma);
    const QString cpx = pa.str(QStringLiteral("PA_CPX")).trimmed();
    const QString ctf = pa.str(QStringLiteral("PA_CTF")).trimmed();
    // Read before pa is closed; the later queries use these copies.
    const QString referencia = fmt(Money::fromDouble(pa.dbl(QStringLiteral("PA_TOTAL"))));
    pa.close();

    // Kept as this text when S_VPA has no value for the procedure and competence.
    QString vigente = QStringLiteral("-Nao se Aplica-");
    {
        Query v(tr);
        v.add(Parametros_Texto(QStringLiteral("select VPA_TOTAL from S_VPA where VPA_PA = :PA and VPA_CMP = :CMP")));
        v.bind(QStringLiteral("PA"), code).bind(QStringLiteral("CMP"), cmp);
        if (v.first()) vigente = fmt(Money::fromDouble(v.dbl(QStringLiteral("VPA_TOTAL"))));
    }

    // Descriptions default to 60 spaces and check digits to one space, so the memo lines keep
    // their layout when the hierarchy row is missing.
    QString dc[4], dv[4];
    for (int i = 0; i < 4; ++i) {
        dc[i] = QString(60, QLatin1Char(' '));
        dv[i] = QStringLiteral(" ");
    }
    {
        Query h(tr);
        // Four copies of S_PA joined as group, sub-group, form and the code itself; the row exists
        // only when all four codes exist in the competence, otherwise the defaults stay.
        h.add(QStringLiteral("select A.PA_DC PaIdGD, A.PA_DV PaDvGD, B.PA_DC PaIdSD, B.PA_DV PaDvSD, C.PA_DC PaIdOD,"));
        h.add(QStringLiteral("C.PA_DV PaDvOD, D.PA_DC DESCR_PA, D.PA_DV PaDv from S_PA A, S_PA B, S_PA C, S_PA D"));
        h.add(Parametros_Texto(
            QStringLiteral("where A.PA_CMP = :C1 and A.PA_ID = :G and B.PA_CMP = :C2 and B.PA_ID = :S")));
        h.add(Parametros_Texto(
            QStringLiteral("and C.PA_CMP = :C3 and C.PA_ID = :F and D.PA_CMP = :C4 and D.PA_ID = :P")));
        h.bind(QStringLiteral("C1"), cmp).bind(QStringLiteral("C2"), cmp).bind(QStringLiteral("C3"), cmp);
        h.bind(QStringLiteral("C4"), cmp).bind(QStringLiteral("G"), grupo).bind(QStringLiteral("S"), sub);
        h.bind(QStringLiteral("F"), forma).bind(QStringLiteral("P"), code);
        if (h.first()) {
            const char *d[4] = {"PaIdGD", "PaIdSD", "PaIdOD", "DESCR_PA"};
            const char *v[4] = {"PaDvGD", "PaDvSD", "PaDvOD", "PaDv"};
            for (int i = 0; i < 4; ++i) {
                dc[i] = h.str(QString::fromLatin1(d[i]));
                dv[i] = h.rawStr(QString::fromLatin1(v[i]));
            }
        }
    }
    QStringList &m = r.memo;
    // Which lines appear depends on the code's level: only a procedure gets the code line, the
    // form line is left out for a sub-group, the sub-group line is left out for a group, and the
    // group line always appears.
    if (Eh_Procedimento(code))
        m << QStringLiteral(" Codigo:") + code + QLatin1Char('-') + dv[3] + QLatin1Char(' ') + dc[3];
    m << QStringLiteral("  ");
    if (!Eh_SubGrupo(code))
        m << QStringLiteral(" Nv.Org:") + forma + QLatin1Char('-') + dv[2] + QLatin1Char(' ') + dc[2];
    if (!Eh_Grupo(code)) m << QStringLiteral(" Subgr.:") + sub + QLatin1Char('-') + dv[1] + QLatin1Char(' ') + dc[1];
    m << QStringLiteral("  Grupo:") + grupo + QLatin1Char('-') + dv[0] + QLatin1Char(' ') + dc[0];
    m << QStringLiteral("  ");

    // The complexity and financing texts are turned into the item codes of tables 45 and 46. Any
    // other value is bound as read, and when no table item matches, the left join leaves the
    // description empty.
    QString cpxMap = cpx, ctfMap = ctf;
    if (cpx == QLatin1String("NAO"))
        cpxMap = QStringLiteral("0");
    else if (cpx == QLatin1String("AB"))
        cpxMap = QStringLiteral("1");
    else if (cpx == QLatin1String("M3"))
        cpxMap = QStringLiteral("2");
    else if (cpx == QLatin1String("AC"))
        cpxMap = QStringLiteral("3");
    if (ctf == QLatin1String("PCF"))
        ctfMap = QStringLiteral("01");
    else if (ctf == QLatin1String("EST"))
        ctfMap = QStringLiteral("02");
    else if (ctf == QLatin1String("PRD"))
        ctfMap = QStringLiteral("05");
    {
        Query d(tr);
        d.add(
            QStringLiteral("select P.PA_TOTAL, P.PA_RUB, R.RUB_DC, T.CDN_DSCR DTOT, X.CDN_DSCR DCPX, F.CDN_DSCR DFIN"));
        d.add(QStringLiteral("from S_PA P left join S_RUB R on R.RUB_ID = P.PA_RUB"));
        d.add(QStringLiteral("left join S_CDN T on T.CDN_TB = '44' and T.CDN_IT = R.RUB_TOTAL"));
        d.add(Parametros_Texto(QStringLiteral("left join S_CDN X on X.CDN_TB = '45' and X.CDN_IT = :CPX")));
        d.add(Parametros_Texto(QStringLiteral("left join S_CDN F on F.CDN_TB = '46' and F.CDN_IT = :FIN")));
        d.add(Parametros_Texto(QStringLiteral("where P.PA_CMP = :CMP and P.PA_ID = :PA")));
        d.bind(QStringLiteral("CPX"), cpxMap).bind(QStringLiteral("FIN"), ctfMap);
        d.bind(QStringLiteral("CMP"), cmp).bind(QStringLiteral("PA"), code);
        // No row only gives a blank line; the lists below are still built.
        if (!d.first()) {
            m << QStringLiteral("  ");
        } else {
            if (Eh_Procedimento(code)) {
                // The competence AAAAMM is shown as MM/AAAA: "201510" gives "10/2015".
                m << QStringLiteral(" Competencia:") + cmp.mid(4, 2) + QLatin1Char('/') + cmp.left(4) +
                         QStringLiteral(" Valor de Referencia: ") + referencia + QStringLiteral(" Vigente: ") + vigente;
                m << QStringLiteral(" Complex.: ") + d.str(QStringLiteral("DCPX")).left(25) + QStringLiteral("    ") +
                         QStringLiteral(" Financ.: ") + d.str(QStringLiteral("DFIN")).left(25);
            }
            // The financing sub-type line appears only for financing EST (mapped to "02").
            if (ctfMap == QLatin1String("02"))
                m << QStringLiteral("  ")
                  << QStringLiteral(" Sub-Tipo de Financ.: ") + d.rawStr(QStringLiteral("PA_RUB")) + QLatin1Char(' ') +
                         d.str(QStringLiteral("RUB_DC")).trimmed();
        }
    }

    r.habilitacoes = lista(tr,
                           QStringLiteral("select H.PAHA_GRP, H.PAHA_HA, C.CDN_DSCR from S_PAHA H left join S_CDN C on "
                                          "C.CDN_TB = '47' and C.CDN_IT = H.PAHA_HA where H.PAHA_CMP = :CMP and "
                                          "H.PAHA_PA = :PA"),
                           cmp, code, [](Query &q) {
                               return q.str(QStringLiteral("PAHA_GRP")).left(2) + QStringLiteral("   ") +
                                      q.str(QStringLiteral("PAHA_HA")).left(4) + QLatin1Char(' ') +
                                      q.str(QStringLiteral("CDN_DSCR"));
                           });
    // The classification's description is keyed by the service code followed by the classification
    // code.
    r.servicos = lista(tr,
                       QStringLiteral("select S.PASRV_SRV, S.PASRV_CSF, A.CDN_DSCR DS, B.CDN_DSCR DC from S_PASRV S "
                                      "left join S_CDN A on A.CDN_TB = '05' and A.CDN_IT = S.PASRV_SRV "
                                      "left join S_CDN B on B.CDN_TB = '06' and B.CDN_IT = S.PASRV_SRV || S.PASRV_CSF "
                                      "where S.PASRV_CMP = :CMP and S.PASRV_PA = :PA"),
                       cmp, code, [](Query &q) {
                           return q.str(QStringLiteral("PASRV_SRV")) + QStringLiteral(" / ") +
                                  q.str(QStringLiteral("PASRV_CSF")) + QStringLiteral(" - ") +
                                  q.str(QStringLiteral("DS")) + QStringLiteral(" / ") + q.str(QStringLiteral("DC"));
                       });
    r.cbos =
        lista(tr,
              QStringLiteral("select C.PACBO_CBO, N.CD_DESC from S_PACBO C left join NVMUX026 N on N.CD_CBO = "
                             "C.PACBO_CBO where C.PACBO_CMP = :CMP and C.PACBO_PA = :PA"),
              cmp, code, [](Query &q) {
                  return q.str(QStringLiteral("PACBO_CBO")) + QStringLiteral(" - ") + q.str(QStringLiteral("CD_DESC"));
              });
    r.tiposPrestador =
        lista(tr,
              QStringLiteral("select T.PATP_TP, C.CDN_DSCR from S_PATP T left join S_CDN C on C.CDN_TB = "
                             "'02' and C.CDN_IT = T.PATP_TP where T.PATP_CMP = :CMP and T.PATP_PA = :PA"),
              cmp, code, [](Query &q) {
                  return q.str(QStringLiteral("PATP_TP")) + QStringLiteral(" - ") + q.str(QStringLiteral("CDN_DSCR"));
              });
    return r;
}

namespace
{
// Label and column of the first tab; from 201511 the address and the provider type are hidden.
QList<QPair<QString, QString>> camposUps(const QString &cmp)
{
    QList<QPair<QString, QString>> c{{QStringLiteral("Município"), QStringLiteral("UPS_MN")},
                                     {QStringLiteral("Nome do Município"), QStringLiteral("NOME")}};
    if (cmp < QLatin1String("201511"))
        c += QList<QPair<QString, QString>>{{QStringLiteral("Logradouro"), QStringLiteral("UPS_LOGR")},
                                            {QStringLiteral("Número"), QStringLiteral("UPS_NUM")},
                                            {QStringLiteral("Complemento"), QStringLiteral("UPS_COMPL")},
                                            {QStringLiteral("Bairro"), QStringLiteral("UPS_BAIRRO")},
                                            {QStringLiteral("Telefone"), QStringLiteral("UPS_TELE")},
                                            {QStringLiteral("CEP"), QStringLiteral("UPS_CEP")},
                                            {QStringLiteral("Tipo de Prestador"), QStringLiteral("UPS_TP")},
                                            {QStringLiteral("Descrição do Tipo"), QStringLiteral("DTP")}};
    return c;
}
} // namespace

// One list of titles per grid: CBO, services and habilitations, in the order Consulta_UPS fills
// them.
QList<QStringList> Titulos_Grades_UPS()
{
    return {{QStringLiteral("CBO"), QStringLiteral("Descrição"), QStringLiteral("Quantidade"), QStringLiteral("H.Amb."),
             QStringLiteral("H.Out.")},
            {QStringLiteral("Serv."), QStringLiteral("Descrição"), QStringLiteral("Class."),
             QStringLiteral("Descrição"), QStringLiteral("Terceiro")},
            {QStringLiteral("Habilitação"), QStringLiteral("Descrição"), QStringLiteral("Comp. Inicial"),
             QStringLiteral("Comp. Final")}};
}

// Same order as the values Consulta_UPS puts in dados, so labels and values line up.
QStringList Rotulos_UPS(const QString &cmp)
{
    QStringList out;
    for (const auto &c : camposUps(cmp))
        out << c.first;
    return out;
}

ConsultaUps Consulta_UPS(AppContext &ctx, const QString &code)
{
    ConsultaUps r;
    // The competence is the session's current one, not a parameter.
    const QString cmp = ctx.session.Competencia_Atual;
    const ReadScope leitura(ctx.dm.tx());
    Transaction &tr = leitura.tx();
    Query q(tr);
    q.add(QStringLiteral("select U.*, C.CDN_DSCR DTP, M.NOME from S_UPS U"));
    q.add(QStringLiteral("left join S_CDN C on C.CDN_TB = '02' and C.CDN_IT = U.UPS_TP"));
    // The municipality is matched on the state code followed by the municipality code.
    q.add(QStringLiteral("left join CADMUN M on M.CODUF || M.CODMUNIC = U.UPS_MN"));
    q.add(Parametros_Texto(QStringLiteral("where U.UPS_ID = :COD")));
    q.bind(QStringLiteral("COD"), code);
    // An unknown establishment returns with encontrado false and empty grids.
    if (!q.first()) return r;
    r.encontrado = true;
    r.razaoSocial = q.str(QStringLiteral("UPS_RZSC")).trimmed();
    r.nomeFantasia = q.str(QStringLiteral("UPS_NMFN")).trimmed();
    r.cgcCpf = q.str(QStringLiteral("UPS_CGCCPF")).trimmed();
    for (const auto &[rotulo, coluna] : camposUps(cmp))
        r.dados.append({rotulo, q.str(coluna).trimmed()});
    q.close();
    // Each grid is its titles row, one row per record in the order of cols (an empty column name
    // gives an empty cell), then a blank row the width of the titles. CMP2 is bound only when the
    // SQL names it.
    auto grade = [&](QList<QStringList> &out, const QStringList &titulos, const QString &sql, const QString &p1,
                     const QStringList &cols) {
        out << titulos;
        Query g(tr);
        g.add(Parametros_Texto(sql));
        g.bind(QStringLiteral("P1"), p1).bind(QStringLiteral("CMP"), cmp);
        if (g.parameterNames().contains(QStringLiteral("CMP2"))) g.bind(QStringLiteral("CMP2"), cmp);
        g.open();
        while (g.next()) {
            QStringList l;
            for (const QString &c : cols)
                l << (c.isEmpty() ? QString() : g.str(c).trimmed());
            out << l;
        }
        out << QStringList(titulos.size());
    };
    const QList<QStringList> titulos = Titulos_Grades_UPS();
    grade(r.cbo, titulos.at(0),
          QStringLiteral(
              "select E.EMU_CBO, N.CD_DESC, E.EMU_QT_PR, E.EMU_QT_HR, E.EMU_QT_HR_OUT from S_EMU E left join "
              "NVMUX026 N on N.CD_CBO = E.EMU_CBO where E.EMU_UID = :P1 and E.EMU_CMP = :CMP order by E.EMU_CBO"),
          code,
          {QStringLiteral("EMU_CBO"), QStringLiteral("CD_DESC"), QStringLiteral("EMU_QT_PR"),
           QStringLiteral("EMU_QT_HR"), QStringLiteral("EMU_QT_HR_OUT")});
    grade(
        r.servicos, titulos.at(1),
        QStringLiteral("select S.SRV_SR, A.CDN_DSCR DS, S.SRV_CSF, B.CDN_DSCR DC from S_SRV S left join S_CDN A on "
                       "A.CDN_TB = '05' and A.CDN_IT = S.SRV_SR left join S_CDN B on B.CDN_TB = '06' and B.CDN_IT = "
                       "S.SRV_SR || S.SRV_CSF where S.SRV_UID = :P1 and S.SRV_CMP = :CMP order by S.SRV_SR, S.SRV_CSF"),
        code,
        {QStringLiteral("SRV_SR"), QStringLiteral("DS"), QStringLiteral("SRV_CSF"), QStringLiteral("DC"), QString()});
    // Habilitations use the first six characters of the code and keep those whose start is at
    // most, and whose end at least, the competence.
    grade(
        r.habilitacoes, titulos.at(2),
        QStringLiteral("select H.UPSHA_HA, C.CDN_DSCR, H.UPSHA_INI, H.UPSHA_FIM from S_UPSHA H left join S_CDN C on "
                       "C.CDN_TB = '47' and C.CDN_IT = H.UPSHA_HA where H.UPSHA_UPS = :P1 and H.UPSHA_INI <= :CMP and "
                       "H.UPSHA_FIM >= :CMP2 order by H.UPSHA_HA"),
        code.left(6),
        {QStringLiteral("UPSHA_HA"), QStringLiteral("CDN_DSCR"), QStringLiteral("UPSHA_INI"),
         QStringLiteral("UPSHA_FIM")});
    return r;
}

// Sums the quantity and amount of items with status '0' by the first two characters of the
// procedure and by financing type. Each group becomes one line of PAB, MAC and FAEC columns plus
// their total, followed by a totals line.
QStringList Totaliza_Grupos(AppContext &ctx, const QString &cmp, const QString &estab, const QString &nome,
                            const QDateTime &agora)
{
    QStringList m;
    m << agora.toString(kFormatoData) + QLatin1Char(' ') + agora.toString(kFormatoHoraLonga) +
             QStringLiteral("              - Totalização por Grupo -              Versão: ") +
             ctx.session.Versao_Sistema;
    m << QStringLiteral(" ") << QStringLiteral("Competência: ") + cmp << QStringLiteral(" ");
    m << QStringLiteral("Unidade: ") + estab + QStringLiteral(" - ") + nome << QStringLiteral(" ");
    m << QStringLiteral("         ...... P A B .......   ...... M A C .......   ..... F A E C ......   ...... TOTAIS "
                        "......   ");
    m << QStringLiteral("Grupo      QTD       Vl.Total     QTD       Vl.Total     QTD       Vl.Total     QTD       "
                        "Vl.Total   ");
    Query q(ctx.dm.tx());
    q.add(QStringLiteral("select SUBSTRING(IPU_PA FROM 1 FOR 2) as GR, IPU_TPFIN, SUM(IPU_QT_O) as wQT,"));
    q.add(QStringLiteral("SUM(IPU_TT_O) as wVL from S_IPU"));
    q.add(Parametros_Texto(QStringLiteral("where IPU_CMP = :CMP and IPU_UID = :UID")));
    q.add(QStringLiteral("and IPU_STATUS = '0'"));
    q.add(QStringLiteral("group by SUBSTRING(IPU_PA FROM 1 FOR 2), IPU_TPFIN order by 1, 2"));
    q.bind(QStringLiteral("CMP"), cmp.trimmed()).bind(QStringLiteral("UID"), estab);
    q.open();
    struct Soma {
        qint64 qt = 0;
        Money vl;
    };
    QList<QPair<QString, std::array<Soma, 3>>> grupos;
    while (q.next()) {
        const QString gr = q.str(QStringLiteral("GR"));
        // Financing type "1", "2" or "3" becomes column 0, 1 or 2 (PAB, MAC, FAEC); any other
        // type, or none, is skipped.
        const int f = q.str(QStringLiteral("IPU_TPFIN")).toInt() - 1;
        if (f < 0 || f > 2) continue;
        // The rows come ordered by group, so rows of the same group arrive together and merge into
        // its last entry.
        if (grupos.isEmpty() || grupos.last().first != gr) grupos.append({gr, {}});
        grupos.last().second[f].qt += q.integer(QStringLiteral("wQT"));
        grupos.last().second[f].vl += Money::fromDouble(q.dbl(QStringLiteral("wVL")));
    }
    q.close();
    // Reached also when every row had a type outside 1 to 3.
    if (grupos.isEmpty()) {
        m << QStringLiteral(" ")
          << QStringLiteral(" ######  ESTABELECIMENTO SEM PROGRAMAÇÃO PARA ESTA COMPETENCIA  ###### ");
        return m;
    }
    // Each type takes an 8-wide quantity and a 15-wide value, followed by the three types' totals
    // in the same widths.
    auto colunas = [](const std::array<Soma, 3> &s) {
        QString l;
        Soma t;
        for (const Soma &x : s) {
            l += Alinha_Direita(QString::number(x.qt), 8) + Alinha_Direita(fmt(x.vl), 15);
            t.qt += x.qt;
            t.vl += x.vl;
        }
        return l + Alinha_Direita(QString::number(t.qt), 8) + Alinha_Direita(fmt(t.vl), 15);
    };
    std::array<Soma, 3> total{};
    for (const auto &g : grupos) {
        m << g.first + QStringLiteral("    ") + colunas(g.second);
        for (int f = 0; f < 3; ++f) {
            total[f].qt += g.second[f].qt;
            total[f].vl += g.second[f].vl;
        }
    }
    m << QStringLiteral(
        "......   ....................   ....................   ....................   ....................");
    m << QStringLiteral("TOTAIS") + colunas(total);
    return m;
}

// Lists an establishment's production of one procedure per competence in budgeted, produced and
// approved blocks, then a totals line with average values.
QStringList Valor_Medio(AppContext &ctx, const QString &estab, const QString &nome, const QString &texto)
{
    QStringList m;
    m << QStringLiteral("Unidade: ") + estab + QStringLiteral(" - ") + nome << QStringLiteral(" ");
    m << QStringLiteral("Procedimento/Agregado: ") + texto << QStringLiteral(" ");
    m << QStringLiteral("        ...........O R Ç A D O.........  .......P R O D U Z I D O.......  ........A P R O V A "
                        "D O........");
    m << QStringLiteral(
        "Compet.    QTD  Vl.Médio       Vl.Total     QTD  Vl.Médio       Vl.Total     QTD  Vl.Médio      "
        " Vl.Total");
    // texto may be "code - description"; only the part before " - " is the code, and without the
    // separator the whole text is used.
    const qsizetype sep = texto.indexOf(QStringLiteral(" - "));
    const QString code = (sep < 0 ? texto : texto.left(sep)).trimmed();
    Query q(ctx.dm.tx());
    q.add(QStringLiteral("select PRD_CMP, PRD_QT_O, PRD_VU_O, PRD_VL_O, PRD_QT_P, PRD_VU_P, PRD_VL_P, PRD_QT_A,"));
    q.add(QStringLiteral("PRD_VU_A, PRD_VL_A from S_PRD"));
    q.add(Parametros_Texto(QStringLiteral("where PRD_UID = :UID and PRD_PA = :PA order by PRD_CMP")));
    q.bind(QStringLiteral("UID"), estab).bind(QStringLiteral("PA"), code);
    q.open();
    const char *st[3] = {"O", "P", "A"};
    qint64 qt[3] = {0, 0, 0};
    Money vl[3];
    bool any = false;
    while (q.next()) {
        any = true;
        QString l = q.str(QStringLiteral("PRD_CMP"));
        for (int s = 0; s < 3; ++s) {
            const QString k = QString::fromLatin1(st[s]);
            // Column names are built from the block's letter: quantity, unit value and amount of
            // O, P and A.
            const qint64 n = q.integer(QStringLiteral("PRD_QT_") + k);
            const Money vu = Money::fromDouble(q.dbl(QStringLiteral("PRD_VU_") + k));
            const Money v = Money::fromDouble(q.dbl(QStringLiteral("PRD_VL_") + k));
            l += Alinha_Direita(QString::number(n), 8) + Alinha_Direita(fmt(vu), 10) + Alinha_Direita(fmt(v), 15);
            qt[s] += n;
            vl[s] += v;
        }
        m << l;
    }
    q.close();
    if (!any) {
        m << QStringLiteral(" ") << QStringLiteral(" ######  NÃO HÁ REGISTRO DE PRODUÇÃO DESTE PROCEDIMENTO  ###### ");
        return m;
    }
    m << QStringLiteral("......  ...............................  ...............................  "
                        "...............................");
    QString l = QStringLiteral("TOTAIS");
    for (int s = 0; s < 3; ++s) {
        // The average divides the summed amount by the summed quantity, for example 1000,00 over 8
        // gives 125,00; a zero quantity gives zero.
        const Money media = qt[s] > 0 ? Money::fromDouble(vl[s].toDouble() / double(qt[s])) : Money();
        l +=
            Alinha_Direita(QString::number(qt[s]), 8) + Alinha_Direita(fmt(media), 10) + Alinha_Direita(fmt(vl[s]), 15);
    }
    m << l;
    return m;
}

QString Nome_Arquivo_TXT(const QString &chosen)
{
    // A text file name as chosen is kept: on a case-sensitive file system "TO.TXT" is another file.
    if (QFileInfo(chosen).fileName().endsWith(QLatin1String(".txt"), Qt::CaseInsensitive)) return chosen;
    QString n = consultaFileName(chosen); // the same rule with ".txt"
    // Drops the last four characters, the extension that consultaFileName adds, before adding the
    // upper-case ".TXT".
    n.chop(4);
    return n + QStringLiteral(".TXT");
}

} // namespace pqx
