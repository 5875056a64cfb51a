/*
 * Prepares and runs the export of the working competence. Abre_Exportacao_Kwt recalculates and
 * runs the consistency check, with the session's Modo_Consistencia ("EXP", "CONS", "ERRO") as the
 * state shared with that check; it comes before Exporta_Kwt. Exporta_Kwt counts the exportable
 * items of the marked establishments and asks for a name only when there are some. It then streams
 * them into the .IMP through gravaProgramacao and writes the values file: the .VTP writer from
 * 201208 on, the .VPA of Grava_Valores_Antigos before. Failures come back as Aviso entries in the
 * result.
 */
#include "exchange/core/ExportaKwt.h"
#include "base/Competencia.h"
#include "base/Encoding.h"
#include "base/Helpers.h"
#include "base/OutputFile.h"
#include "db/core/DataModule.h"
#include "db/core/DbError.h"
#include "db/core/Query.h"
#include "db/core/UnitOfWork.h"
#include "exchange/core/ArquivoKwt.h"
#include "exchange/core/ArquivosGerados.h"
#include "programming/core/ApplyRules.h"
#include "programming/core/RecalculaProgramacao.h"
#include "session/core/Etapas.h"
#include "ui/core/Dialogs.h"
#include "ui/core/Progress.h"
#include "values/core/ValuesFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <vector>

namespace pqx
{

AberturaKwt Abre_Exportacao_Kwt(AppContext &ctx, const std::function<bool()> &abreConsistencia,
                                const std::function<void(const QList<Aviso> &)> &avisar)
{
    Session &s = ctx.session;
    const QString cmp = s.Competencia_Atual;
    // From the competence that Calendario::inicioEletivasFederais marks onward, the national
    // tables' version string must begin with the working competence, or nothing is recalculated or
    // checked.
    if (Competencia::de(cmp) >= Calendario::inicioEletivasFederais && !s.Versao_BDKWT.startsWith(cmp))
        return AberturaKwt::KitInvalido;
    avisar(
        {{MsgKind::Information, QStringLiteral("O sistema irá preparar a base para consistência e exportação"), {}}});
    PassosRecalculo passos;
    // The recalculation runs with the financing-type pass off; its notices go out before the check
    // opens.
    passos.tipoFinanciamento = false;
    // A pass that could not run leaves its message; the check that follows finds what it left.
    avisar(Recalcula_Programacao(ctx, cmp, passos).avisos());
    s.Modo_Consistencia = QStringLiteral("EXP");
    if (!abreConsistencia()) {
        // The check did not finish (it said why): the statuses cannot be trusted for an export.
        s.Modo_Consistencia = QStringLiteral("CONS");
        return AberturaKwt::Desistiu;
    }
    // "ERRO" is what the check leaves in the mode when it finds alerts or errors; any other value
    // counts as a clean check.
    if (s.Modo_Consistencia == QLatin1String("ERRO")) {
        if (!ctx.dialogs.askYesNo(QStringLiteral("ATENÇÃO: Constam em sua programação alertas ou erros\n"
                                                 "Os registros com mensagem de rejeição NÃO SERÃO EXPORTADOS\n"
                                                 "Deseja Exportar mesmo assim ?"))) {
            s.Modo_Consistencia = QStringLiteral("CONS");
            return AberturaKwt::Desistiu;
        }
        // Agreeing puts the mode back to "EXP", the same as after a clean check.
        s.Modo_Consistencia = QStringLiteral("EXP");
        return AberturaKwt::ProntaComAchados;
    }
    return AberturaKwt::Pronta;
}

bool Nome_Arquivo_Digitavel(const QString &nome)
{
    // Compiled once. Empty text matches, so the field can be cleared while typing;
    // Confirma_Nome_Arquivo is what refuses an empty name.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9]{0,8}$"));
    return re.match(nome).hasMatch();
}

ConfirmacaoNome Confirma_Nome_Arquivo(AppContext &ctx, const QString &pasta, const QString &nome)
{
    ConfirmacaoNome r;
    if (nome.trimmed().isEmpty()) {
        r.avisos << Aviso{MsgKind::Information, QStringLiteral("Por Favor, digite o nome do arquivo"), {}};
        return r;
    }
    const QString arquivo = QDir(pasta).filePath(nome + QStringLiteral(".IMP"));
    if (QFile::exists(arquivo)) {
        // Declining returns ok false with no notices, which keeps the dialog open for another
        // name.
        if (!ctx.dialogs.askYesNo(QStringLiteral("Já existe um arquivo com esse nome nessa pasta. Continua? ")))
            return r;
        // The old file stays until the new one is whole: the writer renames over it. Here we only
        // make sure it can be replaced at all.
        bool substituivel = QFileInfo(pasta).isWritable();
        try {
            OutputFile::checkTarget(arquivo);
        } catch (const OutputError &) {
            substituivel = false;
        }
        // Both the folder's write permission and checkTarget must pass; either failing keeps the
        // dialog open with this error.
        if (!substituivel) {
            r.avisos << Aviso{MsgKind::Error, QStringLiteral("Não consegui apagar o arquivo ") + arquivo, {}};
            return r;
        }
    }
    r.ok = true;
    return r;
}

namespace
{

// The query of the items exported, in the file's order.
void abreItens(Query &q, const QString &cmp)
{
    q.add(QStringLiteral(
        "select IPU_UID, IPU_CMP, IPU_PA, IPU_TPFIN, IPU_NAPU, IPU_QT_O, IPU_QT_P, IPU_QT_A, IPU_VU_O,"));
    q.add(QStringLiteral("       IPU_TT_O, IPU_VU_P, IPU_VL_P, IPU_VU_A, IPU_VL_A from S_IPU"));
    // The filter is the same as in contaExportaveis, so the count that sizes the gauge matches the
    // rows read unless the table changes between them; the order is the file's line order.
    q.add(QStringLiteral("where IPU_CMP = :CMP and IPU_STATUS in ('0', 'A')"));
    q.add(QStringLiteral("order by IPU_UID, IPU_PA"));
    q.bind(QStringLiteral("CMP"), cmp);
    q.open();
}

// How many items of the marked establishments the file will carry: the name is asked only when
// there is something to write, and the gauge runs to it.
qint64 contaExportaveis(AppContext &ctx, const QStringList &marcados)
{
    const QSet<QString> marcas(marcados.begin(), marcados.end());
    Transaction &tr = ctx.dm.tx();
    Query q(tr);
    q.add(QStringLiteral("select IPU_UID, count(*) from S_IPU"));
    q.add(QStringLiteral("where IPU_CMP = :CMP and IPU_STATUS in ('0', 'A') group by IPU_UID"));
    q.bind(QStringLiteral("CMP"), ctx.session.Competencia_Atual);
    q.open();
    qint64 n = 0;
    while (q.next())
        if (marcas.contains(q.value(0).toString().trimmed())) n += q.value(1).toLongLong();
    q.close();
    tr.commit();
    return n;
}

// Writes the whole file or nothing, each item as it is read (a state's million items never
// become a list); false with why in avisos. `itens` receives the lines written.
bool gravaProgramacao(AppContext &ctx, const QStringList &marcados, qint64 previstos, const QString &arquivo,
                      Progress &progress, QList<Aviso> &avisos, int &itens)
{
    const auto erro = [&avisos](const QString &texto) { avisos << Aviso{MsgKind::Error, texto, {}}; };
    const QString problema = QStringLiteral("Problemas para Gravar Arquivo de PQX: ") + arquivo;
    QString motivo;
    const auto chaves = Carrega_Chaves_Kwt(&motivo);
    // Without the keys no line can be made, so this fails before any file is created.
    if (!chaves) {
        erro(problema + QStringLiteral("\n\nChaves do arquivo KWT: ") + motivo);
        return false;
    }
    const QSet<QString> marcas(marcados.begin(), marcados.end());
    const QString cmp = ctx.session.Competencia_Atual;
    OutputFile f(arquivo);
    qint64 n = 0;
    try {
        UnitOfWork uow(ctx.dm.tx());
        f.create();
        progress.setRange(previstos);
        Query q(uow.tx());
        abreItens(q, cmp);
        const auto idx = [&q](const char *nome) { return q.fieldIndex(QLatin1String(nome)); };
        // Column positions are looked up once, not by name on every row.
        const int iUid = idx("IPU_UID"), iCmp = idx("IPU_CMP"), iPa = idx("IPU_PA"), iFin = idx("IPU_TPFIN"),
                  iNapu = idx("IPU_NAPU"), iQtO = idx("IPU_QT_O"), iQtP = idx("IPU_QT_P"), iQtA = idx("IPU_QT_A"),
                  iVuO = idx("IPU_VU_O"), iTtO = idx("IPU_TT_O"), iVuP = idx("IPU_VU_P"), iVlP = idx("IPU_VL_P"),
                  iVuA = idx("IPU_VU_A"), iVlA = idx("IPU_VL_A");
        // CHAR columns come back without their padding; the fixed widths put it back, as the
        // database returns them.
        const auto texto = [&q](int i, int largura) { return q.value(i).toString().leftJustified(largura); };
        const auto dinheiro = [&q](int i) { return Money::fromDouble(q.value(i).toDouble()); };
        const QByteArray fim("\r\n");
        // The header line begins the first block, so it precedes every item in the file.
        QByteArray bloco = Linha_Cabecalho_Kwt(cmp.leftJustified(6), ctx.session.Versao_Sistema, *chaves) + fim;
        constexpr qsizetype kBloco = 1 << 20; // written a block at a time
        // The extra 256 bytes leave room for the line that crosses the 1 MiB mark, so the block
        // normally does not reallocate before it is flushed.
        bloco.reserve(kBloco + 256);
        ItemKwt it;
        while (q.next()) {
            it.uid = texto(iUid, 7);
            // Items of unmarked establishments are skipped before n counts them.
            if (!marcas.contains(it.uid.trimmed())) continue;
            it.cmp = texto(iCmp, 6);
            it.pa = q.value(iPa).toString();
            it.tpfin = texto(iFin, 1);
            it.napu = q.isNull(iNapu) ? QString() : texto(iNapu, 1);
            it.qtO = q.value(iQtO).toLongLong();
            it.qtP = q.value(iQtP).toLongLong();
            it.qtA = q.value(iQtA).toLongLong();
            it.vuO = dinheiro(iVuO);
            it.ttO = dinheiro(iTtO);
            it.vuP = dinheiro(iVuP);
            it.vlP = dinheiro(iVlP);
            it.vuA = dinheiro(iVuA);
            it.vlA = dinheiro(iVlA);
            // A line that cannot be encoded cancels the whole file and names its establishment and
            // procedure.
            if (!Anexa_Linha_Item_Kwt(bloco, it, *chaves)) {
                f.cancel();
                erro(QStringLiteral("RZOL ") + it.uid.trimmed() + QStringLiteral("\nProced ") + it.pa.trimmed());
                erro(problema);
                return false;
            }
            bloco += fim;
            if (bloco.size() >= kBloco) {
                f.put(bloco);
                bloco.resize(0);
            }
            // n & 1023 is zero for n = 0, 1024, 2048 and so on, so the gauge and the cancel check
            // run once per 1024 items written; n + 1 shows 1 after the first.
            if ((n & 1023) == 0) {
                progress.setValue(n + 1);
                if (progress.cancelled()) {
                    f.cancel();
                    return false;
                }
            }
            ++n;
        }
        q.close();
        uow.commit();
        // The items went between the count and the read (another user): nothing to export.
        if (n == 0) {
            f.cancel();
            return false;
        }
        // The last, partial block is written only after the read ends; commit is what makes the
        // file appear.
        f.put(bloco);
        progress.setValue(n);
        f.commit();
    } catch (const OutputError &e) {
        erro(problema + QStringLiteral(" (") + e.cause() + QLatin1Char(')'));
        return false;
    } catch (const DbError &e) {
        f.cancel();
        erro(e.message());
        return false;
    }
    itens = int(n);
    return true;
}

} // namespace

bool Grava_Valores_Antigos(AppContext &ctx, const QString &arquivo, const QString &cmp, QList<Aviso> &avisos)
{
    // Each amount becomes its hundredths in 15 digits: 1.234,56 gives "000000000123456".
    auto valor = [](const Query &q, const char *campo) {
        return QString::fromLatin1(Money::fromDouble(q.dbl(QLatin1String(campo))).hundredthsField(15));
    };
    // The whole text is built in memory first, so a database failure leaves no file at all; save
    // writes it afterwards in one call.
    QByteArray texto;
    try {
        UnitOfWork uow(ctx.dm.tx());
        Transaction &tr = uow.tx();
        Query q(tr);
        q.add(QStringLiteral("select VPA_CMP, VPA_PA, VPA_TOTAL, VPA_SP, VPA_SA from S_VPA"));
        q.add(QStringLiteral("where VPA_CMP = :CMP order by VPA_PA"));
        q.bind(QStringLiteral("CMP"), cmp);
        q.open();
        while (q.next())
            texto += toAnsi(q.rawStr(QStringLiteral("VPA_CMP")) + q.rawStr(QStringLiteral("VPA_PA")) +
                            valor(q, "VPA_TOTAL") + valor(q, "VPA_SP") + valor(q, "VPA_SA") + QStringLiteral("\r\n"));
        q.close();
        uow.commit();
    } catch (const DbError &) {
        avisos << Aviso{
            MsgKind::Error, QStringLiteral("Problemas para Gravar Arquivo de Valores Locais: ") + arquivo, {}};
        return false;
    }
    try {
        OutputFile::save(arquivo, texto);
    } catch (const OutputError &e) {
        avisos << Aviso{MsgKind::Error,
                        QStringLiteral("Problemas para Gravar Arquivo de Valores Locais: ") + arquivo +
                            QStringLiteral(" (") + e.cause() + QLatin1Char(')'),
                        {}};
        return false;
    }
    return true;
}

ResultadoExportacaoKwt Exporta_Kwt(AppContext &ctx, const QStringList &marcados, const EscolheNomeArquivo &escolhe,
                                   Progress &progress, const GravaValores &gravaValores)
{
    ResultadoExportacaoKwt r;
    const QString cmp = ctx.session.Competencia_Atual;
    std::optional<EscolhaArquivo> escolha;
    // With nothing marked, nothing is counted, the dialog is never shown and programacao stays
    // false.
    if (!marcados.isEmpty()) {
        qint64 previstos = 0;
        try {
            UnitOfWork uow(ctx.dm.tx());
            previstos = contaExportaveis(ctx, marcados);
        } catch (const DbError &e) {
            // A failed count leaves previstos at 0, so the dialog is skipped and this notice says
            // why.
            r.avisos << Aviso{MsgKind::Error, e.message(), {}};
        }
        if (previstos > 0) {
            escolha = escolhe();
            if (escolha && !escolha->nome.trimmed().isEmpty()) {
                r.arquivoProgramacao = QDir(escolha->pasta).filePath(escolha->nome + QStringLiteral(".IMP"));
                int escritos = 0;
                r.programacao =
                    gravaProgramacao(ctx, marcados, previstos, r.arquivoProgramacao, progress, r.avisos, escritos);
                if (r.programacao) r.itens = escritos;
            } else {
                // A cancelled dialog or a blank name clears escolha, which the branch for earlier
                // competences reads as a reason to ask again.
                escolha.reset();
            }
        }
    }

    // Six-digit competences compare as text in time order.
    if (cmp >= QLatin1String("201208")) {
        if (!r.programacao) {
            r.avisos << Aviso{MsgKind::Warning, MSG_PQX_NAO_GERADO, QStringLiteral("ATENÇÃO")};
            return r;
        }
        // escolha is set here, because programacao becomes true only after a name was chosen.
        r.arquivoValores = QDir(escolha->pasta).filePath(QStringLiteral("Valores_") + cmp + QStringLiteral(".VTP"));
        QStringList erros;
        bool gravacao = false;
        if (gravaValores) {
            r.valores = gravaValores(ctx, r.arquivoValores, cmp, erros);
        } else {
            // With no injected writer, Grava_Arquivo_Valores runs with the same gauge, and its
            // notices join the result.
            const ResultadoVTP v = Grava_Arquivo_Valores(ctx, r.arquivoValores, cmp, progress);
            r.valores = v.ok;
            erros = v.erros;
            gravacao = v.gravacao;
            r.avisos << v.avisos;
        }
        if (r.valores) {
            Registra_Etapa(ctx, cmp, Etapa::ExportaKwt, r.itens, QFileInfo(r.arquivoProgramacao).fileName());
            r.avisos << Aviso{MsgKind::Information,
                              Texto_Arquivos_Gerados(MSG_ARQUIVOS_GERADOS, {r.arquivoProgramacao, r.arquivoValores}),
                              QStringLiteral("SUCESSO")};
        } else {
            // The failed values file is removed so no partial one stays beside the .IMP.
            QFile::remove(r.arquivoValores);
            r.avisos << Aviso_VTP_Nao_Gerado(erros, gravacao);
        }
        return r;
    }

    // Before 201208 the old values file goes beside the programming file, or where the user says.
    if (escolha) {
        // Swaps the "IMP" extension: "C:/dados/ARQ.IMP" becomes "C:/dados/ARQ.VPA".
        r.arquivoValores = r.arquivoProgramacao.left(r.arquivoProgramacao.size() - 3) + QStringLiteral("VPA");
    } else if (const auto outra = escolhe(); outra && !outra->nome.trimmed().isEmpty()) {
        r.arquivoValores = QDir(outra->pasta).filePath(outra->nome + QStringLiteral(".VPA"));
    }
    // With no name at all, valores stays false and the .VPA warning follows.
    if (!r.arquivoValores.isEmpty()) r.valores = Grava_Valores_Antigos(ctx, r.arquivoValores, cmp, r.avisos);
    // The step is recorded only when both files were written; otherwise there is one warning for
    // each file missing.
    if (r.programacao && r.valores) {
        Registra_Etapa(ctx, cmp, Etapa::ExportaKwt, r.itens, QFileInfo(r.arquivoProgramacao).fileName());
        r.avisos << Aviso{MsgKind::Information,
                          Texto_Arquivos_Gerados(MSG_ARQUIVOS_GERADOS, {r.arquivoProgramacao, r.arquivoValores}),
                          QStringLiteral("SUCESSO")};
    } else {
        if (!r.programacao) r.avisos << Aviso{MsgKind::Warning, MSG_PQX_NAO_GERADO, QStringLiteral("ATENÇÃO")};
        if (!r.valores)
            r.avisos << Aviso{MsgKind::Warning, QStringLiteral("ARQUIVO VALORES LOCAIS(VPA) NÃO FOI GERADO!"),
                              QStringLiteral("ATENÇÃO")};
    }
    return r;
}

} // namespace pqx
