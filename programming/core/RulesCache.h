#pragma once
// The rules answered from memory: the reference tables of a competence are read once (each table
// when a rule first needs it) and the registry data of an establishment once per establishment.
// Any writer of those tables (imports, values window, rollover, registry import, the upgrade's
// loads) calls RulesCache::invalidate() or, below this layer, Tabelas_Referencia_Alteradas();
// every cache drops what it holds at its next call.
//
// The tables of a competence, once read, are kept for the process: a later cache (the editor
// opened again, another establishment) takes them over when the database's change marker (see
// db/core/ReferenceTables.h) and this process's count are both as they were when they were read;
// otherwise, or when the database has no marker, it reads them again.
#include "programming/core/RuleSource.h"

#include <QHash>
#include <QSet>
#include <atomic>
#include <memory>
#include <vector>

namespace pqx
{

class Transaction;

class RulesCache : public RuleSource
{
public:
    explicit RulesCache(AppContext &ctx);
    ~RulesCache() override;

    static void invalidate();
    static quint64 generation();
    static quint64 tableReads(); // reads of a competence's tables so far, in this process
    void clear();                // this cache only

    Money Valor_Local_Procedimento(const QString &cmp, const QString &code, const QString &kind) override;
    Money Valor_Tabela_Procedimento(const QString &cmp, const QString &code, const QString &kind) override;
    QString Descricao_Procedimento(const QString &code, const QString &cmp) override;
    bool Tem_Regra(const QString &code, const QString &cmp, const QString &rule) override;
    bool Proc_Exige_1515_3805(const QString &code, const QString &cmp) override;
    bool Estab_Tem_1515_3805(const QString &estab, const QString &cmp) override;
    bool Secundario_Detalhe_053(const QString &code, const QString &cmp) override;
    Money Percentual_Incremento(const QString &code, const QString &estab, const QString &cmp) override;
    QList<Aviso> Carrega_Incremento_Estabelecimento(const QString &estab, const QString &cmp) override;
    QString Incremento_Estabelecimento(const QString &code) const override;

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
    TabelaPA Tabela_Procedimentos(const QString &cmp) override;
    // Every table of the competence not read yet. When they are to be kept for the process (the
    // database has the change marker) part of them is read on a second connection in another
    // thread meanwhile: kept tables must hold committed rows only, which that connection sees.
    void Carrega_Tabelas_Competencia(const QString &cmp) override;

    // For a batch over many establishments: reads the registry data of the establishments of
    // competence cmp (services, occupations, habilitations, authorisations, S_UPS) with one query
    // per table instead of several per establishment. The answers stay the same.
    void Precarrega_Estabelecimentos(const QString &cmp, const QStringList &estabs);
    // Drops the occupations read for the establishments (the largest part of their data), keeping
    // the rest, which the passes after a write ask for: a batch over a whole state's
    // establishments preloads and checks them a part at a time.
    void Esquece_Ocupacoes();

    struct Cmp;
    struct Estab;

private:
    Cmp &cmpData(const QString &cmp);
    std::shared_ptr<Cmp> keptCmp(const QString &cmp);
    Estab &estabData(const QString &estab, const QString &cmp);
    void checkGeneration();
    Transaction &tr();
    void carregaEstabelecimentos(const QString &cmp, const QHash<QString, Estab *> &alvo,
                                 const QHash<QString, QList<Estab *>> &porUps);

    quint64 m_gen = 0;
    QHash<QString, std::shared_ptr<Cmp>> m_cmps;
    QHash<QString, std::shared_ptr<Estab>> m_estabs; // key: competence + establishment
    Cmp *m_lastCmp = nullptr;
    QString m_lastCmpKey;
    Estab *m_lastEstab = nullptr;
    std::shared_ptr<const QSet<QString>> m_incSet; // procedures of the loaded establishment increment
};

} // namespace pqx
