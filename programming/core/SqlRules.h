/*
 * Implements every RuleSource question by querying the database on each call. Nothing is kept
 * between calls except the prepared statements and what Carrega_Incremento_Estabelecimento loads.
 * Statements are built through stmt() and cached by their SQL text. temHabilitacaoValida and
 * caso0505Ok are sub-checks shared by several rules.
 */
#pragma once
// The rules asked of the database call by call, step by step as they are defined. Slow; the
// reference against which the in-memory road is checked, and the road for one-off questions.
#include "programming/core/RuleSource.h"

#include <QHash>
#include <memory>

namespace pqx
{

class Query;
class Transaction;

class SqlRules : public RuleSource
{
public:
    explicit SqlRules(AppContext &ctx);
    ~SqlRules() override;

    Money Valor_Local_Procedimento(const QString &cmp, const QString &code, const QString &kind) override;
    Money Valor_Tabela_Procedimento(const QString &cmp, const QString &code, const QString &kind) override;
    QString Descricao_Procedimento(const QString &code, const QString &cmp) override;
    bool Tem_Regra(const QString &code, const QString &cmp, const QString &rule) override;
    bool Proc_Exige_1515_3805(const QString &code, const QString &cmp) override;
    bool Estab_Tem_1515_3805(const QString &estab, const QString &cmp) override;
    bool Secundario_Detalhe_053(const QString &code, const QString &cmp) override;
    Money Percentual_Incremento(const QString &code, const QString &estab, const QString &cmp) override;
    QList<Aviso> Carrega_Incremento_Estabelecimento(const QString &estab, const QString &cmp) override;

    bool Compativel_Servico(const QString &code, const QString &estab, const QString &cmp) override;
    bool Compativel_Habilitacao(const QString &code, const QString &estab, const QString &cmp) override;
    bool Compativel_CBO(const QString &code, const QString &estab, const QString &cmp, bool servico) override;
    bool Compativel_Tipo_Prestador(const QString &code, const QString &estab, const QString &cmp,
                                   const QString &tipo) override;
    bool Compativel_Gestao(const QString &code, const QString &cmp, const QString &financ) override;
    QString Financiamento_Procedimento(const QString &cmp, const QString &code, const QString &estab) override;
    bool Exige_So_3802_3806(const QString &code, const QString &cmp) override;
    bool Eh_CNRAC(const QString &code, const QString &cmp) override;
    bool Eh_Eletiva(const QString &cmp, const QString &code) override;
    int Capacidade_Instalada(const QString &code, const QString &estab, const QString &cmp) override;
    DadosEstabelecimento Dados_Estabelecimento(const QString &estab, const QString &cmp) override;
    QStringList Procedimentos(const QString &cmp, const QString &prefix, const QStringList &ctfs) override;

private:
    Transaction &tr();
    // Returns the cached Query for the text these lines form when joined with newlines, closed and
    // ready to be bound.
    Query &stmt(std::initializer_list<QString> lines);
    // Keyed by the joined SQL text; each Query lives as long as this object.
    QHash<QString, std::shared_ptr<Query>> m_stmts;
    // True when habilitation ha is valid at cmp for the first six characters of the establishment.
    bool temHabilitacaoValida(const QString &estab, const QString &ha, const QString &cmp);
    // True when habilitation 0505 is valid and service 131 has a classification that
    // Classificacao_Servico_0505 accepts.
    bool caso0505Ok(const QString &estab, const QString &cmp);
};

} // namespace pqx
