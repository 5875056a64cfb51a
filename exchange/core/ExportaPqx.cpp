#include "exchange/core/ExportaPqx.h"
#include "base/Encoding.h"
#include "base/OutputFile.h"
#include "db/core/DataModule.h"
#include "db/core/DbError.h"
#include "db/core/Query.h"
#include "db/core/UnitOfWork.h"
#include "exchange/core/ArquivoPqx.h"
#include "exchange/core/ArquivosGerados.h"
#include "session/core/Etapas.h"
#include "ui/core/Dialogs.h"
#include "ui/core/Progress.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryFile>
#include <algorithm>

namespace pqx
{

ResultadoExportacaoPqx Exporta_PQX(AppContext &ctx, const QString &cmp, const QStringList &estabs, Progress &progress,
                                   const QString &arquivo)
{
    return Exporta_PQX(ctx, cmp, estabs, progress, [&arquivo] { return arquivo; });
}

ResultadoExportacaoPqx Exporta_PQX(AppContext &ctx, const QString &cmp, const QStringList &estabs, Progress &progress,
                                   const std::function<QString()> &escolheArquivo)
{
    ResultadoExportacaoPqx r;
    const auto erro = [&r](const QString &texto) { r.avisos << Aviso{MsgKind::Error, texto, {}}; };
    auto naoGerado = [&]() {
        r.avisos << Aviso{MsgKind::Error, MSG_PQX_NAO_GERADO, {}};
        return r;
    };
    if (estabs.isEmpty()) {
        r.avisos << Aviso{MsgKind::Warning, QStringLiteral("Nenhum Estabelecimento Selecionado"), {}};
        return naoGerado();
    }
    QSet<QString> marcados;
    for (const QString &e : estabs)
        marcados.insert(e.trimmed());

    // The lines are formed while the rows are read and set aside in a scratch file (a state's
    // million lines would otherwise sit in memory while the user picks a name); the file is
    // written from it only once it is named.
    QTemporaryFile rascunho(QDir::tempPath() + QStringLiteral("/pqxzel-pqx-XXXXXX"));
    const auto falhaRascunho = [&] {
        erro(QStringLiteral("Problemas para Gravar Arquivo de PQX: ") + QDir::toNativeSeparators(rascunho.fileName()) +
             QStringLiteral(" (") + rascunho.errorString() + QLatin1Char(')'));
        r.registros = 0;
        return naoGerado();
    };
    if (!rascunho.open()) return falhaRascunho();
    QByteArray content;
    constexpr qsizetype kBlocoRascunho = 1 << 20;
    content.reserve(kBlocoRascunho + 256);
    Transaction &tr = ctx.dm.tx();
    progress.setText(QStringLiteral("Lendo a programação"));
    try {
        UnitOfWork uow(tr);
        Query q(tr);
        q.add(QStringLiteral("select IPU_UID, IPU_PA, IPU_TPFIN, IPU_NAPU, IPU_QT_O, IPU_VU_O, IPU_VL_O,"));
        q.add(QStringLiteral("IPU_PC_INCR, IPU_VL_INCR, IPU_TT_O from S_IPU"));
        q.add(QStringLiteral("where IPU_CMP = :CMP"));
        q.add(QStringLiteral("order by IPU_UID, IPU_PA, IPU_TPFIN"));
        q.bind(QStringLiteral("CMP"), cmp);
        q.open();
        // Fields by position: a name lookup per field and row costs more than the line itself.
        enum { UID, PA, FIN, NAPU, QT, VU, VL, PC, VI, TT };
        auto money = [&](int i) { return Money::fromDouble(q.value(i).toDouble()); };
        ItemPqx it;
        it.cmp = cmp; // every row read has it
        // The rows come by establishment: its mark is looked up once.
        QString ultimo;
        bool marcado = false;
        while (q.next()) {
            const QString uid = q.value(UID).toString().trimmed();
            if (uid != ultimo) {
                ultimo = uid;
                marcado = marcados.contains(uid);
            }
            if (!marcado) continue;
            it.uid = ultimo;
            it.pa = q.value(PA).toString().trimmed();
            it.tpfin = q.value(FIN).toString();
            it.napu = q.isNull(NAPU) ? QString() : q.value(NAPU).toString();
            it.quantidade = q.value(QT).toLongLong();
            it.valorUnitario = money(VU);
            it.valorOrcado = money(VL);
            it.percentualIncr = money(PC);
            it.valorIncr = money(VI);
            it.total = money(TT);
            // A field that cannot hold its number refuses the file, as its own import would.
            if (const QString motivo = Motivo_Linha_PQX(it); !motivo.isEmpty()) {
                q.close();
                tr.commit();
                erro(QStringLiteral("Item não exportado: estabelecimento %1, procedimento %2, "
                                    "financiamento %3: %4.")
                         .arg(it.uid, it.pa, it.tpfin.trimmed(), motivo));
                r.registros = 0;
                return naoGerado();
            }
            Anexa_Linha_PQX(content, it);
            content += "\r\n";
            ++r.registros;
            if (content.size() >= kBlocoRascunho) {
                if (rascunho.write(content) != content.size()) {
                    q.close();
                    return falhaRascunho();
                }
                content.resize(0);
            }
            if ((r.registros & 1023) == 0 && progress.cancelled()) break;
        }
        q.close();
        uow.commit();
    } catch (const DbError &e) {
        erro(e.message());
        return naoGerado();
    }
    if (progress.cancelled() || r.registros == 0) {
        r.registros = 0;
        return naoGerado();
    }
    if (rascunho.write(content) != content.size() || !rascunho.flush()) return falhaRascunho();
    content = QByteArray();
    const qint64 tamanho = rascunho.size();

    const QString chosen = escolheArquivo();
    if (chosen.isEmpty()) {
        r.registros = 0;
        return naoGerado();
    }
    OutputFile f(Nome_Arquivo_PQX(chosen));
    try {
        // A folder or a device chosen would otherwise become a new file beside it.
        OutputFile::checkTarget(chosen);
        r.arquivo = f.target();
        f.create();
    } catch (const OutputError &e) {
        erro(e.message());
        r.registros = 0;
        return naoGerado();
    }
    progress.setText(QStringLiteral("Gravando ") + r.arquivo);
    progress.setRange(r.registros);
    // Copied in slices of whole lines (every line has the record's width) so that the gauge moves
    // and a cancel is heard.
    constexpr qint64 kLinha = kTamanhoLinhaPqx + 2, kBloco = 4096;
    qint64 pos = 0;
    try {
        while (pos < tamanho) {
            f.putFile(int(rascunho.handle()), pos, std::min(tamanho - pos, kLinha * kBloco));
            progress.setValue(std::min<qint64>(r.registros, pos / kLinha));
            if (progress.cancelled()) {
                f.cancel();
                r.registros = 0;
                return naoGerado();
            }
        }
        f.commit();
    } catch (const OutputError &e) {
        erro(QStringLiteral("Problemas para Gravar Arquivo de PQX: ") + r.arquivo + QStringLiteral(" (") + e.cause() +
             QLatin1Char(')'));
        r.registros = 0;
        return naoGerado();
    }
    r.gerado = true;
    Registra_Etapa(ctx, cmp, Etapa::ExportaPqx, r.registros, QFileInfo(r.arquivo).fileName());
    r.avisos << Aviso{MsgKind::Information, Texto_Arquivos_Gerados(MSG_PQX_GERADO, {r.arquivo}), {}};
    return r;
}

} // namespace pqx
