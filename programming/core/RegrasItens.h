/*
 * Declares a RuleSource that wraps another one held by reference. Five look-ups (local and table
 * values, description, rules 0002/0004, detail 053) are overridden in the .cpp to answer from
 * items preloaded by carrega. Every other virtual is forwarded inline to m_base with its arguments
 * in the same order. The base therefore keeps its own loaded state, such as the establishment
 * increment and competence tables, and the wrapper adds only the per-item map.
 */
#pragma once
// The look-ups the editor needs for the stored items of one establishment, read in one query
// beside the items; every other question goes to the rules underneath. Showing 2,000 items then
// does not load the descriptions and values of the whole competence.
#include "programming/core/RuleSource.h"

#include <QHash>

namespace pqx
{

// A forward declaration is enough, because carrega only takes a reference.
class Transaction;

class RegrasItens : public RuleSource
{
public:
    // Copying is deleted in RuleSource, so a wrapper is built around an existing source and must
    // not outlive it.
    explicit RegrasItens(RuleSource &base);
    // Reads the look-ups of the items of (establishment, competence).
    void carrega(Transaction &tr, const QString &estab, const QString &cmp);

    // These five overrides try the preloaded item first and use m_base on a miss.
    Money Valor_Local_Procedimento(const QString &cmp, const QString &code, const QString &kind) override;
    Money Valor_Tabela_Procedimento(const QString &cmp, const QString &code, const QString &kind) override;
    QString Descricao_Procedimento(const QString &code, const QString &cmp) override;
    bool Tem_Regra(const QString &code, const QString &cmp, const QString &rule) override;
    bool Secundario_Detalhe_053(const QString &code, const QString &cmp) override;

    // Forwarded unchanged: the preloaded query holds nothing for 1515/3805.
    bool Proc_Exige_1515_3805(const QString &c, const QString &p) override { return m_base.Proc_Exige_1515_3805(c, p); }
    bool Estab_Tem_1515_3805(const QString &e, const QString &p) override { return m_base.Estab_Tem_1515_3805(e, p); }
    Money Percentual_Incremento(const QString &c, const QString &e, const QString &p) override
    {
        return m_base.Percentual_Incremento(c, e, p);
    }
    // Loading goes to the base, so the base's increment state is filled and its messages are
    // returned unchanged.
    QList<Aviso> Carrega_Incremento_Estabelecimento(const QString &e, const QString &p) override
    {
        return m_base.Carrega_Incremento_Estabelecimento(e, p);
    }
    // Answers from the base's loaded increment, the same object that
    // Carrega_Incremento_Estabelecimento filled. Loading and answering therefore always meet the
    // same state.
    QString Incremento_Estabelecimento(const QString &c) const override { return m_base.Incremento_Estabelecimento(c); }
    bool Compativel_Servico(const QString &c, const QString &e, const QString &p) override
    {
        return m_base.Compativel_Servico(c, e, p);
    }
    bool Compativel_Habilitacao(const QString &c, const QString &e, const QString &p) override
    {
        return m_base.Compativel_Habilitacao(c, e, p);
    }
    bool Compativel_CBO(const QString &c, const QString &e, const QString &p, bool s) override
    {
        return m_base.Compativel_CBO(c, e, p, s);
    }
    bool Compativel_Tipo_Prestador(const QString &c, const QString &e, const QString &p, const QString &t) override
    {
        return m_base.Compativel_Tipo_Prestador(c, e, p, t);
    }
    bool Compativel_Gestao(const QString &c, const QString &p, const QString &f) override
    {
        return m_base.Compativel_Gestao(c, p, f);
    }
    QString Financiamento_Procedimento(const QString &p, const QString &c, const QString &e) override
    {
        return m_base.Financiamento_Procedimento(p, c, e);
    }
    bool Exige_So_3802_3806(const QString &c, const QString &p) override { return m_base.Exige_So_3802_3806(c, p); }
    bool Eh_CNRAC(const QString &c, const QString &p) override { return m_base.Eh_CNRAC(c, p); }
    bool Eh_Eletiva(const QString &p, const QString &c) override { return m_base.Eh_Eletiva(p, c); }
    int Capacidade_Instalada(const QString &c, const QString &e, const QString &p) override
    {
        return m_base.Capacidade_Instalada(c, e, p);
    }
    DadosEstabelecimento Dados_Estabelecimento(const QString &e, const QString &p) override
    {
        return m_base.Dados_Estabelecimento(e, p);
    }
    QStringList Procedimentos(const QString &p, const QString &prefix, const QStringList &ctfs) override
    {
        return m_base.Procedimentos(p, prefix, ctfs);
    }
    // Uses whatever table the base builds or keeps, so a caching base still shares its rows.
    TabelaPA Tabela_Procedimentos(const QString &p) override { return m_base.Tabela_Procedimentos(p); }
    // Forwarded so that a base which reads whole competences can load them now.
    void Carrega_Tabelas_Competencia(const QString &p) override { m_base.Carrega_Tabelas_Competencia(p); }

private:
    // The presence flags are kept apart from the values, because a missing row and a stored zero
    // both read as 0.
    struct Item {
        bool temPa = false, temVpa = false;
        QString dc;
        double paTotal = 0, paSa = 0, vpaTotal = 0, vpaSa = 0;
        bool secundario053 = false, regra0002 = false, regra0004 = false;
    };
    // Null when cmp differs from the loaded competence or the code was not loaded.
    const Item *item(const QString &cmp, const QString &code) const;
    RuleSource &m_base;
    // Competence of the last carrega; empty before any load.
    QString m_cmp;
    // Keyed by the trimmed IPU_PA code.
    QHash<QString, Item> m_itens;
};

} // namespace pqx
