#pragma once
// Rules of the federal complement of elective procedures: the maximum percentage per procedure
// and federal unit of the ordinance table, the validity of a federal complement against the
// reference value in each competence range, and the bulk application of percentages to the
// values grid.
#include "base/Money.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace pqx
{

struct ValueCodecKeys;

// Column of the ordinance table for the installation's federal unit (IBGE code in the first two
// characters of CTR_MN): "COMPLFED_SP" and the like from 202508, else "COMPLFEDERAL".
QString Coluna_Compl_UF(const QString &competencia, const QString &municipioCtr);
// Column the values queries select as COMPLFEDERAL: the general one from 202501 to 202508, the
// unit's column afterwards. Always one of the table's own column names.
QString Coluna_Percentual_Maximo(const QString &competencia, const QString &municipioCtr);

// Three-character maximum percentage of the stored (encoded) ordinance text for the procedure
// (code with or without check digit); "000" when the text names another procedure or cannot be
// decoded; "" when the column is null.
QString Percentual_Maximo(const std::optional<QString> &stored, const QString &competencia, const QString &procedimento,
                          const ValueCodecKeys &keys);
// Same on a text already decoded.
QString Percentual_Maximo_Decodificado(const QString &decoded, const QString &competencia, const QString &procedimento);

// True when the federal complement may be recorded. maximo is the maximum percentage text (empty
// when none is known).
bool Valor_Federal_Valido(const QString &maximo, Money refSH, Money refSP, const QString &competencia, Money fedSA,
                          Money refSA, Money fedSP, Money fedSH);

// value x percentage / 100, truncated after the second decimal ("3,33"); "0,00" unless both are
// above 0.
QString Percentual_Do_Valor(Money valor, Money percentual);
// (a - b) x 100 / b rounded up to a whole number; 0 when b is 0.
qint64 Aumento_Percentual(Money a, Money b);

// Grid amounts: "######0.00" with "," as decimal, and the reading back of a typed or shown cell
// ("12", "12,5", "1.234,56", "12.50"). Empty is 0; nullopt when the text is not a number.
QString Texto_Valor(Money v);
std::optional<Money> Le_Valor(const QString &text);
// A percentage text as a whole number; 0 when it is not one.
int Inteiro_Ou_Zero(const QString &text, bool *ok = nullptr);

// Columns of the values grid.
namespace ColVal
{
enum : int {
    Codigo = 0,
    Descricao = 1,
    Financiamento = 2,
    RefSA = 3,
    RefSH = 4,
    RefSP = 5,
    RefHosp = 6,
    ProprioSA = 7,
    ProprioSH = 8,
    ProprioSP = 9,
    ProprioHosp = 10,
    FederalSA = 11,
    FederalSH = 12,
    FederalSP = 13,
    FederalHosp = 14,
    VigenteSA = 15,
    VigenteSH = 16,
    VigenteSP = 17,
    VigenteTotal = 18,
    Eletiva = 19,
    TipoRegistro = 20,
    Maximo = 23,
    Count = 24
};
}

// Register types (PA_TPREG, a text of two-digit codes).
bool Eh_Hospitalar(const QString &tpreg);
bool Eh_Ambulatorial(const QString &tpreg);
bool Eh_Eletiva(const QString &eletiva); // "S", "2" or "3"
// The four procedures whose federal complement is void from 201908 to 202302.
bool Federal_Suspenso(const QString &codigoComTraco, const QString &competencia);

struct PercentuaisFederais {
    Money sa2, sh2, sp2; // component "2" (and "S")
    Money sa3, sh3, sp3; // component "3"
    bool usaLista = false;
};

// Percentages per procedure of the list file "rel_proc_elet_incr_fed.txt": digits of the code ->
// SA, SH, SP (each 0 when negative or above 400).
struct PercentualLista {
    Money sa, sh, sp;
};
using ListaPercentuais = QHash<QString, PercentualLista>;
QString Arquivo_Lista_Eletivas(); // in the working folder, beside the report files
// nullopt when the file cannot be read.
std::optional<ListaPercentuais> Carrega_Lista_Percentuais(const QString &path);

// Applies the percentages to every row of the grid (cells as texts, ColVal columns). lista is
// used when p.usaLista. Returns the codes of rows whose maximum percentage is not a whole number
// (taken as 0; the other rows are still done).
QStringList Aplica_O_Perc_Federal_No_Grid(QList<QStringList> &rows, const PercentuaisFederais &p,
                                          const QString &competencia, const ListaPercentuais &lista = {});

} // namespace pqx
