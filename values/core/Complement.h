#pragma once
// Federal complement of other municipalities (S_COMPL_FEDERAL): the grid copy of the current
// competence's complement for the installation's federal unit, the field checks, and the save
// that replaces the competence's complement in one transaction.
#include "base/Session.h"
#include "base/Money.h"
#include "ui/core/Dialogs.h"
#include "values/core/FederalRules.h"

#include <QList>
#include <QStringList>

namespace pqx
{

class Transaction;

enum ColunaCompl {
    CplCmpt = 0,
    CplMunicipio,    // "CODE-NAME"
    CplProcedimento, // "CODE10-DESCRIPTION"
    CplSA,
    CplSH,
    CplSP,
    CplHosp,
    CplFinanc,  // hidden: PA_CTF
    CplRubrica, // hidden: PA_RUB
    CplColunas
};
using LinhaCompl = QStringList;

// What the window works on: the current competence and the installation's federal unit.
struct ContextoCompl {
    QString cmp; // CTR_MVM
    QString mn;  // CTR_MN
    QString uf() const { return mn.left(2); }
};
ContextoCompl Le_Contexto_Compl(Transaction &tr);

// The stored complement of the competence for the unit; rows whose procedure or municipality is
// missing are not shown.
QList<LinhaCompl> Carrega_Complemento(Transaction &tr, const ContextoCompl &c);

// NOME of the CADMUN row of a six-digit code; "" when there is none.
QString Nome_Municipio_Compl(Transaction &tr, const QString &codigo);

// An elective procedure of the competence, as the procedure field looks it up.
struct ProcedimentoCompl {
    bool encontrado = false;
    QString codigo; // ten digits, with the check digit
    QString descricao;
    Money refSA, refSH, refSP;
    QString maximo; // maximum percentage (from 202501), "" when none
    bool ambulatorial = false, hospitalar = false;
    QString ctf, rub, eletiva, tpreg;
};
// code: ten digits (marks are ignored).
ProcedimentoCompl Procura_Procedimento_Compl(Transaction &tr, const ContextoCompl &c, const QString &codigo);

struct EntradaCompl {
    QString municipio, nomeMunicipio;
    ProcedimentoCompl proc;
    QString sa = QStringLiteral("0,00"), sh = QStringLiteral("0,00"), sp = QStringLiteral("0,00");
};

enum class CampoCompl { Nenhum, Municipio, Procedimento, SA, SH, SP };

struct ChecagemCompl {
    bool ok = true;
    CampoCompl foco = CampoCompl::Nenhum;
    MsgKind tipo = MsgKind::Warning;
    QString mensagem, titulo;
};
ChecagemCompl Verifica_Campos_Compl(const ContextoCompl &c, const EntradaCompl &e);
void Mostra_Checagem(Dialogs &d, const ChecagemCompl &k);

// A grid row of the entry; and the entry of a grid row (the procedure looked up again).
LinhaCompl Linha_Compl(const ContextoCompl &c, const EntradaCompl &e);
EntradaCompl Entrada_Da_Linha(Transaction &tr, const ContextoCompl &c, const LinhaCompl &l);
// Index of the row of the same competence, municipality and procedure, or -1.
int Procura_Linha_Compl(const QList<LinhaCompl> &linhas, const QString &cmp, const QString &mun, const QString &proc);

// "Incluir": "DADOS JÁ INSERIDOS!" for a row of the same key, the field check, then a new row.
ChecagemCompl Inclui_Linha_Compl(QList<LinhaCompl> &linhas, const ContextoCompl &c, const EntradaCompl &e);
// "Alterar": the field check, then the row takes the three values and their hospital total.
ChecagemCompl Altera_Linha_Compl(QList<LinhaCompl> &linhas, int linha, const ContextoCompl &c, const EntradaCompl &e);

struct GravacaoCompl {
    bool ok = false;
    int linhaRecusada = -1; // the first row that failed the check
    EntradaCompl entrada;   // that row, as loaded into the fields
    ChecagemCompl checagem;
};
// Checks every row, then deletes the competence's complement and inserts the rows, in one
// transaction. A refused row is returned with its check (the caller shows it, Mostra_Checagem);
// a database error (the caller says "ERRO AO GRAVAR") or unreadable value keys
// (ChavesIndisponiveis) are thrown after the rollback. The caller says "CONCLUÍDO COM SUCESSO"
// when ok.
GravacaoCompl Grava_Complemento(AppContext &ctx, const ContextoCompl &c, const QList<LinhaCompl> &linhas);

// The percentages applied to every elective procedure of the competence for one municipality:
// rows of that municipality are updated or added where the computed complement is not 0.
// Returns the number of rows touched.
int Aplica_O_Perc_Federal_No_municipio(Transaction &tr, const ContextoCompl &c, QList<LinhaCompl> &linhas,
                                       const QString &municipio, const PercentuaisFederais &p,
                                       const ListaPercentuais &lista = {});

namespace msg
{
inline QString dadosJaInseridos() { return QStringLiteral("DADOS JÁ INSERIDOS!"); }
inline QString procedimentoInvalido() { return QStringLiteral("PROCEDIMENTO INVÁLIDO!"); }
inline QString municipioInvalidoCompl() { return QStringLiteral("MUNICIPIO INVÁLIDO!"); }
} // namespace msg

} // namespace pqx
