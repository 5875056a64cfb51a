// eligibility, increment, apply-values, apply-increments: the programming rules without the editor.
#include "cli/Cli.h"
#include "schema/core/CompetenciaTrabalho.h"
#include "db/core/DbError.h"
#include "db/core/Query.h"
#include "db/core/UnitOfWork.h"
#include "programming/core/ApplyRules.h"
#include "programming/core/ArmazemProgramacao.h"
#include "programming/core/Eligibility.h"
#include "programming/core/ProgramModel.h"
#include "programming/core/RecalculaProgramacao.h"
#include "programming/core/RulesCache.h"

namespace pqx::cli
{
namespace
{

// The control record fills what the status bar would have shown, when nobody did.
void completeSession(Env &env)
{
    Session &s = env.session;
    // Returns before any transaction opens when both fields are set; otherwise each read below
    // fills only a field still empty, so a session value is never replaced.
    if (!s.Competencia_Atual.isEmpty() && !s.Estado_Sistema.isEmpty()) return;
    try {
        UnitOfWork uow(env.dm->tx());
        if (s.Competencia_Atual.isEmpty()) s.Competencia_Atual = CompetenciaTrabalho(uow.tx()).le();
        Query q(uow.tx(), QStringLiteral("select CTR_TAB from S_CTR"));
        // Only the first row of S_CTR is read and its CTR_TAB trimmed; an empty table leaves
        // Estado_Sistema as it was, with no error.
        if (q.first() && s.Estado_Sistema.isEmpty()) s.Estado_Sistema = q.str(QStringLiteral("CTR_TAB")).trimmed();
        q.close();
        // A DbError from any step skips this commit and lands in the catch, keeping whatever was
        // assigned to the session before the throw.
        uow.commit();
    } catch (const DbError &) {
        // the commands that need the competence say so
    }
}

bool needCompetence(Env &env)
{
    completeSession(env);
    // The competence counts only at exactly six characters, the AAAAMM form; an empty one, left
    // when completeSession's read failed, prints the error and refuses.
    if (env.session.Competencia_Atual.size() == 6) return true;
    env.err << "Erro: competência atual não encontrada no banco (S_CTR)" << Qt::endl;
    return false;
}

// --estab and --financ of the editor commands; false (message printed) when one is missing or wrong.
bool editorOptions(Env &env, QString &estab, QString &financ)
{
    estab = env.option(QStringLiteral("--estab")).trimmed();
    // Only the financing is upper-cased, so --financ mac is checked as MAC; the establishment code
    // is just trimmed.
    financ = env.option(QStringLiteral("--financ")).trimmed().toUpper();
    if (estab.isEmpty()) {
        env.err << "Erro: informe o estabelecimento (--estab CODIGO)" << Qt::endl;
        return false;
    }
    // An empty result from Tipo_Financiamento marks the financing invalid; the message echoes the
    // upper-cased text.
    if (Tipo_Financiamento(financ).isEmpty()) {
        env.err << "Erro: financiamento inválido (--financ PAB, MAC ou FAEC): " << financ << Qt::endl;
        return false;
    }
    return true;
}

bool findEstab(Env &env, RuleSource &rules, const QString &estab, DadosEstabelecimento &dados)
{
    // Looked up for the session competence, so needCompetence has to run first; dados is assigned
    // even when encontrado is false.
    dados = rules.Dados_Estabelecimento(estab, env.session.Competencia_Atual);
    if (dados.encontrado) return true;
    env.err << "Erro: Estabelecimento não Cadastrado" << Qt::endl;
    return false;
}

// One line per rejection, each prefixed with the code asked about; withMember appends the
// rejection's own codigo, which tells apart the members of an aggregate that share one list.
void printRejections(Env &env, const QString &code, const ListaRejeicoes &l, bool withMember)
{
    for (const Rejeicao &r : l) {
        env.out << code << ": - " << r.mensagem;
        if (withMember) env.out << " (" << r.codigo << ")";
        env.out << Qt::endl;
    }
}

// Prints a verdict line, OK or RECUSADO, for one code, then one line per reason. Early refusals
// print exactly one reason; otherwise Pode_Programar decides and its rejection list is printed,
// even after OK.
void eligibilityOf(Env &env, RuleSource &rules, const QString &code, const QString &estab, const QString &financ,
                   const DadosEstabelecimento &dados)
{
    const QString cmp = env.session.Competencia_Atual;
    auto refuse = [&](const QString &msg) {
        env.out << code << ": RECUSADO" << Qt::endl;
        env.out << code << ": - " << Mensagem_Em_Linha(msg) << Qt::endl;
    };
    // Only codes of 7 or 9 characters are looked up; an 8-character code, say, is refused without
    // a database read.
    if (code.size() != 7 && code.size() != 9) return refuse(MSG_PROC_NAO_ENCONTRADO);
    const QString desc = rules.Descricao_Procedimento(code, cmp);
    // A missing procedure comes back as a description starting with ERRO, and that text becomes
    // the refusal reason.
    if (desc.startsWith(QLatin1String("ERRO"))) return refuse(desc);

    // An aggregate is judged through its member procedures: FAEC is refused outright, and members
    // are read by the aggregate's prefix and the ctfs list, PRD and PCM by default, PCA for PAB
    // plus PCF before the cut-over competence.
    if (Eh_Agregado(code)) {
        if (financ == QLatin1String("FAEC")) return refuse(MSG_FAEC_AGREGADO);
        QStringList ctfs{QStringLiteral("PRD"), QStringLiteral("PCM")};
        if (financ == QLatin1String("PAB")) {
            ctfs = {QStringLiteral("PCA")};
            if (cmp < QLatin1String("201407")) ctfs << QStringLiteral("PCF");
        }
        // any turns true at the first member that is a procedure, passed at the first one
        // Pode_Programar accepts; one passing member makes the aggregate OK, while every member's
        // rejections pile into l.
        bool any = false, passed = false;
        ListaRejeicoes l;
        for (const QString &p : rules.Procedimentos(cmp, Prefixo_Agregado(code), ctfs)) {
            if (!Eh_Procedimento(p)) continue;
            any = true;
            if (Pode_Programar(rules, p, estab, financ, rules.Descricao_Procedimento(p, cmp), cmp, dados, l))
                passed = true;
        }
        // No member passed the Eh_Procedimento filter: refused naming the financing, with no
        // rejection list.
        if (!any) return refuse(QStringLiteral("Para esse agregado, não foram encontrados Procedimentos ") + financ);
        env.out << code << (passed ? ": OK" : ": RECUSADO") << Qt::endl;
        // Rejections are listed even for OK, tagged with the member code, since some members may
        // fail while another passes.
        printRejections(env, code, l, true);
        if (!passed)
            env.out << code
                    << ": - Para esse agregado, todos os procedimentos foram rejeitados / Verifique o motivo na ABA de "
                       "rejeições"
                    << Qt::endl;
        return;
    }

    // A single procedure must first clear the financing tab check; a refusal there gives one
    // reason and Pode_Programar never runs.
    const ResultadoAba aba = Financiamento_Aba(rules, financ, code, estab, cmp, dados);
    if (!aba.aceito) return refuse(aba.mensagem);
    ListaRejeicoes l;
    const bool ok = Pode_Programar(rules, code, estab, financ, desc, cmp, dados, l);
    env.out << code << (ok ? ": OK" : ": RECUSADO") << Qt::endl;
    printRejections(env, code, l, false);
}

// Option and argument errors return Usage before the database opens; competence and establishment
// are then resolved once and shared by every code.
int runEligibility(Env &env)
{
    QString estab, financ;
    if (!editorOptions(env, estab, financ)) return Usage;
    if (env.args.isEmpty()) {
        env.err << "Erro: informe ao menos um código de procedimento" << Qt::endl;
        return Usage;
    }
    if (!env.open(QStringLiteral("ORCCAD")) || !needCompetence(env)) return Failed;
    AppContext ctx = env.ctx();
    RulesCache rules(ctx);
    DadosEstabelecimento dados;
    if (!findEstab(env, rules, estab, dados)) return Failed;
    for (const QString &code : env.args)
        eligibilityOf(env, rules, code.trimmed(), estab, financ, dados);
    // Done even when every code is refused: a refusal is output, not a failure of the command.
    return Done;
}

int runIncrement(Env &env)
{
    QString estab, financ;
    if (!editorOptions(env, estab, financ)) return Usage;
    if (env.args.size() != 1) {
        env.err << "Erro: informe um código de procedimento" << Qt::endl;
        return Usage;
    }
    const QString code = env.args.first().trimmed();
    if (!env.open(QStringLiteral("ORCCAD")) || !needCompetence(env)) return Failed;
    AppContext ctx = env.ctx();
    RulesCache rules(ctx);
    DadosEstabelecimento dados;
    if (!findEstab(env, rules, estab, dados)) return Failed;
    const QString cmp = env.session.Competencia_Atual;
    // Same 7-or-9 rule as eligibility, but a bad code here goes to the error stream with status
    // Failed instead of a RECUSADO line.
    const QString desc =
        (code.size() == 7 || code.size() == 9) ? rules.Descricao_Procedimento(code, cmp) : MSG_PROC_NAO_ENCONTRADO;
    if (desc.startsWith(QLatin1String("ERRO"))) {
        env.err << "Erro: " << desc << Qt::endl;
        return Failed;
    }
    // An aggregate carries no increment of its own.
    Money pct;
    // pct keeps its default Money unless the code is a procedure, and Percentual_Texto prints
    // whichever it holds; the establishment's increment notices are shown before the percentage is
    // computed.
    if (Eh_Procedimento(code)) {
        mostra(env.dialogs, rules.Carrega_Incremento_Estabelecimento(estab, cmp));
        pct = Incremento_Procedimento(rules, financ, code, estab, cmp);
    }
    env.out << Percentual_Texto(pct) << Qt::endl;
    return Done;
}

// The pass's messages (a lock, a failure) come before the command's ending.
bool feito(Env &env, const ResultadoPasso &r)
{
    // Notices are shown whether the pass succeeded or not; the pass's own bool conversion then
    // decides the outcome.
    mostra(env.dialogs, r.avisos);
    return bool(r);
}

int runApplyValues(Env &env)
{
    // Each apply command opens under UTLVAL, requires a six-character competence, and prints its
    // success line only after feito returns true.
    if (!env.open(QStringLiteral("UTLVAL")) || !needCompetence(env)) return Failed;
    AppContext ctx = env.ctx();
    if (!feito(env, Aplica_Valores_Locais(ctx, env.session.Competencia_Atual))) return Failed;
    env.out << "Valores locais aplicados na competência " << env.session.Competencia_Atual << Qt::endl;
    return Done;
}

int runApplyIncrements(Env &env)
{
    if (!env.open(QStringLiteral("UTLVAL")) || !needCompetence(env)) return Failed;
    AppContext ctx = env.ctx();
    if (!feito(env, Aplica_Incrementos(ctx, env.session.Competencia_Atual))) return Failed;
    env.out << "Incrementos aplicados na competência " << env.session.Competencia_Atual << Qt::endl;
    return Done;
}

int runApplyFinancing(Env &env)
{
    if (!env.open(QStringLiteral("UTLVAL")) || !needCompetence(env)) return Failed;
    AppContext ctx = env.ctx();
    if (!feito(env, Ajusta_Tipo_Financ_No_S_IPU(ctx))) return Failed;
    env.out << "Tipo de financiamento ajustado na programação" << Qt::endl;
    return Done;
}

} // namespace

void addRuleCommands(Commands &c)
{
    // Registers five commands; only eligibility and increment declare the estab and financ
    // options, named once here and shared, and the three apply commands take no arguments.
    const QString estab = QStringLiteral("estab"), financ = QStringLiteral("financ");
    c.add(QStringLiteral("eligibility"), QStringLiteral("--estab CODIGO --financ PAB|MAC|FAEC CODIGO..."),
          QStringLiteral("diz se cada procedimento pode ser programado no estabelecimento, e por quê"), runEligibility)
        .option(estab, QStringLiteral("CODIGO"), QStringLiteral("o estabelecimento"))
        .option(financ, QStringLiteral("PAB|MAC|FAEC"), QStringLiteral("o tipo de financiamento"));
    c.add(QStringLiteral("increment"), QStringLiteral("--estab CODIGO --financ PAB|MAC|FAEC CODIGO"),
          QStringLiteral("o percentual de incremento do procedimento no estabelecimento"), runIncrement)
        .option(estab, QStringLiteral("CODIGO"), QStringLiteral("o estabelecimento"))
        .option(financ, QStringLiteral("PAB|MAC|FAEC"), QStringLiteral("o tipo de financiamento"));
    c.add(QStringLiteral("apply-values"), QString(),
          QStringLiteral("aplica os valores locais na programação da competência atual"), runApplyValues);
    c.add(QStringLiteral("apply-increments"), QString(),
          QStringLiteral("aplica os incrementos na programação da competência atual"), runApplyIncrements);
    c.add(QStringLiteral("apply-financing"), QString(),
          QStringLiteral("ajusta o tipo de financiamento dos itens da programação sem tipo válido"), runApplyFinancing);
}

} // namespace pqx::cli
