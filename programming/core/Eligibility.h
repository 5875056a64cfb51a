#pragma once
// Whether an establishment may program a procedure, under which financing tab, at what unit value
// and with which increment. Composed over a RuleSource, so both roads share this logic.
#include "programming/core/RuleSource.h"

#include <QList>

namespace pqx
{

// One row of the rejection list: why a procedure was refused.
struct Rejeicao {
    QString financiamento; // "PAB", "MAC" or "FAEC"
    QString codigo;
    QString descricao;
    QString mensagem;
    bool operator==(const Rejeicao &) const = default;
};
using ListaRejeicoes = QList<Rejeicao>;

// Runs every check in order, appending a row for each failed one; true when none counts as failed.
bool Pode_Programar(RuleSource &src, const QString &code, const QString &estab, const QString &financ,
                    const QString &descricao, const QString &cmp, const DadosEstabelecimento &dados,
                    ListaRejeicoes &rejeicoes);

// The checks of Pode_Programar that do not depend on the financing tab: a procedure listed under
// several tabs is looked up once.
struct ChecagemComum {
    bool servico = true, habilitacao = true, cbo = true, tipoPrestador = true;
};
ChecagemComum Checagem_Comum(RuleSource &src, const QString &code, const QString &estab, const QString &cmp,
                             const DadosEstabelecimento &dados);
// Pode_Programar from those answers.
bool Pode_Programar(const ChecagemComum &comum, RuleSource &src, const QString &code, const QString &estab,
                    const QString &financ, const QString &descricao, const QString &cmp,
                    const DadosEstabelecimento &dados, ListaRejeicoes &rejeicoes);

// Financing of a typed single procedure by the tab it is typed in ("PAB", "MAC", "FAEC").
struct ResultadoAba {
    bool aceito = false;
    QString mensagem; // lines separated by "\n"
};
ResultadoAba Financiamento_Aba(RuleSource &src, const QString &financ, const QString &code, const QString &estab,
                               const QString &cmp, const DadosEstabelecimento &dados);

// Unit value of a single procedure for a financing tab; zeroSecundario053 applies the FAEC rule
// that values a secondary procedure with detail "053" at 0.
Money Valor_Unitario_Programacao(RuleSource &src, const QString &financ, const QString &cmp, const QString &code,
                                 bool zeroSecundario053 = true);

// Increments of a typed procedure. The FAEC chain reads the establishment increment loaded by
// Carrega_Incremento_Estabelecimento.
Money Incremento_MAC(RuleSource &src, const QString &code, const QString &estab, const QString &cmp);
bool Regra_1016(RuleSource &src, const QString &code, const QString &estab, const QString &cmp);
Money Incremento_FAEC(RuleSource &src, const QString &code, const QString &estab, const QString &cmp);
Money Incremento_Procedimento(RuleSource &src, const QString &financ, const QString &code, const QString &estab,
                              const QString &cmp);
Money Numero_Incremento(const QString &text); // the establishment increment text read as a number

// Consultations and the installed-capacity check of a typed quantity.
bool Consulta_Medica(const QString &code, const QString &cmp);
struct ResultadoCapacidade {
    bool aceito = true;
    qint64 quantidade = 0; // possibly replaced by the capacity
    QString mensagem;      // refusal, or the alert when accepted
};
ResultadoCapacidade Verifica_Capacidade(qint64 quantidade, int capacidade, const QString &cmp);

// Line breaks of a message written on one line (" / "), as the command line prints it.
QString Mensagem_Em_Linha(const QString &text);

inline const QString MSG_FAEC_AGREGADO = QStringLiteral("Programação FAEC não pode ser feita por agregado");

} // namespace pqx
