#pragma once
// A small competence for the editor: one establishment, a group of PAB procedures under one
// sub-group and form, one MAC and one FAEC procedure, and its stored programming.
#include "RulesFixture.h"
#include "programming/core/EditorPQX.h"
#include "tests/support/RealSchema.h"

namespace pqx
{
inline void PrintTo(const Aviso &a, std::ostream *os)
{
    *os << kindName(a.tipo).toStdString() << ": \"" << a.texto.toStdString() << '"';
}
} // namespace pqx

namespace pqx::test
{

// The messages the editor hands back, by kind.
inline Aviso informa(const QString &texto) { return Aviso{MsgKind::Information, texto, {}}; }
inline Aviso erro(const QString &texto) { return Aviso{MsgKind::Error, texto, {}}; }

class EditorDb : public RulesDb
{
protected:
    static constexpr const char *kEstab = "1234567";

    void SetUp() override
    {
        RulesDb::SetUp();
        t.session().Ano_Atual = QStringLiteral("2026");
        t.session().Mes_Atual = QStringLiteral("03");
        t.session().Versao_Sistema = QStringLiteral("03.00");
        createRealTables(t.tx(), {QStringLiteral("NVMUX026"), QStringLiteral("S_CDN"), QStringLiteral("S_RUB")});
        row("S_CTR", "CTR_MVM, CTR_TAB", {"202603", "5.00.A"});
        row("S_UPS", "UPS_CMP, UPS_ID, UPS_UNIDADE_ID, UPS_NMFN, UPS_TP, UPS_NH",
            {"202603", kEstab, "X1", "CLINICA TESTE", "05", "01"});
        proc("030000000", "GRUPO 03", "    ");
        proc("030100000", "SUBGRUPO 0301", "    ");
        proc("030101000", "FORMA 030101", "    ");
        proc("030101001", "PROC PAB UM", "PCA", 10.0);
        proc("030101002", "PROC PAB DOIS", "PCA", 5.0);
        proc("030101003", "PROC PAB EXIGE HAB", "PCA", 7.0);
        proc("040101001", "PROC MAC UM", "PRD", 20.0);
        proc("050101001", "PROC FAEC UM", "EST", 100.0);
        row("S_PAHA", "PAHA_CMP, PAHA_PA, PAHA_GRP, PAHA_HA", {"202603", "030101003", "01", "0505"});
        row("S_PAIN", "PAIN_CMP, PAIN_PA, PAIN_HA, PAIN_IN", {"202603", "040101001", "2701", 30.0});
        row("S_UPSHA", "UPSHA_UPS, UPSHA_HA, UPSHA_INI, UPSHA_FIM", {"123456", "2701", "200001", "999999"});
        row("S_CDN", "CDN_TB, CDN_IT, CDN_DSCR", {"47", "2701", "HABILITACAO 2701"});
        row("S_EMU", "EMU_UID, EMU_CMP, EMU_CBO, EMU_QT_PR, EMU_QT_HR", {kEstab, "202603", "225125", 2, 40});
        row("NVMUX026", "CD_CBO, CD_DESC, CD_IT", {"225125", "MEDICO CLINICO", "1"});
        // Stored: PAB priced at 8,00 before the table went to 10,00; MAC at 0 %; FAEC with an error;
        // one item the unified-table conversion excluded.
        item("030101001", "1", 10, 8.0, 0, "0");
        item("040101001", "2", 5, 20.0, 0, "0");
        item("050101001", "3", 2, 100.0, 0, "E");
        item("0101010", "1", 3, 1.0, 0, "F");
        commit();
    }

    void proc(const char *id, const char *dc, const char *ctf, double valor = 0)
    {
        row("S_PA", "PA_CMP, PA_ID, PA_DV, PA_DC, PA_CTF, PA_CPX, PA_TOTAL", {"202603", id, "0", dc, ctf, "AB", valor});
        if (valor > 0) row("S_VPA", "VPA_CMP, VPA_PA, VPA_TOTAL", {"202603", id, valor});
    }
    void item(const char *pa, const char *fin, int qt, double vu, double pc, const char *status, const char *napu = "4")
    {
        row("S_IPU",
            "IPU_CMP, IPU_UID, IPU_PA, IPU_TPFIN, IPU_NAPU, IPU_QT_O, IPU_VU_O, IPU_VL_O, IPU_PC_INCR, IPU_STATUS",
            {"202603", kEstab, pa, fin, napu, qt, vu, qt * vu, pc, status});
    }
    // Stored items of the establishment as "code/financing/quantity/unit value/level/status".
    QStringList stored()
    {
        QStringList out;
        Query q(t.tx(), QStringLiteral("select IPU_PA, IPU_TPFIN, IPU_QT_O, IPU_VU_O, IPU_NAPU, IPU_STATUS from S_IPU"
                                       " where IPU_UID = '1234567' order by IPU_TPFIN, IPU_PA"));
        q.open();
        while (q.next())
            out << QStringLiteral("%1/%2/%3/%4/%5/%6")
                       .arg(q.str(QStringLiteral("IPU_PA")).trimmed(), q.str(QStringLiteral("IPU_TPFIN")))
                       .arg(q.integer(QStringLiteral("IPU_QT_O")))
                       .arg(q.dbl(QStringLiteral("IPU_VU_O")))
                       .arg(q.str(QStringLiteral("IPU_NAPU")), q.str(QStringLiteral("IPU_STATUS")));
        q.close();
        t.tx().commit();
        return out;
    }
    // Loads the establishment as typing its code and Enter does.
    void load(EditorPQX &ed, bool possiveis = false)
    {
        ed.Modo_Possiveis = possiveis;
        ed.confirmaCodigo(QString::fromLatin1(kEstab));
    }
    // Types text into the current cell of a grid as its in-place editor takes it (the keys the
    // cell refuses are dropped), then Enter.
    static void type(EditorPQX &ed, int g, const QString &text)
    {
        if (ed.edicao(g)) {
            QString typed;
            for (QChar c : text) {
                const QChar k = Tecla_Celula(ed.col(g), typed, c);
                if (!k.isNull()) typed += k;
            }
            ed.defineTextoEdicao(g, ed.col(g), ed.row(g), typed);
        }
        ed.enter(g);
    }
};

} // namespace pqx::test
