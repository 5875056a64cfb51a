#include "schema/core/upgrade/Upgrade.h"
#include "base/IniFile.h"
#include "db/core/DataModule.h"
#include "db/core/DatabaseCopy.h"
#include "db/core/DbError.h"
#include "db/core/Query.h"
#include "db/core/ReferenceTables.h"
#include "db/core/UnitOfWork.h"
#include "schema/core/updates/UpdateLoads.h"
#include "schema/core/upgrade/SchemaEdit.h"
#include "schema/core/upgrade/UpgradeSteps.h"
#include "ui/core/Dialogs.h"
#include "ui/core/Progress.h"

#include <QRandomGenerator>
#include <functional>
#include <optional>

namespace pqx
{

namespace
{
bool isBeta(const QString &marker) { return marker == QLatin1String("1") || marker == QLatin1String("TABUNIF"); }

// Indexes the program's own statements need, kept outside the versioned chain so that a database
// already at the current version gets them too: created at the first start of a database that
// reached the current version. No earlier, because the chain retypes the columns they cover.
// A failure only leaves those statements slower; the next start tries again.
void ensureWorkingIndexes(Transaction &tr)
{
    try {
        UnitOfWork uow(tr);
        // The values routines select and rewrite the items of one code across a competence.
        SchemaEdit(tr).createIndexIfAbsent(QStringLiteral("S_IPU02"), QStringLiteral("S_IPU"),
                                           QStringLiteral("IPU_CMP, IPU_PA"));
        uow.commit();
    } catch (const DbError &) {
    }
}

// The change marker of the procedure tables, which lets a station keep their rules in memory
// between openings of the editor. A random start: a database created anew does not repeat the
// values of the one it replaced. Without it the stations simply read the tables every time.
void ensureTablesMarker(Transaction &tr)
{
    const QString name = QLatin1String(kGeradorTabelasReferencia);
    try {
        ReadScope read(tr);
        Query q(tr, QStringLiteral("select 1 from RDB$GENERATORS where RDB$GENERATOR_NAME = :N"));
        q.bind(QStringLiteral("N"), name);
        if (q.first()) return;
        q.close();
        const qint64 start = 1 + qint64(QRandomGenerator::global()->bounded(quint64(1) << 52));
        UnitOfWork uow(tr);
        SchemaEdit(tr).run(QStringLiteral("CREATE SEQUENCE %1 START WITH %2").arg(name).arg(start));
        uow.commit();
    } catch (const DbError &) {
    }
}
} // namespace

QStringList ResultadoAtualizacao::pedidos() const
{
    QStringList out;
    for (const AvisoAtualizacao &a : avisos)
        if (!a.pedido.isEmpty() && !out.contains(a.pedido)) out << a.pedido;
    return out;
}

FalhaAtualizacao::FalhaAtualizacao(const QString &frase, ResultadoAtualizacao parcial)
    : Falha(frase), m_parcial(std::move(parcial))
{
}

namespace
{

// The chain and the checks after it on the open database. A reason why the program must end
// although the chain went through is left in encerra; a chain that could not go on throws.
// fica: the version the database keeps when the chain stops, empty when it keeps what was done.
ResultadoAtualizacao atualiza(AppContext &ctx, const UpgradeHooks &hooks, const AvisosAtualizacao &avisar,
                              QString &encerra, const QString &fica = {})
{
    Transaction &tr = ctx.dm.tx();
    ResultadoAtualizacao r;
    Upgrader up(ctx, hooks, [&r, &avisar](const AvisoAtualizacao &a) {
        r.avisos << a;
        if (avisar) avisar(a);
    });
    up.setVersaoSeParar(fica);
    const QString problemas = QStringLiteral("ATENÇÃO : Problemas para atualizar a versão do banco de dados");
    const auto interrompe = [&](const QString &causa) {
        r.versaoDepois = up.marker();
        r.passos = up.passos();
        return FalhaAtualizacao(causa.isEmpty() ? problemas : causa, r);
    };
    try {
        if (!up.start()) throw interrompe(up.causa());
    } catch (const DbError &e) {
        const QString texto = QStringLiteral("Falha ao ler a versão do banco de dados: ") + e.message();
        up.aviso(MsgKind::Error, texto);
        throw interrompe(texto);
    }
    r.versaoAntes = up.marker();

    if (isBeta(up.marker())) {
        // The next start asks for another database folder.
        IniFile(iniFilePath()).write(QStringLiteral("IB"), QStringLiteral("BANCO"), QString());
        encerra = QStringLiteral("ATENÇÃO : este é um banco da versão BETA do PQX-ZEL., abra ou crie outro banco! O "
                                 "sistema será encerrado!");
        up.aviso(MsgKind::Error, encerra);
    }

    const QList<UpgradeStep> &steps = upgradeSteps();
    for (qsizetype k = 0; k < steps.size(); ++k) {
        const UpgradeStep &step = steps.at(k);
        if (!(up.marker() < QString::fromLatin1(step.guard))) continue;
        if (cancelRequested().load()) throw Cancelado();
        const StepResult res = up.runStep(step);
        if (res == StepResult::Done && hooks.afterStep) hooks.afterStep(ctx, up.marker());
        if (res == StepResult::Abort) throw interrompe(up.causa());
        if (res == StepResult::Restart) { // a backup was restored: go on from its own marker
            k = -1;
            continue;
        }
        if (res == StepResult::Failed) {
            // The marker stays at the step before, so the next start retries this one; the later
            // steps must not write their markers past it.
            const QString causa = up.causa().isEmpty() ? problemas : up.causa();
            up.aviso(MsgKind::Error, problemas);
            if (step.stop) throw interrompe(causa);
            r.passoFalho = causa;
            break;
        }
    }

    ensureTablesMarker(tr);
    if (!(up.marker() < kVersaoTabelaAtual)) ensureWorkingIndexes(tr);

    // Its reminder is a notice; the result does not decide the upgrade. Missing details are
    // mended by importing the BDKWT again.
    if (hooks.verifyDetails)
        for (const Aviso &a : hooks.verifyDetails(ctx))
            up.aviso(a.tipo, a.texto, kPedidoBdkwt);

    QList<Aviso> ajuste;
    const bool ajustado = !hooks.adjustFinancingType || hooks.adjustFinancingType(ctx, ajuste);
    for (const Aviso &a : ajuste)
        up.aviso(a.tipo, a.texto);
    if (!ajustado) {
        const QString texto = QStringLiteral("ATENÇÃO : Problemas para atualizar a tabela de programação. Função: "
                                             "Ajusta_Tipo_Financ_No_S_IPU");
        up.aviso(MsgKind::Error, texto);
        if (encerra.isEmpty()) encerra = texto;
    }
    r.versaoDepois = up.marker();
    r.passos = up.passos();
    return r;
}

// The marker of a database whose chain has steps to run, empty when it has none (or no control
// table, which the chain itself reports).
QString marcadorPendente(Transaction &tr)
{
    ReadScope read(tr);
    if (!SchemaEdit(tr).hasTable(QStringLiteral("S_CTR"))) return {};
    Query q(tr, QStringLiteral("SELECT CTR_TAB FROM S_CTR"));
    const QString marker = q.first() ? q.str(QStringLiteral("CTR_TAB")).trimmed() : QString();
    q.close();
    return marker < kVersaoTabelaAtual ? marker : QString();
}

} // namespace

ResultadoAtualizacao Atualiza_Banco(AppContext &ctx, const UpgradeHooks &hooks, const AvisosAtualizacao &avisar)
{
    QString encerra;
    QString antes;
    try {
        antes = marcadorPendente(ctx.dm.tx());
    } catch (const DbError &) {
        // The chain reads the marker again and says why it cannot.
    }
    std::shared_ptr<void> semCopias; // the steps work on what the copy already holds
    if (!antes.isEmpty() && hooks.safetyCopy) {
        try {
            semCopias = hooks.safetyCopy(ctx);
        } catch (const Falha &e) {
            ResultadoAtualizacao r;
            r.versaoAntes = r.versaoDepois = antes;
            AvisoAtualizacao a;
            a.tipo = MsgKind::Error;
            a.texto = e.message();
            r.avisos << a;
            if (avisar) avisar(a);
            throw FalhaAtualizacao(e.message(), r);
        }
    }
    // A database on a server is upgraded in place, step by step: the client cannot copy the
    // server's file. So is one with nothing to upgrade, whose checks commit on their own.
    if (antes.isEmpty() || !DatabaseCopy::possible(ctx.dm.db().name())) {
        ResultadoAtualizacao r = atualiza(ctx, hooks, avisar, encerra);
        if (!encerra.isEmpty()) throw FalhaAtualizacao(encerra, r);
        return r;
    }

    // Otherwise the whole chain runs on a copy, which takes the database's place only when it reached
    // the current version: a failure, a cancel or the process killed at any moment leave the database
    // as it was, never half upgraded.
    ResultadoAtualizacao r;
    r.versaoAntes = r.versaoDepois = antes;
    const auto diz = [&](MsgKind tipo, const QString &texto) {
        AvisoAtualizacao a;
        a.tipo = tipo;
        a.texto = texto;
        r.avisos << a;
        if (avisar) avisar(a);
    };
    const QString nada = QStringLiteral("Nada foi alterado: o banco de dados continua na versão %1.").arg(antes);
    std::optional<DatabaseCopy> copia;
    try {
        copia.emplace(ctx.dm);
    } catch (const DbError &e) {
        diz(MsgKind::Error, e.message());
        throw FalhaAtualizacao(e.message(), r);
    }
    // What the run on the copy did is undone: the session and the status bar read the database again.
    const auto desfaz = [&](const QString &causa) {
        copia->discard();
        ctx.session.Estado_Sistema = antes;
        try {
            if (hooks.refreshSessionValues) hooks.refreshSessionValues(ctx);
            if (hooks.refreshStatus) hooks.refreshStatus(ctx);
        } catch (const std::exception &) {
        }
        r.versaoDepois = antes;
        r.passos.clear();
        diz(MsgKind::Warning, nada);
        return causa.isEmpty() ? nada : causa + QLatin1Char('\n') + nada;
    };
    const QString cancelada = QStringLiteral("Atualização cancelada.");
    QList<AvisoAtualizacao> vistos;
    try {
        r = atualiza(
            ctx, hooks,
            [&](const AvisoAtualizacao &a) {
                vistos << a;
                if (avisar) avisar(a);
            },
            encerra, antes);
    } catch (const FalhaAtualizacao &f) {
        r = f.parcial();
        r.versaoAntes = antes;
        // A signal during a step's own work (the kit import) ends it as any cancel does.
        const QString frase = desfaz(cancelRequested().load() ? cancelada : f.message());
        throw FalhaAtualizacao(frase, r);
    } catch (const Cancelado &) {
        r.avisos = vistos;
        const QString frase = desfaz(cancelada);
        throw FalhaAtualizacao(frase, r);
    }
    if (!r.passoFalho.isEmpty() || r.versaoDepois < kVersaoTabelaAtual) {
        r.passoFalho = desfaz(r.passoFalho);
        return r;
    }
    if (hooks.beforePutInPlace) hooks.beforePutInPlace(ctx);
    if (cancelRequested().load()) {
        const QString frase = desfaz(cancelada);
        throw FalhaAtualizacao(frase, r);
    }
    try {
        copia->putInPlace();
    } catch (const DbError &e) {
        const QString frase = desfaz(e.message());
        throw FalhaAtualizacao(frase, r);
    }
    if (!encerra.isEmpty()) throw FalhaAtualizacao(encerra, r);
    return r;
}

} // namespace pqx
