#pragma once
// The value and eligibility rules that read the reference tables. Two roads answer them: SqlRules
// asks the database for every call, RulesCache loads the tables of a competence (and the registry
// data of an establishment) once and answers from memory. Both must give the same answers.
#include "base/Money.h"
#include "ui/core/Aviso.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace pqx
{

class Query;

struct AppContext;

// Registry data of an establishment as the editor shows it, and the four habilitation flags
// the FAEC alternatives read.
struct DadosEstabelecimento {
    bool encontrado = false;
    QString tipoPrestador;   // UPS_TP
    QString nivelHierarquia; // UPS_NH
    QString nomeFantasia;    // UPS_NMFN
    bool ha0203 = false, ha3202 = false, ha3203 = false, ha3801 = false;
};

// A procedure-table row of a competence as the possible lists read it.
struct LinhaTabelaPA {
    QString id, dc, ctf;         // trimmed
    QString cnrac, eletiva, doc; // as stored, without trailing blanks
    bool detalhe053 = false;     // the procedure has detail "053"
};
// Shared: a source that keeps the table hands out the same rows to every list.
using TabelaPA = std::shared_ptr<const std::vector<LinhaTabelaPA>>;

class RuleSource
{
public:
    explicit RuleSource(AppContext &ctx) : m_ctx(ctx) {}
    virtual ~RuleSource() = default;
    RuleSource(const RuleSource &) = delete;
    RuleSource &operator=(const RuleSource &) = delete;

    AppContext &ctx() { return m_ctx; }
    // Keys of the stored-value scrambling; unset: the keys of the settings file.
    void setCodecKeys(int oddMul, int oddAdd, int evenMul, int evenAdd);

    // Values and descriptions.
    virtual Money Valor_Local_Procedimento(const QString &cmp, const QString &code, const QString &kind) = 0;
    virtual Money Valor_Tabela_Procedimento(const QString &cmp, const QString &code, const QString &kind) = 0;
    virtual QString Descricao_Procedimento(const QString &code, const QString &cmp) = 0;
    virtual bool Tem_Regra(const QString &code, const QString &cmp, const QString &rule) = 0;
    virtual bool Proc_Exige_1515_3805(const QString &code, const QString &cmp) = 0;
    virtual bool Estab_Tem_1515_3805(const QString &estab, const QString &cmp) = 0;
    virtual bool Secundario_Detalhe_053(const QString &code, const QString &cmp) = 0;
    virtual Money Percentual_Incremento(const QString &code, const QString &estab, const QString &cmp) = 0;

    // Establishment increment: Carrega_... loads the state, Incremento_... answers from it. A read
    // that fails leaves no increment and returns its message for the caller to show; the work goes on.
    [[nodiscard]] virtual QList<Aviso> Carrega_Incremento_Estabelecimento(const QString &estab, const QString &cmp) = 0;
    virtual QString Incremento_Estabelecimento(const QString &code) const;

    // Eligibility.
    virtual bool Compativel_Servico(const QString &code, const QString &estab, const QString &cmp) = 0;
    virtual bool Compativel_Habilitacao(const QString &code, const QString &estab, const QString &cmp) = 0;
    virtual bool Compativel_CBO(const QString &code, const QString &estab, const QString &cmp, bool servico) = 0;
    virtual bool Compativel_Tipo_Prestador(const QString &code, const QString &estab, const QString &cmp,
                                           const QString &tipo) = 0;
    virtual bool Compativel_Gestao(const QString &code, const QString &cmp, const QString &financ) = 0;
    virtual QString Financiamento_Procedimento(const QString &cmp, const QString &code, const QString &estab) = 0;
    virtual bool Exige_So_3802_3806(const QString &code, const QString &cmp) = 0;
    virtual bool Eh_CNRAC(const QString &code, const QString &cmp) = 0;
    virtual bool Eh_Eletiva(const QString &cmp, const QString &code) = 0;
    virtual int Capacidade_Instalada(const QString &code, const QString &estab, const QString &cmp) = 0;
    // S_UPS of (competence, establishment) and the habilitations 0203, 3202, 3203, 3801 held then.
    virtual DadosEstabelecimento Dados_Estabelecimento(const QString &estab, const QString &cmp) = 0;

    // Procedure codes of the competence whose PA_CTF (trimmed) is one of ctfs and whose code
    // starts with prefix (empty: any), in code order.
    virtual QStringList Procedimentos(const QString &cmp, const QString &prefix, const QStringList &ctfs) = 0;
    // Every procedure-table row of the competence, in code order.
    virtual TabelaPA Tabela_Procedimentos(const QString &cmp);
    // Said before asking about every procedure of the competence: a source that reads the
    // competence's tables may read them all now, at once.
    virtual void Carrega_Tabelas_Competencia(const QString & /*cmp*/) {}

protected:
    std::optional<QString> decodifica(const QString &stored) const;
    // First usable increment of an open "select CO_IBGE, NU_INCREMENTO from S_ESTAB_INC" cursor;
    // "" when no row decodes to this establishment's increment.
    QString primeiroIncremento(Query &q, const QString &estab) const;
    // Whether the keys read the stored increments: some stored row decodes to its own
    // establishment (none stored counts as yes). One damaged row is ignored, as the rules say;
    // other keys make every row unreadable. Asked once per source.
    bool chavesLeemIncrementos() const;
    // Steps of Compativel_Gestao that need no table.
    int gestaoSemTabela(const QString &code, const QString &financ) const; // 1 true, -1 look it up

    AppContext &m_ctx;
    mutable std::optional<bool> m_chavesLeem;
    // Loaded establishment increment.
    QString m_incEstab;
    QString m_incValor = QStringLiteral("0");
    QStringList m_incProcs; // sorted
    bool m_keysSet = false;
    int m_keys[4] = {0, 0, 0, 0};
};

// Parameters of the rule queries compared as text of any length: a code or establishment longer
// than its column finds no row instead of failing with a string truncation.
QString Parametros_Texto(const QString &sql);

// Two increments compounded in fixed point: (1 + a/100) x (1 + b/100) - 1, in percent; a factor
// is 1 when its increment is not above 0, and the result is 0 when a + b is 0.
Money Compoe_Incrementos(Money a, Money b);
// Consultations a month from weekly hours: hours x 17.6, truncated (exact, no binary fractions).
int Capacidade_De_Horas(qint64 weeklyHours);

// The messages of the rules, shared by both roads.
QString Mensagem_Erro_Incremento(const QString &dbText);
inline const QString MSG_PROC_NAO_ENCONTRADO = QStringLiteral("ERRO - Código do Procedimento não encontrado na tabela");

// Reads the increment out of a decoded S_ESTAB_INC value; "" when it does not belong to estab
// or is not a number.
QString Incremento_Decodificado(const QString &decoded, const QString &coIbge, const QString &estab);

} // namespace pqx
