// The financing-type adjustment of the programming, by the programming rules.
#include "RulesFixture.h"
#include "programming/core/AjustaTipoFinanc.h"
#include "programming/core/RecalculaProgramacao.h"

using namespace pqx;
using namespace pqx::test;

namespace
{

// Adds a reader of the financing types stored for a code after the adjustment.
class AdjustFinancingType : public RulesDb
{
protected:
    QString types(const char *pa)
    {
        // Lists the types of every item of the code except type 1, so the extra PAB item of
        // 030101011 stays out of the result; the commit after the read lets the next read start
        // fresh.
        Query q(t.tx(), QStringLiteral("select list(IPU_TPFIN) T from S_IPU where IPU_PA = ? and IPU_TPFIN <> '1'"));
        q.bind(0, QLatin1String(pa));
        const QString v = q.first() ? q.str(QStringLiteral("T")).trimmed() : QString();
        q.close();
        commit();
        return v;
    }
};

TEST_F(AdjustFinancingType, MovesOnlyWhatTheRulesAllow)
{
    struct Case {
        const char *pa, *ctf, *cnrac, *eletiva, *doc, *tpfin, *expected;
        const char *why;
    };
    // Each case gets an S_PA row and one item of establishment 7654321 with the type in tpfin;
    // expected is that item's type after the adjustment.
    static const Case cases[] = {
        {"030101007", "PRD", "N", "N", "1", "0", "2", "financing code gives MAC"},
        {"030101012", "EST", "N", "N", "1", "E", "3", "financing code gives FAEC"},
        {"030101008", "    ", "N", "N", "1", "0", "0", "no financing code"},
        {"030101009", "PRD", "S", "N", "1", "0", "0", "CNRAC keeps its type"},
        {"030101010", "PRD", "N", "N", "1", "0", "0", "conditioned rule 0005"},
        {"030101011", "PCA", "N", "N", "1", "E", "E", "a PAB item of it already exists"},
        {"030101000", "PRD", "N", "N", "1", "0", "0", "aggregate code"},
        {"030101013", "PRD", "N", "S", "2", "0", "0", "elective keeps its type"},
        {"030101014", "PRD", "N", "S", "7", "0", "2", "document 7 is not elective"},
    };
    for (const Case &c : cases) {
        row("S_PA", "PA_CMP, PA_ID, PA_DV, PA_CTF, PA_CNRAC, PA_ELETIVA, PA_DOC",
            {"202603", c.pa, "1", c.ctf, c.cnrac, c.eletiva, c.doc});
        row("S_IPU", "IPU_CMP, IPU_UID, IPU_PA, IPU_TPFIN", {"202603", "7654321", c.pa, c.tpfin});
    }
    row("S_PAREGR", "REG_CMP, REG_PA, REG_REGRA", {"202603", "030101010", "0005"});
    // The PAB item that keeps 030101011 at type E.
    row("S_IPU", "IPU_CMP, IPU_UID, IPU_PA, IPU_TPFIN", {"202603", "7654321", "030101011", "1"});
    commit();
    // One adjustment runs over all cases together, and each expected type is then checked.
    EXPECT_TRUE(Ajusta_Tipo_Financ_No_S_IPU(ctx));
    for (const Case &k : cases)
        EXPECT_EQ(types(k.pa), QLatin1String(k.expected)) << k.why;
}

} // namespace
