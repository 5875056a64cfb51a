/*
 * Imports a values file, a header line naming the competence followed by fixed-length records,
 * into the working competence. Le_Estado_Valores reads the installation's competence and code.
 * Apresenta_gestores_Arquivo lists the managers found in the file. ImportaValores then reads the
 * bytes once and checks the header, the line lengths and the per-line seal on them.
 * Importa_Valores stores the marked managers' records inside one UnitOfWork, replacing what each
 * of them already had, and Recalcula_Programacao re-prices the programming only after that commit.
 * Every step after the seal question takes the same EstadoValores and the same bytes, so the file
 * is never read a second time.
 */
#include "values/core/ImportaValores.h"
#include "base/Competencia.h"
#include "schema/core/CompetenciaTrabalho.h"
#include "values/core/ArquivoValores.h"
#include "values/core/ArmazemValores.h"
#include "db/core/ReferenceTables.h"
#include "db/core/DataModule.h"
#include "db/core/DbError.h"
#include "base/Encoding.h"
#include "db/core/Query.h"
#include "programming/core/ArmazemProgramacao.h"
#include "programming/core/FaixaTotais.h"
#include "programming/core/RulesCache.h"
#include "programming/core/Historico.h"
#include "programming/core/RecalculaProgramacao.h"
#include "db/core/UnitOfWork.h"
#include "programming/core/ApplyRules.h"
#include "ui/core/Progress.h"
#include "session/core/Municipio.h"
#include "ui/core/Dialogs.h"

#include "DLLZORH2.h"

#include <QDir>
#include <cerrno>
#include <QFile>
#include <QSet>
#include <stdexcept>

namespace pqx
{

namespace
{

// Linear search over the managers; a code that appears only on unmarked entries still counts as
// not marked.
bool marcado(const QList<GestorArquivo> &g, const QString &code)
{
    for (const GestorArquivo &x : g)
        if (x.importar && x.codigo == code) return true;
    return false;
}

} // namespace

// Reads the competence and the S_CTR record under one read scope; only the first S_CTR row is
// used.
EstadoValores Le_Estado_Valores(AppContext &ctx)
{
    EstadoValores e;
    try {
        ReadScope leitura(ctx.dm.tx());
        e.competencia = CompetenciaTrabalho(leitura.tx()).le();
        Query q(leitura.tx(), QStringLiteral("SELECT CTR_TIPO, CTR_MN FROM S_CTR"));
        if (q.first()) {
            e.tipo = q.str(QStringLiteral("CTR_TIPO")).trimmed();
            e.municipio = q.str(QStringLiteral("CTR_MN")).trimmed();
        }
        q.close();
    } catch (const DbError &) {
        // A database failure resets all three fields, so the caller sees an empty competence; tipo
        // is then empty too, so the unit rewrite below does not apply.
        e = {};
    }
    // For these types only the federal unit is kept, e.g. CTR_MN "355030" with tipo "E" gives
    // "350000", the code the file's records of that unit carry.
    if (e.tipo == QLatin1String("E") || e.tipo == QLatin1String("R") || e.tipo == QLatin1String("D"))
        e.municipio = e.municipio.left(2) + QStringLiteral("0000");
    return e;
}

namespace
{

// The file's bytes as they are, for the seal, which counts every line of the file.
QByteArray leArquivo(const QString &path)
{
    checkRegularFile(path);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw Falha_Abrir_Arquivo(OperacaoArquivo::Leitura, path, f.errorString());
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) throw Falha_Abrir_Arquivo(OperacaoArquivo::Leitura, path, f.errorString());
    return bytes;
}

// Every line checked against the number of lines of the whole file, as the seal library does.
QList<qint64> linhasSemSelo(const QByteArray &bytes)
{
    QList<QByteArray> linhas = bytes.split('\n');
    // A file ending in LF splits into a last empty piece: "a\nb\n" gives ["a","b",""], which
    // becomes two lines with total 2; an empty file stays one empty line.
    const bool terminada = linhas.size() > 1 && linhas.last().isEmpty();
    if (terminada) linhas.removeLast();
    // The whole line count goes to every check, so adding or removing any line changes the
    // expected seal of all of them.
    const auto total = int32_t(linhas.size());
    QList<qint64> falhas;
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        QByteArray l = linhas.at(i);
        // A CR belongs to the line end only before an LF.
        if ((i + 1 < linhas.size() || terminada) && l.endsWith('\r')) l.chop(1);
        // Line numbers are 1-based, in the order the lines stand in the file.
        if (!vhsa(nullptr, kTamanhoSeloVTP, l.constData(), total)) falhas << i + 1;
    }
    // A NUL byte hides the rest of its line from the check above; such a file never passes.
    if (falhas.isEmpty())
        for (qsizetype i = 0; i < linhas.size() && falhas.isEmpty(); ++i)
            if (linhas.at(i).contains('\0')) falhas << i + 1;
    return falhas;
}

// The lines of the content up to the first empty one; the first names the competence. Throws Falha.
int contaLinhas(const QByteArray &conteudo, const QString &path, const QString &competencia)
{
    // The reader works on the given bytes instead of reopening the file, so the count covers
    // exactly what will be imported.
    LeitorArquivoValores in(path);
    in.usa(conteudo);
    int n = 0;
    QString line;
    while (in.next(line)) {
        // Only the first line is compared with the working competence, on its first six
        // characters.
        if (n == 0 && line.left(6) != competencia)
            throw Falha(QStringLiteral("Competencia do arquivo (") + line.left(6) +
                        QStringLiteral(") é invalida!\n\nImportação Cancelada!"));
        // Counted before the length check, so n is also the 1-based number of the offending line
        // in the message; the header must have one of the two lengths too.
        ++n;
        // A line of another length is a cut or damaged file, whose records would be read short.
        if (line.size() != kTamanhoRegistroVTP && line.size() != kTamanhoRegistroVTP + kTamanhoSeloVTP)
            throw Falha(QStringLiteral("Arquivo %1: a linha %2 tem %3 caracteres; as linhas do arquivo de "
                                       "valores têm %4 (%5 sem o lacre). O arquivo está incompleto ou "
                                       "danificado.\n\nImportação Cancelada!")
                            .arg(QDir::toNativeSeparators(path))
                            .arg(n)
                            .arg(line.size())
                            .arg(kTamanhoRegistroVTP + kTamanhoSeloVTP)
                            .arg(kTamanhoRegistroVTP));
    }
    return n;
}

} // namespace

// Reads the file anew each time it is called; ImportaValores uses linhasSemSelo on its own bytes
// instead.
QList<qint64> Linhas_Selo_Invalido(const QString &path) { return linhasSemSelo(leArquivo(path)); }

QString Texto_Selo_Invalido(const QString &path, const QList<qint64> &linhas)
{
    // Only the first 20 numbers are listed: with 23 failing lines the text ends "..., 20 e mais
    // 3".
    constexpr qsizetype kListadas = 20;
    QStringList n;
    for (qsizetype i = 0; i < linhas.size() && i < kListadas; ++i)
        n << QString::number(linhas.at(i));
    QString lista = n.join(QStringLiteral(", "));
    if (linhas.size() > kListadas) lista += QStringLiteral(" e mais %1").arg(linhas.size() - kListadas);
    return QStringLiteral("O selo do arquivo %1 não confere %2 %3: o arquivo foi alterado depois de selado.")
        .arg(QDir::toNativeSeparators(path),
             linhas.size() == 1 ? QStringLiteral("na linha") : QStringLiteral("nas linhas"), lista);
}

namespace msg
{
// The warning is appended only when seloInvalido was set, which happens only after the user agreed
// to import a file whose seal failed.
QString fimImportacaoValores(const ResultadoImportacaoValores &r)
{
    if (r.seloInvalido.isEmpty()) return valoresImportados();
    return valoresImportados() + QStringLiteral("\n\nAtenção: ") + r.seloInvalido +
           QStringLiteral(" Os valores foram importados porque você confirmou.");
}
} // namespace msg

int Total_de_linhas_do_arquivo(const QString &path, const QString &competencia)
{
    // The same checks as the import, applied to the text that readWholeText returns for the VTP
    // layout.
    return contaLinhas(readWholeText(path, kLayoutVTP), path, competencia);
}

ListaGestores Apresenta_gestores_Arquivo(AppContext &ctx, const QString &path, const EstadoValores &e, bool marcaTodos,
                                         QStringList &log, Progress &progress)
{
    ListaGestores out;
    log << QStringLiteral("verificando o arquivo...");
    LeitorArquivoValores in(path);
    if (!in.open()) {
        log << in.errorString();
        return out;
    }
    Transaction &tr = ctx.dm.tx();
    QString line;
    qint64 n = 0;
    try {
        // The existence query is prepared once and re-bound for each new manager.
        ReadScope leitura(tr);
        Query existe(tr);
        existe.add(QStringLiteral("SELECT DISTINCT FED_IBGE FROM S_COMPL_FEDERAL "));
        existe.add(QStringLiteral(" WHERE FED_CMPT = :FED_CMPT AND FED_IBGE = :FED_IBGE"));
        QSet<QString> vistos;
        while (in.next(line)) {
            progress.setValue(++n);
            // The first line is the header: its competence is compared and logged, not treated as
            // a record.
            if (n == 1) {
                out.competenciaArquivo = line.left(6);
                out.competenciaOk = out.competenciaArquivo == e.competencia;
                log << QStringLiteral("Competência do arquivo(") + out.competenciaArquivo +
                           (out.competenciaOk ? QStringLiteral(") OK ...") : QStringLiteral(") Inválida ..."));
                continue;
            }
            // Characters 17 to 22 of a record hold the manager code; each code is listed once, in
            // order of first appearance.
            const QString u = line.mid(16, 6);
            if (vistos.contains(u)) continue;
            vistos.insert(u);
            GestorArquivo g;
            g.importar = marcaTodos;
            g.codigo = u;
            g.nome = Nome_Municipio(tr, u);
            // The installation's own code is always marked as existing, without a query, since its
            // values live in the local tables.
            if (u == e.municipio) {
                g.jaExiste = true;
            } else {
                // The query uses the competence of this record, not the working one.
                existe.bind(QStringLiteral("FED_CMPT"), line.left(6)).bind(QStringLiteral("FED_IBGE"), u);
                g.jaExiste = existe.first();
                existe.close();
            }
            out.gestores << g;
        }
    } catch (const std::exception &ex) {
        // Database errors show their own message; any other exception shows what(). The managers
        // found before the error are still returned.
        const auto *db = dynamic_cast<const DbError *>(&ex);
        log << (db ? db->message() : QString::fromLocal8Bit(ex.what()));
    }
    log << QStringLiteral("...Fim da verificação do arquivo!") << QString()
        << QStringLiteral("Marque o(s) Gestor(es) antes da importação!") << QString();
    // Resets the bar, which was advanced once per line during the scan.
    progress.setValue(0);
    return out;
}

namespace
{

// Stores the records of the marked managers in one transaction (nothing stored on any failure);
// false with the reason appended to avisos.
bool Importa_Valores(AppContext &ctx, const QString &path, const QByteArray &conteudo, const EstadoValores &e,
                     const QList<GestorArquivo> &gestores, QStringList &log, Progress &progress, QList<Aviso> &avisos)
{
    log.clear();
    log << QStringLiteral("Inicio...");
    const QString c = e.competencia;
    const QString m = e.municipio;
    bool algum = false;
    // At least one manager must be marked, otherwise nothing is opened or deleted.
    for (const GestorArquivo &g : gestores)
        algum = algum || g.importar;
    if (!algum) {
        avisos << Aviso{MsgKind::Information, QStringLiteral("Escolha um gestor para a inclusão!"), {}};
        return false;
    }
    LeitorArquivoValores in(path);
    in.usa(conteudo);
    Transaction &tr = ctx.dm.tx();
    try {
        UnitOfWork uow(tr);
        ArmazemValores valores(tr);
        valores.registraComo(Origem_Usuario(ctx, OperacaoHistorico::ImportacaoValores, c));
        // Every marked manager's earlier values for the competence are deleted first, so the
        // records below replace them rather than add to them.
        for (const GestorArquivo &g : gestores) {
            if (!g.importar) continue;
            if (g.jaExiste) log << QStringLiteral("Excluindo Gestor ") + g.codigo + QStringLiteral(" ...");
            if (g.codigo == m)
                valores.excluiValoresLocais(c);
            else
                valores.excluiComplementoMunicipio(c, g.codigo);
        }
        Query proc(tr);
        proc.add(QStringLiteral("Select PA_SP, PA_SA, PA_ELETIVA, PA_CTF, PA_RUB from S_PROCED where PA_CMP = "
                                ":PA_CMP and PA_ID = :PA_ID "));

        QString line;
        qint64 n = 0;
        while (in.next(line)) {
            progress.setValue(++n);
            // Returning here leaves the UnitOfWork without its commit.
            if (progress.cancelled()) {
                log << QStringLiteral("Importação cancelada pelo usuário.");
                return false;
            }
            // Skips the header line, which contaLinhas has already checked.
            if (n == 1) continue;
            const RegistroValores reg = Le_Registro_Valores(line, int(n));
            const QString &k = reg.competencia, &p = reg.procedimento, &d = reg.digito, &u = reg.municipio,
                          &t = reg.tipo;
            Money sa = reg.sa, sh = reg.sh, sp = reg.sp;
            // Own-value records ("02") of competences up to the start of federal elective values
            // keep only SA; SH and SP are zeroed.
            if (Competencia::de(k) <= Calendario::inicioEletivasFederais && t == QLatin1String("02")) sh = sp = Money();
            const bool federal = t == QLatin1String("01");
            // Type "01" amounts fill only the federal triple and any other type fills only the own
            // triple, so each record sets one side and leaves the other at zero.
            const Money osa = federal ? Money() : sa, osh = federal ? Money() : sh, osp = federal ? Money() : sp;
            const Money fsa = federal ? sa : Money(), fsh = federal ? sh : Money(), fsp = federal ? sp : Money();
            // The amounts are worked out first, but records of unmarked managers go no further.
            if (!marcado(gestores, u)) continue;

            Money refSA, refSP;
            QString eletiva = QStringLiteral(" "), fin = QStringLiteral(" "), rub = QStringLiteral(" ");
            proc.bind(QStringLiteral("PA_CMP"), k).bind(QStringLiteral("PA_ID"), p);
            // A procedure missing from S_PROCED leaves the references at zero and eletiva,
            // financing and rubric as a single space, so another manager's record for it is
            // dropped below.
            if (proc.first()) {
                refSA = proc.money(QStringLiteral("PA_SA"));
                refSP = proc.money(QStringLiteral("PA_SP"));
                eletiva = proc.str(QStringLiteral("PA_ELETIVA")).trimmed();
                fin = proc.str(QStringLiteral("PA_CTF")).left(2);
                rub = fin + proc.str(QStringLiteral("PA_RUB")).left(4);
            }
            proc.close();

            // The local reference SA is summed with the own SA; the reference SP is carried as it
            // is.
            if (u == m) {
                const ValoresLocais v{refSA + osa, refSP, refSA, osa, osh, osp, fsa, fsh, fsp};
                if (!valores.existe(k, p)) {
                    log << QStringLiteral("Incluindo :") + p + QLatin1Char(' ');
                    valores.incluiProcedimento(k, p, v);
                } else {
                    log << QStringLiteral("Alterando :") + p + QLatin1Char(' ') + t;
                    // For an existing procedure only types "01" and "02" change anything; any
                    // other type is logged and left as it was.
                    if (federal)
                        valores.alteraFederal(k, p, fsa, fsh, fsp);
                    else if (t == QLatin1String("02"))
                        valores.alteraProprio(k, p, v);
                }
            } else if (eletiva == QLatin1String("2") || eletiva == QLatin1String("3") ||
                       eletiva == QLatin1String("S")) {
                log << QStringLiteral("Incluindo :") + u + QLatin1Char(' ') + p + QLatin1Char('-') + d +
                           QLatin1Char(' ') + t;
                QString f = fin, r = rub;
                // Federal records take financing "04" and a rubric from the elective kind; "S"
                // depends on the competence, so "202303" gives "040080" and "202302" gives
                // "040066" (a plain string comparison of YYYYMM).
                if (federal) {
                    f = QStringLiteral("04");
                    r = eletiva == QLatin1String("2")   ? QStringLiteral("040051")
                        : eletiva == QLatin1String("3") ? QStringLiteral("040052")
                        : k >= QLatin1String("202303")  ? QStringLiteral("040080")
                                                        : QStringLiteral("040066");
                }
                // The complement of another manager lies in NUMERIC(6,2) columns.
                const AmountRange fed = AmountRange::numeric(6, 2);
                ComplementoFederal cf;
                cf.cmp = k;
                cf.ibge = u;
                cf.proc = p + d;
                cf.tipoValor = t;
                // An amount outside NUMERIC(6,2) throws AmountError with this line number; it is
                // caught below and nothing is committed.
                cf.sa = (federal ? fsa : osa).checkedIn(fed, QStringLiteral("Valor SA"), int(n));
                cf.sh = (federal ? fsh : osh).checkedIn(fed, QStringLiteral("Valor SH"), int(n));
                cf.sp = (federal ? fsp : osp).checkedIn(fed, QStringLiteral("Valor SP"), int(n));
                cf.financ = f;
                cf.rubrica = r;
                valores.incluiComplemento(cf);
            }
        }
        log << QStringLiteral("...Fim da primeira etapa de importação do arquivo!")
            << QStringLiteral("...Aguarde o termino do ajuste Orçamentário...");
        valores.conclui();
        // Values the programming could not carry, its increments included, are refused here:
        // the passes run after the commit.
        RulesCache regras(ctx);
        Verifica_Faixa_Totais(tr, c, regras);
        Marca_Tabelas_Referencia(tr);
        // The commit comes only after every check above has passed; any throw before it skips it.
        uow.commit();
        // Runs only after a successful commit.
        Tabelas_Referencia_Gravadas(tr.database());
    } catch (const DbError &ex) {
        log << ex.message();
        avisos << Aviso{MsgKind::Error, ex.message(), {}};
        return false;
    } catch (const AmountError &ex) {
        const QString msg =
            QStringLiteral("Arquivo %1 não pode ser importado. Nada foi gravado.\n\n").arg(path) + ex.message();
        log << msg;
        avisos << Aviso{MsgKind::Error, msg, {}};
        return false;
    } catch (const Recusa &ex) {
        const QString msg = QStringLiteral("Arquivo %1 não pode ser importado.\n\n").arg(path) + ex.message();
        log << msg;
        avisos << Aviso{MsgKind::Error, msg, {}};
        return false;
    } catch (const std::exception &ex) {
        const QString msg = QStringLiteral("Erro na leitura do arquivo: ") + path + QStringLiteral(" (") +
                            QString::fromLocal8Bit(ex.what()) + QLatin1Char(')');
        log << msg;
        avisos << Aviso{MsgKind::Error, msg, {}};
        return false;
    }
    return true;
}

} // namespace

PassosRecalculo Passos_Valores_Programacao(Progress &progress)
{
    PassosRecalculo passos;
    // The financing-type pass is switched off for value imports.
    passos.tipoFinanciamento = false;
    // Captures progress by reference, so the Progress must outlive every use of the returned
    // passes.
    passos.antes = [&progress](Passo p) {
        progress.setText(p == Passo::Valores ? QStringLiteral("Aguarde, aplicando novos valores na programação")
                                             : QStringLiteral("Aguarde, aplicando incremento na programação"));
    };
    return passos;
}

ResultadoImportacaoValores ImportaValores(AppContext &ctx, const QString &path, const EstadoValores &e,
                                          const QList<GestorArquivo> &gestores, QStringList &log, Progress &progress)
{
    ResultadoImportacaoValores r;
    const QString p = path.trimmed();
    // Appends the closing error notice after whatever notices are already there, and returns a
    // copy of r.
    auto falhou = [&r]() {
        r.avisos << Aviso{MsgKind::Error, QStringLiteral("NÃO FOI POSSÍVEL IMPORTAR O ARQUIVO"),
                          QStringLiteral("ERRO")};
        return r;
    };
    // An empty path returns a warning only, without the closing error notice.
    if (p.isEmpty()) {
        r.avisos << Aviso{MsgKind::Warning, QStringLiteral("O CAMINHO DO ARQUIVO NÃO FOI INFORMADO!"),
                          QStringLiteral("ATENÇÃO")};
        return r;
    }
    if (!QFile::exists(p)) {
        r.avisos << Aviso{MsgKind::Information, QStringLiteral("Arquivo não encontrado!"), {}};
        return falhou();
    }
    // The file is read once: its lines and its seal are checked on the bytes read, and the same
    // bytes are imported.
    QByteArray bytes, conteudo;
    int linhas = 0;
    try {
        bytes = leArquivo(p);
        // Only the part that checkWholeText accepts is counted and imported, while the seal below
        // checks all the bytes read.
        conteudo = bytes.left(checkWholeText(bytes, p, kLayoutVTP));
        linhas = contaLinhas(conteudo, p, e.competencia);
    } catch (const Falha &f) {
        r.avisos << Aviso{MsgKind::Error, f.message(), {}};
    }
    // Also fails when the content has no lines at all.
    if (linhas == 0) return falhou();
    const QList<qint64> semSelo = linhasSemSelo(bytes);
    if (!semSelo.isEmpty()) {
        r.seloInvalido = Texto_Selo_Invalido(p, semSelo);
        // The default answer is No, so dismissing the question cancels the import.
        if (!ctx.dialogs.askYesNo(r.seloInvalido + QStringLiteral("\n\nImportar o arquivo mesmo assim?"),
                                  QStringLiteral("ATENÇÃO"), MsgKind::Warning, false)) {
            r.avisos << Aviso{MsgKind::Warning,
                              QStringLiteral("Importação cancelada: o selo do arquivo não confere. Nada foi gravado."),
                              QStringLiteral("ATENÇÃO")};
            // Cancelling after a failed seal returns before anything has been stored, without the
            // closing error notice.
            return r;
        }
    }
    // The range is the counted lines, the same lines Importa_Valores steps through.
    progress.setRange(linhas);
    progress.setText(QStringLiteral("...Aguarde...."));
    if (!Importa_Valores(ctx, p, conteudo, e, gestores, log, progress, r.avisos)) return falhou();
    r.importado = true;
    // The re-pricing runs only after a successful import, outside that import's transaction.
    r.recalculo = Recalcula_Programacao(ctx, e.competencia, Passos_Valores_Programacao(progress));
    log << QStringLiteral("FIM - Importação Concluida!");
    progress.setText(QStringLiteral("Importação Concluida!"));
    return r;
}

} // namespace pqx
