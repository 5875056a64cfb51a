/*
 * Builds a competence's values file in memory and writes it sealed, then turns the outcome into a
 * message. Grava_Arquivo_Valores checks the library version, creates the target, picks the
 * competence from the control row and writes the header; montaArquivo then appends records through
 * Escritor and stops at the first refusal. Recusa_Valores_VTP and Recusa_Complemento_VTP decide
 * which rows refuse the whole file, and Ajusta_Federal_VTP zeroes federal parts that the rules
 * leave out. The rule windows are tested against the rules competence w, while each record carries
 * c or its row's own competence. Exporta_Arquivo_Valores adds the BDKWT and path checks in front
 * of this.
 */
#include "values/core/ValuesFile.h"
#include "base/Competencia.h"
#include "schema/core/CompetenciaTrabalho.h"
#include "base/Helpers.h"
#include "base/OutputFile.h"
#include "db/core/DataModule.h"
#include "db/core/DbError.h"
#include "base/Encoding.h"
#include "db/core/Query.h"
#include "programming/core/ArmazemProgramacao.h"
#include "db/core/UnitOfWork.h"
#include "schema/core/updates/ValueCodec.h"
#include "session/core/StatusValues.h"
#include "ui/core/Dialogs.h"
#include "ui/core/Progress.h"
#include "values/core/FederalRules.h"

#include "DLLZORH2.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace pqx
{

namespace
{

// Used when an elective "S" row of the competence carries a federal value that
// Valor_Federal_Valido rejects.
const QString kProblemaFederal =
    QStringLiteral("Problemas encontrados no banco de dados, verifique o cadastro de valores federais!");
// Used for invalid "S" complements of other municipalities, followed by their IBGE code and
// procedure.
const QString kProblemaMunicipios =
    QStringLiteral("Problemas encontrados no banco de dados, verifique o cadastro de valores federais de municipios");
// Used only by the extra records that the competence 201212 takes.
const QString kProblema201212 =
    QStringLiteral("Problemas encontrados no banco de dados, verifique o cadastro de valores");

// Both ends are inclusive, and the test compares Competencia values rather than the text.
bool entre(const QString &c, Competencia a, Competencia b)
{
    const Competencia k = Competencia::de(c);
    return k >= a && k <= b;
}

// Competences whose federal parts of elective "S" go into the file.
bool janelaFederalVTP(const QString &w)
{
    return entre(w, Calendario::inicioEletivasFederais, Calendario::fimFederalPt2676) ||
           Competencia::de(w) > Calendario::retornoComplementoFederal;
}

// Competences between 202207 and 202302 take no federal record and refuse none.
bool semFederalNaJanela(const QString &w)
{
    return Competencia::de(w) > Calendario::fimFederalAntesPt90 && Competencia::de(w) < Calendario::inicioEletivasPt90;
}

// Competences whose federal complements of elective "S" of the other municipalities go into the file.
bool complementoS(const QString &w)
{
    return entre(w, Calendario::inicioEletivasFederais, Calendario::fimFederalPt2676) ||
           Competencia::de(w) >= Calendario::retornoComplementoFederal;
}

// Maps "3" to one component and every other value to the other; callers pass only "2" or "3" here.
QString componente(const QString &eletiva)
{
    return eletiva == QLatin1String("3") ? QStringLiteral("0052") : QStringLiteral("0051");
}

// The component of "S" federal records, chosen by whether the rules competence w has reached
// inicioEletivasPt90.
QString componenteS(const QString &w)
{
    return Competencia::de(w) >= Calendario::inicioEletivasPt90 ? QStringLiteral("0080") : QStringLiteral("0066");
}

// mvm stays empty when S_CTR has no row.
struct Controle {
    bool existe = false;
    QString mvm, tipo, mn;
};

// Reads only the first row of S_CTR. The query is closed before the working competence is read on
// the same transaction.
Controle leControle(Transaction &tr)
{
    Controle c;
    Query q(tr, QStringLiteral("SELECT CTR_TIPO, CTR_MN FROM S_CTR"));
    if (q.first()) {
        c.existe = true;
        c.tipo = q.str(QStringLiteral("CTR_TIPO")).trimmed();
        c.mn = q.str(QStringLiteral("CTR_MN")).trimmed();
    }
    q.close();
    if (c.existe) c.mvm = CompetenciaTrabalho(tr).le();
    return c;
}

// Collects the lines of the file; a refused line ends the writing with its reason.
class Escritor
{
public:
    // The file as ANSI bytes with CRLF line ends; the header goes in before any record.
    QByteArray dados;
    QStringList erros;
    // Counts record lines only, not the header.
    int registros = 0;
    bool falhou() const { return !erros.isEmpty(); }
    // The record of these fields; false (with its cause) when it would not be 56 characters.
    bool registro(const QString &c, const QString &procedimento, const QString &mun, const QString &tipo, Money sa,
                  Money sh, Money sp, const QString &fin, const QString &det)
    {
        const QString motivo = Motivo_Registro_VTP(c, procedimento, mun, tipo, sa, sh, sp, fin, det);
        if (!motivo.isEmpty()) {
            erros << motivo;
            return false;
        }
        // A line is appended only after Motivo_Registro_VTP has accepted the same arguments.
        dados += toAnsi(Registro_VTP(c, procedimento, mun, tipo, sa, sh, sp, fin, det));
        dados += "\r\n";
        ++registros;
        return true;
    }
    void falha(const QString &motivo) { erros << motivo; }
};

} // namespace

QString Nome_Arquivo_Valores(const QString &competencia)
{
    // For example, the competence "201212" gives "Valores_201212.VTP".
    return QStringLiteral("Valores_") + competencia + QStringLiteral(".VTP");
}

QString Municipio_VTP(const QString &tipo, const QString &ctrMn)
{
    // State-level control types "E", "R" and "D" keep the first two characters of CTR_MN followed
    // by four zeros, so "351234" becomes "350000"; any other type keeps CTR_MN as it is.
    if (tipo == QLatin1String("E") || tipo == QLatin1String("R") || tipo == QLatin1String("D"))
        return ctrMn.left(2) + QStringLiteral("0000");
    return ctrMn;
}

QString Competencia_Regras_VTP(const AppContext &ctx, const QString &competencia)
{
    // The session's current competence decides the rules whenever it is set, even when the file is
    // built for another competence.
    return ctx.session.Competencia_Atual.isEmpty() ? competencia : ctx.session.Competencia_Atual;
}

void Ajusta_Federal_VTP(ValoresProcedimentoVTP &v, const QString &w)
{
    // Federal values are void in two windows: strictly between fimFederalAntesPt90 and
    // inicioEletivasPt90, and after fimFederalPt2676 up to and including
    // retornoComplementoFederal.
    const bool federalNulo =
        (Competencia::de(w) > Calendario::fimFederalAntesPt90 && Competencia::de(w) < Calendario::inicioEletivasPt90) ||
        (Competencia::de(w) > Calendario::fimFederalPt2676 &&
         Competencia::de(w) <= Calendario::retornoComplementoFederal);
    static const QStringList semFederal = {QStringLiteral("0405050097"), QStringLiteral("0405050100"),
                                           QStringLiteral("0405050119"), QStringLiteral("0405050372")};
    // Up to fimSemFederalCatarata, the four listed codes also lose their federal values, whatever
    // window they fall in.
    if (federalNulo || (Competencia::de(w) <= Calendario::fimSemFederalCatarata && semFederal.contains(v.codigo)))
        v.federalSA = v.federalSH = v.federalSP = Money();
}

QString Recusa_Valores_VTP(const ValoresProcedimentoVTP &lido, const QString &w)
{
    // The checks run on a copy so the caller's federal values are left as read; montaArquivo
    // applies the adjustment itself afterwards.
    ValoresProcedimentoVTP v = lido;
    Ajusta_Federal_VTP(v, w);
    const QString &r = v.codigo;
    // The checks run in a fixed order and the first one that fails is returned.
    if (Competencia::de(w) <= Calendario::inicioEletivasFederais && v.proprioSH + v.proprioSP > Money())
        return QStringLiteral("Procedimento %1: complemento próprio de S.H. ou S.P. não é aceito até a "
                              "competência 08/2015.")
            .arg(r);
    if (QString m = Motivo_Valores_VTP(r, v.proprioSA, v.proprioSH, v.proprioSP); !m.isEmpty()) return m;
    const QString &e = v.eletiva;
    const bool e23 = e == QLatin1String("2") || e == QLatin1String("3");
    // Every call in this file passes Valor_Federal_Valido the same argument order: maximum, SH and
    // SP reference, value competence, SA, SA reference, SP, SH.
    auto federalValido = [&] {
        return Valor_Federal_Valido(v.maximo, v.refSH, v.refSP, v.competenciaValor, v.federalSA, v.refSA, v.federalSP,
                                    v.federalSH);
    };
    if (e23 && Competencia::de(w) < Calendario::inicioEletivasFederais) {
        if (!federalValido()) return QStringLiteral("Valor federal inválido para o procedimento %1.").arg(r);
        return Motivo_Valores_VTP(r, v.federalSA, v.federalSH, v.federalSP);
    }
    // Inside the window with no federal record, nothing after the own-value check can refuse, so
    // federal values go unchecked there.
    if (semFederalNaJanela(w)) return {};
    const bool janela = janelaFederalVTP(w);
    if (e == QLatin1String("S") && janela) {
        if (!federalValido()) return kProblemaFederal + QStringLiteral(" (") + r + QLatin1Char(')');
        return Motivo_Valores_VTP(r, v.federalSA, v.federalSH, v.federalSP);
    }
    // From inicioEletivasFederais on, a "2" or "3" row inside the federal window refuses the file
    // outright.
    if (e23 && janela)
        return QStringLiteral("Problemas encontrados no banco de dados, importe o BDKWT e execute o cadastro "
                              "de valores (") +
               r + QLatin1Char(')');
    if (!Eh_Eletiva(e) && v.federalSA + v.federalSH + v.federalSP != Money())
        return QStringLiteral("Problemas encontrados no banco de dados, importe o BDKWT e execute o cadastro "
                              "de valores(") +
               r + QLatin1Char(')');
    return {};
}

QString Recusa_Complemento_VTP(const QString &ibge, const QString &procedimento, const QString &eletiva,
                               const QString &competenciaValor, Money sa, Money sh, Money sp, Money refSA, Money refSH,
                               Money refSP, const QString &w)
{
    // The maximum is passed empty because complements have no percentage column.
    const bool valido = Valor_Federal_Valido(QString(), refSH, refSP, competenciaValor, sa, refSA, sp, sh);
    const bool e23 = eletiva == QLatin1String("2") || eletiva == QLatin1String("3");
    if (eletiva == QLatin1String("S") && complementoS(w)) {
        if (!valido)
            return kProblemaMunicipios + QStringLiteral(" (") + ibge + QLatin1Char(' ') + procedimento +
                   QLatin1Char(')');
        return Motivo_Valores_VTP(procedimento, sa, sh, sp);
    }
    // A "2" complement, or a "3" complement before inicioEletivasFederais, is checked only when
    // valid; an invalid one is not refused here, and montaArquivo writes no record for it.
    if (e23 && (eletiva == QLatin1String("2") || Competencia::de(w) < Calendario::inicioEletivasFederais) && valido)
        return Motivo_Valores_VTP(procedimento, sa, sh, sp);
    return {};
}

namespace
{

// Steps 3 to 9 of the writer: the lines of the file, in memory.
void montaArquivo(AppContext &ctx, Transaction &tr, const QString &c, const QString &w, const Controle &ctr,
                  Progress &progress, Escritor &out)
{
    // Own-value and federal records carry this municipality, while complement records carry their
    // own FED_IBGE.
    const QString mun = Municipio_VTP(ctr.tipo, ctr.mn);
    const QString uf = ctr.mn.left(2);
    // A plain text comparison, which orders six-digit year-month competences the same way as the
    // competences themselves.
    const bool comMaximo = c >= QLatin1String("202501");
    std::optional<ValueCodecKeys> keys;
    if (comMaximo) keys = Chaves_Valores(); // the maximum percentages are stored encoded

    progress.setText(QStringLiteral(".Aguarde (1/4)."));
    // The gauge total is the count of competence rows plus the count of complement rows of the
    // state; the 201212 extras are not counted.
    qint64 total = 0;
    {
        Query q(tr);
        // Only the gauge's maximum: the rows of the competence, without the join the listing makes.
        q.add(QStringLiteral("SELECT count(*) as totlinhas FROM S_VPA WHERE VPA_CMP = :CMPT"));
        q.bind(QStringLiteral("CMPT"), c);
        if (q.first()) total += q.integer(QStringLiteral("TOTLINHAS"));
    }
    progress.setText(QStringLiteral("..Aguarde (2/4).."));
    {
        Query q(tr);
        q.add(QStringLiteral("SELECT count(*) as totlinhas FROM S_COMPL_FEDERAL, S_PROCED"));
        q.add(QStringLiteral("WHERE FED_PROC = (PA_ID||PA_DV) AND PA_CMP = FED_CMPT AND FED_CMPT = :CMPT"));
        q.add(QStringLiteral("AND SUBSTRING(FED_IBGE FROM 1 FOR 2) = :UF"));
        q.bind(QStringLiteral("CMPT"), c).bind(QStringLiteral("UF"), uf);
        if (q.first()) total += q.integer(QStringLiteral("TOTLINHAS"));
    }
    // setRange comes after both counts and before any setValue call.
    progress.setRange(total);

    progress.setText(QStringLiteral("...Aguarde (3/4)..."));
    Query q(tr);
    q.add(QStringLiteral("SELECT VPA_CMP, VPA_SA_GESTOR, VPA_SH_GESTOR, "
                         "VPA_SP_GESTOR, VPA_SA_FEDERAL, VPA_SH_FEDERAL, VPA_SP_FEDERAL, PA_CTF, PA_RUB, PA_ELETIVA, "
                         "PA_SA, PA_SH, PA_SP, PA_ID, PA_DV"));
    // The column name comes from a fixed list of the table's own columns, never from input.
    if (comMaximo) q.add(QStringLiteral(", P.%1 AS COMPLFEDERAL").arg(Coluna_Percentual_Maximo(c, ctr.mn)));
    q.add(QStringLiteral("FROM S_VPA JOIN S_PROCED ON VPA_CMP = PA_CMP AND VPA_PA = PA_ID"));
    if (comMaximo)
        q.add(QStringLiteral("LEFT JOIN S_PORTARIAPNRF P ON P.COMP_INI <= PA_CMP AND P.COMP_FIM >= PA_CMP AND "
                             "P.PROCEDIMENTO = PA_ID||PA_DV"));
    q.add(QStringLiteral("WHERE VPA_CMP = :CMPT"));
    q.bind(QStringLiteral("CMPT"), c);
    q.open();
    // Set before the cancel check, so a cancel is never reported as a competence without values.
    bool algum = false;
    qint64 lidos = 0;
    const bool janelaFederal = janelaFederalVTP(w);
    while (q.next()) {
        algum = true;
        if (progress.cancelled()) {
            out.falha(QStringLiteral("Exportação cancelada pelo usuário."));
            return;
        }
        progress.setValue(++lidos);
        const QString r = q.str(QStringLiteral("PA_ID")).trimmed() + q.str(QStringLiteral("PA_DV")).trimmed();
        QString maximo;
        if (comMaximo) {
            const std::optional<QString> stored =
                q.isNull(QStringLiteral("COMPLFEDERAL"))
                    ? std::nullopt
                    : std::optional<QString>(q.rawStr(QStringLiteral("COMPLFEDERAL")));
            // keys is always filled when comMaximo holds, so in practice Percentual_Maximo
            // computes the value.
            maximo = keys ? Percentual_Maximo(stored, c, r, *keys) : (stored ? QStringLiteral("000") : QString());
        }
        ValoresProcedimentoVTP v;
        v.codigo = r;
        v.eletiva = q.str(QStringLiteral("PA_ELETIVA")).trimmed();
        v.maximo = maximo;
        v.competenciaValor = q.str(QStringLiteral("VPA_CMP")).trimmed();
        v.proprioSA = q.money(QStringLiteral("VPA_SA_GESTOR"));
        v.proprioSH = q.money(QStringLiteral("VPA_SH_GESTOR"));
        v.proprioSP = q.money(QStringLiteral("VPA_SP_GESTOR"));
        v.federalSA = q.money(QStringLiteral("VPA_SA_FEDERAL"));
        v.federalSH = q.money(QStringLiteral("VPA_SH_FEDERAL"));
        v.federalSP = q.money(QStringLiteral("VPA_SP_FEDERAL"));
        v.refSA = q.money(QStringLiteral("PA_SA"));
        v.refSH = q.money(QStringLiteral("PA_SH"));
        v.refSP = q.money(QStringLiteral("PA_SP"));
        // The row is checked before its own record is written, so a refusal leaves no partial pair
        // of records for it.
        if (const QString recusa = Recusa_Valores_VTP(v, w); !recusa.isEmpty()) {
            out.falha(recusa);
            return;
        }
        // The adjustment comes after the check, so zeroed federal values are the ones written.
        Ajusta_Federal_VTP(v, w);
        const QString ctf = q.str(QStringLiteral("PA_CTF")).trimmed();
        // fin is PA_CTF passed through Zeros_Esquerda to width 2. When fin is "04", det is "04"
        // plus the rubric through Zeros_Esquerda to width 4, six characters in all; otherwise it
        // is six spaces.
        const QString fin = Zeros_Esquerda(ctf, 2);
        const QString det = fin == QLatin1String("04")
                                ? fin + Zeros_Esquerda(q.str(QStringLiteral("PA_RUB")).trimmed(), 4)
                                : QString(6, QLatin1Char(' '));
        // Every accepted row yields a type "02" record with the own values, whatever its federal
        // rule.
        if (!out.registro(c, r, mun, QStringLiteral("02"), v.proprioSA, v.proprioSH, v.proprioSP, fin, det)) return;

        const QString &e = v.eletiva;
        const bool e23 = e == QLatin1String("2") || e == QLatin1String("3");
        // A federal type "01" record follows for "2" and "3" rows before inicioEletivasFederais,
        // and for "S" rows inside the federal window except in the window with no federal record.
        const bool federal = (e23 && Competencia::de(w) < Calendario::inicioEletivasFederais) ||
                             (e == QLatin1String("S") && janelaFederal && !semFederalNaJanela(w));
        if (federal &&
            !out.registro(c, r, mun, QStringLiteral("01"), v.federalSA, v.federalSH, v.federalSP, QStringLiteral("04"),
                          QStringLiteral("04") + (e23 ? componente(e) : componenteS(w))))
            return;
    }
    q.close();
    // A competence with no rows refuses the file, even though the header is already in memory.
    if (!algum) {
        out.falha(QStringLiteral("Não há valores cadastrados para a competência %1.").arg(c));
        return;
    }

    progress.setText(QStringLiteral("....Aguarde (4/4)...."));
    // Control type "M" never gets complements. The window used here is a superset of complementoS,
    // so "S" complements are tested again per row.
    if (ctr.tipo != QLatin1String("M") && (Competencia::de(w) <= Calendario::fimFederalPt2676 ||
                                           Competencia::de(w) >= Calendario::retornoComplementoFederal)) {
        Query f(tr);
        f.add(QStringLiteral("SELECT DISTINCT FED_CMPT, FED_IBGE, FED_PROC, FED_TIPO_VALOR, FED_SA, FED_SH, FED_SP, "
                             "FED_FINANC, FED_RUBRICA,  PA_ELETIVA, PA_SH, PA_SP, PA_SA"));
        f.add(QStringLiteral("FROM S_COMPL_FEDERAL, S_PROCED"));
        f.add(QStringLiteral("WHERE FED_PROC = (PA_ID||PA_DV) AND FED_CMPT = :CMPT AND PA_CMP = FED_CMPT"));
        f.add(QStringLiteral("AND SUBSTRING(FED_IBGE FROM 1 FOR 2) = :UF"));
        f.bind(QStringLiteral("CMPT"), c).bind(QStringLiteral("UF"), uf);
        f.open();
        while (f.next()) {
            if (progress.cancelled()) {
                out.falha(QStringLiteral("Exportação cancelada pelo usuário."));
                return;
            }
            progress.setValue(++lidos);
            const QString e = f.str(QStringLiteral("PA_ELETIVA")).trimmed();
            const QString proc = f.str(QStringLiteral("FED_PROC")).trimmed();
            const QString ibge = f.str(QStringLiteral("FED_IBGE")).trimmed();
            const QString fc = f.str(QStringLiteral("FED_CMPT")).trimmed();
            const Money sa = f.money(QStringLiteral("FED_SA")), sh = f.money(QStringLiteral("FED_SH")),
                        sp = f.money(QStringLiteral("FED_SP"));
            const Money rSA = f.money(QStringLiteral("PA_SA")), rSH = f.money(QStringLiteral("PA_SH")),
                        rSP = f.money(QStringLiteral("PA_SP"));
            // Refuses the file on an invalid "S" complement; for "2" and "3" an invalid value only
            // skips the record below.
            if (const QString recusa = Recusa_Complemento_VTP(ibge, proc, e, fc, sa, sh, sp, rSA, rSH, rSP, w);
                !recusa.isEmpty()) {
                out.falha(recusa);
                return;
            }
            // The validity test is repeated so that invalid "2" or "3" complements, which were not
            // refused, are dropped silently.
            if (e == QLatin1String("2") ||
                (e == QLatin1String("3") && Competencia::de(w) < Calendario::inicioEletivasFederais)) {
                if (Valor_Federal_Valido(QString(), rSH, rSP, fc, sa, rSA, sp, sh) &&
                    !out.registro(c, proc, ibge, QStringLiteral("01"), sa, sh, sp, QStringLiteral("04"),
                                  QStringLiteral("04") + componente(e)))
                    return;
            }
            // This record is written without a new test because Recusa_Complemento_VTP has already
            // refused every invalid "S" complement in this window.
            if (e == QLatin1String("S") && complementoS(w)) {
                if (!out.registro(c, proc, ibge, QStringLiteral("01"), sa, sh, sp, QStringLiteral("04"),
                                  QStringLiteral("04") + componenteS(w)))
                    return;
            }
        }
    }

    // Competence 201212 also carries the federal values of 201207 to 201211. These records use
    // their own competence, and an invalid one refuses the file.
    if (c == QLatin1String("201212")) {
        Query v(tr);
        v.add(QStringLiteral("SELECT VPA_CMP, PA_ID, PA_DV, PA_ELETIVA, PA_SA, PA_SH, PA_SP, VPA_SA_FEDERAL, "
                             "VPA_SH_FEDERAL, VPA_SP_FEDERAL"));
        // The join is on the procedure id only, matched against the 201212 procedure table.
        v.add(QStringLiteral("FROM S_VPA JOIN S_PROCED ON VPA_PA = PA_ID"));
        v.add(QStringLiteral("WHERE PA_CMP = '201212' AND VPA_CMP BETWEEN '201207' AND '201211'"));
        v.add(QStringLiteral("AND VPA_SA_FEDERAL + VPA_SH_FEDERAL + VPA_SP_FEDERAL > 0"));
        v.open();
        // These loops neither check for cancellation nor advance the gauge.
        while (v.next()) {
            const QString r = v.str(QStringLiteral("PA_ID")).trimmed() + v.str(QStringLiteral("PA_DV")).trimmed();
            const QString vc = v.str(QStringLiteral("VPA_CMP")).trimmed();
            const Money fs = v.money(QStringLiteral("VPA_SA_FEDERAL")), fh = v.money(QStringLiteral("VPA_SH_FEDERAL")),
                        fp = v.money(QStringLiteral("VPA_SP_FEDERAL"));
            if (!Valor_Federal_Valido(QString(), v.money(QStringLiteral("PA_SH")), v.money(QStringLiteral("PA_SP")), vc,
                                      fs, v.money(QStringLiteral("PA_SA")), fp, fh)) {
                out.falha(kProblema201212 + QStringLiteral(" (") + vc + QLatin1Char(' ') + r + QLatin1Char(')'));
                return;
            }
            if (!out.registro(vc, r, mun, QStringLiteral("01"), fs, fh, fp, QStringLiteral("04"),
                              QStringLiteral("04") + componente(v.str(QStringLiteral("PA_ELETIVA")).trimmed())))
                return;
        }
        // The first query is closed before the complement query is opened on the same transaction.
        v.close();
        Query f(tr);
        f.add(QStringLiteral("SELECT DISTINCT FED_CMPT, FED_IBGE, FED_PROC, FED_SA, FED_SH, FED_SP, PA_ELETIVA, PA_SA, "
                             "PA_SH, PA_SP"));
        f.add(QStringLiteral("FROM S_COMPL_FEDERAL JOIN S_PROCED ON FED_PROC = (PA_ID||PA_DV)"));
        f.add(QStringLiteral("WHERE PA_CMP = '201212' AND FED_CMPT BETWEEN '201207' AND '201211'"));
        f.add(QStringLiteral("AND SUBSTRING(FED_IBGE FROM 1 FOR 2) = :UF AND FED_TIPO_VALOR = '01'"));
        f.add(QStringLiteral("AND PA_ELETIVA IN ('2', '3')"));
        f.bind(QStringLiteral("UF"), uf);
        f.open();
        while (f.next()) {
            const QString proc = f.str(QStringLiteral("FED_PROC")).trimmed();
            const QString fc = f.str(QStringLiteral("FED_CMPT")).trimmed();
            const Money sa = f.money(QStringLiteral("FED_SA")), sh = f.money(QStringLiteral("FED_SH")),
                        sp = f.money(QStringLiteral("FED_SP"));
            if (!Valor_Federal_Valido(QString(), f.money(QStringLiteral("PA_SH")), f.money(QStringLiteral("PA_SP")), fc,
                                      sa, f.money(QStringLiteral("PA_SA")), sp, sh)) {
                out.falha(kProblema201212 + QStringLiteral(" (") + fc + QLatin1Char(' ') + proc + QLatin1Char(')'));
                return;
            }
            // The records carry the complement's own competence and IBGE code.
            if (!out.registro(fc, proc, f.str(QStringLiteral("FED_IBGE")).trimmed(), QStringLiteral("01"), sa, sh, sp,
                              QStringLiteral("04"),
                              QStringLiteral("04") + componente(f.str(QStringLiteral("PA_ELETIVA")).trimmed())))
                return;
        }
    }
    Q_UNUSED(ctx);
}

QString erroSistema(int e) { return QString::fromLocal8Bit(std::strerror(e)); }

// Writes the lines beside the final name (f, created), seals them there and puts the file in place.
bool gravaSelado(OutputFile &f, const QByteArray &dados, QString &erro)
{
    try {
        f.put(dados);
        // handOver yields the temporary name that the seal works on, beside the final path.
        const QByteArray tmpName = QFile::encodeName(f.handOver());
        static const unsigned char kChaveVazia[1] = {0};
        // errno is cleared first so that the message reflects this call only.
        errno = 0;
        if (!cha(kChaveVazia, kTamanhoSeloVTP, tmpName.constData())) {
            // A failed seal cancels the temporary file, so the final name is never replaced by an
            // unsealed one.
            f.cancel();
            erro = QStringLiteral("Não foi possível selar o arquivo de valores: ") + erroSistema(errno);
            return false;
        }
        // The file is put in place only after the seal has succeeded.
        f.commit();
    } catch (const OutputError &e) {
        erro = e.message();
        return false;
    }
    return true;
}

} // namespace

ResultadoVTP Grava_Arquivo_Valores(AppContext &ctx, const QString &path, const QString &competencia, Progress &progress)
{
    ResultadoVTP res;
    // The version is checked before anything else, so nothing is created or read when it differs.
    // The same text goes out both as a warning and as an error.
    if (DLLZORHVersao() != 302) {
        res.avisos << Aviso{MsgKind::Warning, QStringLiteral("VERSÃO DA DLLZORH2.DLL INCORRETA. FAVOR ATUALIZAR!"),
                            QStringLiteral("AVISO")};
        res.erros << QStringLiteral("VERSÃO DA DLLZORH2.DLL INCORRETA. FAVOR ATUALIZAR!");
        return res;
    }
    // The target first: a folder that cannot be written is said before the values are read.
    OutputFile arquivo(path);
    try {
        arquivo.create();
    } catch (const OutputError &e) {
        res.erros << e.message();
        // gravacao marks failures of the target itself, so Aviso_VTP_Nao_Gerado shows the cause
        // instead of sending the user to the consistency check.
        res.gravacao = true;
        return res;
    }
    Transaction &tr = ctx.dm.tx();
    Escritor out;
    try {
        // The control row, the header and all the queries are read inside one ReadScope on the
        // module's transaction.
        ReadScope leitura(tr);
        const Controle ctr = leControle(tr);
        // The working competence from S_CTR takes precedence over the parameter whenever a control
        // row exists and gives a non-empty value.
        const QString c = ctr.existe && !ctr.mvm.isEmpty() ? ctr.mvm : competencia;
        const QString w = Competencia_Regras_VTP(ctx, c);
        // Header: competence, version without its point, zeros.
        QString versao = ctx.session.Versao_Sistema;
        versao.remove(QLatin1Char('.'));
        // The header is 56 characters: the six of the competence, the version without dots given
        // width 4 by Alinha_Esquerda, and 46 zeros.
        out.dados += toAnsi(c + Alinha_Esquerda(versao, 4) + QString(46, QLatin1Char('0'))) + "\r\n";
        montaArquivo(ctx, tr, c, w, ctr, progress, out);
    } catch (const DbError &e) {
        out.falha(e.message());
    } catch (const ChavesIndisponiveis &e) {
        out.falha(e.message());
    }
    if (out.falhou()) {
        res.erros = out.erros;
        return res;
    }
    QString erro;
    if (!gravaSelado(arquivo, out.dados, erro)) {
        res.erros << erro;
        res.gravacao = true;
        return res;
    }
    res.ok = true;
    // registros excludes the header line.
    res.registros = out.registros;
    return res;
}

ExportacaoValores Exporta_Arquivo_Valores(AppContext &ctx, const QString &path, Progress &progress)
{
    ExportacaoValores r;
    const QString atual = ctx.session.Competencia_Atual;
    // From inicioEletivasFederais on, the first six characters of the BDKWT version must equal the
    // current competence, or nothing is attempted.
    if (Competencia::de(atual) >= Calendario::inicioEletivasFederais && ctx.session.Versao_BDKWT.left(6) != atual) {
        r.desfecho = ExportacaoValores::Desfecho::BdkwtInvalido;
        return r;
    }
    const QString p = path.trimmed();
    if (p.isEmpty()) {
        r.desfecho = ExportacaoValores::Desfecho::SemCaminho;
        return r;
    }
    // atual is only the fallback competence, since Grava_Arquivo_Valores prefers the working
    // competence from S_CTR.
    r.vtp = Grava_Arquivo_Valores(ctx, p, atual, progress);
    r.desfecho = r.vtp.ok ? ExportacaoValores::Desfecho::Gerado : ExportacaoValores::Desfecho::Falhou;
    return r;
}

Aviso Aviso_BDKWT_Invalido(const Session &session)
{
    // No kit at all is said as such, not as a version called "Não Encontrado no Cadastro".
    const QString versao = session.Versao_BDKWT.trimmed();
    const QString qual = versao.isEmpty() || versao == kBdkwtNaoEncontrado
                             ? QStringLiteral("BDKWT não encontrado no cadastro! ")
                             : QStringLiteral("BDKWT ") + versao + QStringLiteral(" Inválido!, ");
    return {MsgKind::Warning,
            qual + QStringLiteral("Favor Atualizar o BDKWT para a competência ") + session.Competencia_Atual,
            QStringLiteral("Informação!")};
}

// Each outcome maps to one message, and only Falhou uses the errors of the run.
Aviso Mensagem_Exportacao_Valores(const Session &session, const ExportacaoValores &r)
{
    switch (r.desfecho) {
    case ExportacaoValores::Desfecho::BdkwtInvalido:
        return Aviso_BDKWT_Invalido(session);
    case ExportacaoValores::Desfecho::SemCaminho:
        return {MsgKind::Warning, QStringLiteral("O CAMINHO DO ARQUIVO NÃO INFORMADO!"), QStringLiteral("ATENÇÃO")};
    case ExportacaoValores::Desfecho::Gerado:
        return {MsgKind::Information, QStringLiteral("ARQUVIO DE VALORES(VTP) GERADO COM SUCESSO!"),
                QStringLiteral("SUCESSO")};
    case ExportacaoValores::Desfecho::Falhou:
        break;
    }
    return Aviso_VTP_Nao_Gerado(r.vtp.erros, r.vtp.gravacao);
}

Aviso Aviso_VTP_Nao_Gerado(const QStringList &erros, bool gravacao)
{
    if (gravacao)
        return {MsgKind::Error,
                QStringLiteral("NÃO FOI POSSÍVEL GERAR O ARQUIVO DE VALORES (VTP).\n\n") +
                    erros.join(QLatin1Char('\n')),
                QStringLiteral("ERRO")};
    // Refusals found in the data point to the consistency check and add their reasons when there
    // are any.
    QString texto = QStringLiteral("NÃO FOI POSSÍVEL GERAR O ARQUIVO DE VALORES (VTP).\nEXECUTE A CONSISTENCIA E VEJA "
                                   "AS MENSAGENS DE ERROS ENCONTRADOS!");
    if (!erros.isEmpty()) texto += QStringLiteral("\n\n") + erros.join(QLatin1Char('\n'));
    return {MsgKind::Error, texto, QStringLiteral("ERRO")};
}

} // namespace pqx
