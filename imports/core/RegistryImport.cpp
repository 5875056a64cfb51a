/*
 * Loads a registry export, made of fixed-width text files and, for competences before 201407, a
 * dBASE provider table, into the working competence inside one unit of work that is committed only
 * at its very end. The function first checks that every file is present, takes a backup and
 * matches the control file's competence. It then writes municipalities, establishments, the
 * attendance flag, professionals per occupation, services, service-occupation pairs, habilitations
 * and providers, and last adds the contracted providers' professionals to the establishments that
 * contract them. State is handed from step to step: the unit-to-establishment map is pruned by the
 * attendance step and then filters professionals and services, and the flags outrosSrv and
 * outrosEmu decide whether the last step reads stored rows or what this import wrote. Any throw
 * before the commit leaves the unit uncommitted; on success the function returns the road the
 * external load took.
 */
#include "imports/core/RegistryImport.h"
#include "schema/core/CompetenciaTrabalho.h"
#include "session/core/CopiaSeguranca.h"
#include "session/core/Etapas.h"
#include "base/Encoding.h"
#include "db/core/DataModule.h"
#include "db/core/DbError.h"
#include "db/core/Query.h"
#include "db/core/BulkWriter.h"
#include "db/core/ExternalLoad.h"
#include "db/core/UnitOfWork.h"
#include "imports/core/ArquivosRegistro.h"
#include "base/DbfTable.h"
#include "base/ImportError.h"
#include "programming/core/ArmazemProgramacao.h"
#include "programming/core/RulesCache.h"
#include "ui/core/Dialogs.h"
#include "session/core/Municipio.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <cstring>
#include <map>

namespace pqx
{

namespace
{

// Trimmed text as an int, 0 when it is not a number: " 12 " gives 12, while "ab" and "" give 0.
int inteiro(const QString &s)
{
    bool ok = false;
    const int n = s.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// Counts newline bytes in 1 MiB reads and adds one for a last line that has no newline. For
// example, "a\nb" gives 1 + 1 = 2, and an empty file gives 0 because ultimo keeps its starting
// '\n'. An unreadable file also gives 0.
qint64 contaLinhas(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return 0;
    qint64 n = 0;
    char ultimo = '\n';
    for (QByteArray b; !(b = f.read(1 << 20)).isEmpty();) {
        n += b.count('\n');
        ultimo = b.back();
    }
    return n + (ultimo != '\n');
}

// Sums per establishment and occupation: n is the number of lines, amb the ambulatory hours and
// out the other hours. When it is filled from stored S_EMU rows, n and amb come from EMU_QT_PR and
// EMU_QT_HR, and out is 0.
struct Emu {
    qint64 n = 0, amb = 0, out = 0;
};

// A text as the file gives it, trailing blanks kept (a column of single blanks stays so).
Cell texto(const QString &s)
{
    Cell c;
    c.kind = Cell::Text;
    c.text = toAnsi(s);
    return c;
}

// The bytes as they stand, with no conversion.
Cell texto(const QByteArray &s)
{
    Cell c;
    c.kind = Cell::Text;
    c.text = s;
    return c;
}

// A whole number, held in the cell as a double.
Cell numero(qint64 v)
{
    Cell c;
    c.setNumber(double(v));
    return c;
}

// The database compares texts without their trailing blanks; so do the keys kept here.
QString semBrancos(QString s)
{
    // Only spaces are chopped, so "12  " becomes "12", and tabs or leading blanks stay.
    while (s.endsWith(QLatin1Char(' ')))
        s.chop(1);
    return s;
}

// Each part loses its trailing blanks and is followed by the 0x1f character, so {"1","23"} gives
// "1\x1f23\x1f" and {"12","3"} gives "12\x1f3\x1f": the two keys differ although their plain
// concatenations would match.
QString chave(std::initializer_list<QString> partes)
{
    QString k;
    for (const QString &p : partes)
        k += semBrancos(p) + QChar(0x1f);
    return k;
}

// The byte form of the same key; each part is taken by value, so chopping it leaves the caller's
// array untouched.
QByteArray chave(std::initializer_list<QByteArray> partes)
{
    QByteArray k;
    for (QByteArray p : partes) {
        while (p.endsWith(' '))
            p.chop(1);
        k += p + '\x1f';
    }
    return k;
}

// One statement over the given columns of a table, with one named parameter per column in their
// order, written in blocks.
std::unique_ptr<BulkWriter> comando(Transaction &tr, const QString &table, const QStringList &cols, const QString &sql)
{
    // The parameter types come from the table's own column types, in the order of cols.
    auto w = std::make_unique<BulkWriter>(tr, sql, columnTypes(tr, table, cols));
    // On the embedded engine one prepared row statement costs less than a block of them: a
    // block's values are copied into its variables and again into each statement.
    w->setBlockRows(1);
    return w;
}

// INSERT of the columns (through the engine's external files where the load allows), or UPDATE OR
// INSERT when matching names the key.
std::unique_ptr<RowInserter> grava(ExternalLoad *carga, Transaction &tr, const QString &table, const QStringList &cols,
                                   const QString &matching = {})
{
    // Without a key, plain inserts are made, through the external load when carga allows it.
    if (matching.isEmpty())
        return ExternalLoad::inserter(carga, tr, table, cols, columnTypes(tr, table, cols), {}, false, 1);
    // With a key, UPDATE OR INSERT ... MATCHING (key) updates the row that has that key, or
    // inserts one when none does.
    return comando(tr, table, cols,
                   QStringLiteral("UPDATE OR ") + insertSql(table, cols) + QStringLiteral(" MATCHING (") + matching +
                       QLatin1Char(')'));
}

// Every row of a table deleted, then the rows given inserted.
std::unique_ptr<RowInserter> substitui(ExternalLoad *carga, Transaction &tr, const QString &table,
                                       const QStringList &cols)
{
    // Every row is deleted, not only those of the working competence, so each table given to this
    // helper holds only what this import writes.
    execSql(tr, QStringLiteral("DELETE FROM ") + table);
    return grava(carga, tr, table, cols);
}

// The first column of a query's rows, as keys.
QSet<QString> valores(Transaction &tr, const QString &sql, const QString &cmp)
{
    // The value is bound to :CMP, and its trailing blanks are stripped so it matches keys made
    // with semBrancos.
    QSet<QString> out;
    Query q(tr, sql);
    q.bind(QStringLiteral("CMP"), cmp);
    q.open();
    while (q.next())
        out.insert(semBrancos(q.value(0).toString()));
    q.close();
    return out;
}

// Unit identifier -> establishment code of the establishments stored for cmp.
QHash<QByteArray, QByteArray> unidadesDaCompetencia(Transaction &tr, const QString &cmp)
{
    // Keyed by the unit identifier trimmed on both sides; the establishment code is kept raw,
    // blanks included, and is cut to its first six characters when habilitations use it.
    QHash<QByteArray, QByteArray> out;
    Query q(tr, QStringLiteral("SELECT UPS_UNIDADE_ID, UPS_ID FROM S_UPS WHERE UPS_CMP = :CMP"));
    q.bind(QStringLiteral("CMP"), cmp);
    q.open();
    while (q.next())
        out.insert(toAnsi(q.str(0).trimmed()), toAnsi(q.rawStr(1)));
    q.close();
    return out;
}

} // namespace

QString Importa_Registro_RZOL(AppContext &ctx, const QString &folder, ImportGauges g)
{
    // Competences are compared as text against fixed values such as 201407, so the order used
    // below is lexical.
    const QString C = Competencia_Trabalho(ctx);
    if (C.isEmpty()) throw Falha(QStringLiteral("Informe a Competência Atual!"));
    QStringList nomes{QStringLiteral("CVMUX000.txt"), QStringLiteral("LVMUX004.txt"), QStringLiteral("LVMUX006.txt"),
                      QStringLiteral("LVMUX021.txt"), QStringLiteral("LVMUX032.txt"), QStringLiteral("NVMUX041.TXT"),
                      QStringLiteral("LVMUX045.TXT"), QStringLiteral("NVMUX005.TXT")};
    // Before 201407 the three KWT dBASE files must be present, and from 201407 PROFTERC.TXT
    // instead; of the KWT files only LVMUXKWT1 is read.
    if (C < QLatin1String("201407"))
        nomes << QStringLiteral("LVMUXKWT1.DBF") << QStringLiteral("LVMUXKWT2.DBF") << QStringLiteral("LVMUXKWT3.DBF");
    else
        nomes << QStringLiteral("PROFTERC.TXT");
    // Keyed by the upper-case name, so a lookup of "CVMUX000.TXT" finds the listed "CVMUX000.txt";
    // the value is the path found, whatever its case.
    QHash<QString, QString> arq;
    for (const QString &n : nomes) {
        // Any missing file throws Falha here, before the backup and before anything is written.
        const QString p = Arquivo_Na_Pasta(folder, n);
        if (p.isEmpty())
            throw Falha(QStringLiteral("Arquivo ") + QDir::toNativeSeparators(folder + QLatin1Char('/') + n) +
                        QStringLiteral(" não encontrado!"));
        checkRegularFile(p); // before any is opened: a FIFO would hold the import
        arq.insert(n.toUpper(), p);
    }
    // The backup is taken only once every file is known to be present, and before the unit of work
    // starts.
    Faz_Copia_Seguranca(ctx, OperacaoCopia::Cadastro, g.arquivo);

    // The export's version from the control file: from 2240 the data files carry a header, and the
    // version also picks the professional line width.
    int v = 0;
    {
        LinhasRegistro c(arq.value(QStringLiteral("CVMUX000.TXT")), Tamanho_Controle, false);
        if (!c.next())
            throw TextRefused(c.path(), 0,
                              QStringLiteral("o arquivo está vazio: falta a linha com a competência e a versão."));
        g.total.setText(QStringLiteral("competência"));
        const ControleRegistro controle = Le_Controle_Registro(c);
        // A different competence stops the import before anything is written.
        if (controle.competencia != C)
            throw CompetenciaRegistroDiferente(QStringLiteral("A competência do arquivo txt do RZOL é diferente do "
                                                              "PQX-Zel.!\n                  Importação cancelada!"));
        v = controle.versao;
    }
    const bool cabecalho = v >= 2240;
    const QByteArray cb = C.toLatin1();
    Transaction &tr = ctx.dm.tx();
    QString road;
    // Lines done across all data files; the gauge's range is the sum of their line counts.
    qint64 feito = 0;
    // One line done; the record label is made only when it is shown.
    auto passo = [&](auto rotulo) {
        ++feito;
        if ((feito & 1023) == 0) {
            if (g.cancelled()) throw Cancelado();
            g.total.setValue(feito);
            g.arquivo.setText(QString(rotulo()));
        }
    };
    {
        // The establishment file's line count serves only to size the containers reserved below.
        qint64 total = 0, estabelecimentos = 0;
        for (const char *n : {"LVMUX004.TXT", "LVMUX006.TXT", "LVMUX021.TXT", "LVMUX032.TXT", "NVMUX041.TXT",
                              "NVMUX005.TXT", "LVMUX045.TXT"}) {
            const qint64 c = contaLinhas(arq.value(QLatin1String(n)));
            total += c;
            if (qstrcmp(n, "LVMUX004.TXT") == 0) estabelecimentos = c;
        }
        g.total.setRange(total);
        // Ends after the unit of work: its external tables are dropped once the work is kept or undone.
        ExternalLoad cargaExterna(tr.database());
        ExternalLoad *carga = &cargaExterna;
        // The road name is returned to the caller for the log.
        road = cargaExterna.road();
        // The tables that may be large, declared before the import writes anything.
        cargaExterna.prepare({QStringLiteral("S_UPS"), QStringLiteral("S_EMU"), QStringLiteral("S_SRV"),
                              QStringLiteral("NVMUX041"), QStringLiteral("S_UPSHA"), QStringLiteral("S_PROFTERC")});
        // Everything up to the commit at the end belongs to this unit of work.
        UnitOfWork uow(tr, UnitOfWork::Fresh);

        // Municipalities.
        g.total.setText(QStringLiteral("Municipios"));
        {
            // Municipalities are upserted on CODUF and CODMUNIC, so those in the file are updated
            // or added, and those absent from it stay as stored.
            LinhasRegistro l(arq.value(QStringLiteral("NVMUX005.TXT")), Tamanho_Municipio, cabecalho);
            auto q = grava(carga, tr, QStringLiteral("CADMUN"),
                           {QStringLiteral("CODUF"), QStringLiteral("CODMUNIC"), QStringLiteral("NOME"),
                            QStringLiteral("PACTO"), QStringLiteral("PLENO_ORIG"), QStringLiteral("ENVIA"),
                            QStringLiteral("CIB_KJS"), QStringLiteral("ENVIA_RZOL"), QStringLiteral("TP_MAC"),
                            QStringLiteral("INI_PACTO"), QStringLiteral("FIM_PACTO"), QStringLiteral("INICIB_KJS"),
                            QStringLiteral("FIMCIB_KJS")},
                           QStringLiteral("CODUF, CODMUNIC"));
            while (l.next()) {
                const MunicipioRegistro m = Le_Municipio_Registro(l);
                passo([&] { return QStringLiteral("Municipio : ") + m.sigla + QLatin1Char(' ') + l.t(1, 6); });
                // The name is stored without accents and trimmed; the other fields are stored as
                // read.
                q->add(Row{texto(m.uf), texto(m.municipio), texto(Tira_Acentos(m.nome).trimmed()), texto(m.pacto),
                           texto(m.plenoOrig), texto(m.envia), texto(m.cib), texto(m.enviaRzol), texto(m.tpMac),
                           texto(m.iniPacto), texto(m.fimPacto), texto(m.iniCib), texto(m.fimCib)});
            }
            q->flush();
        }

        // Establishments; unit identifier -> establishment code and flag of the working competence.
        QHash<QByteArray, QByteArray> estab;
        // Units whose UPS_PT511 the attendance step sets to 'S'; it lets their services 121 and
        // 122 through even when not marked sus.
        QSet<QByteArray> pt511;
        bool outrosSrv = false, outrosEmu = false; // rows of C of establishments not in the files
        g.total.setText(QStringLiteral("Estabelecimentos"));
        {
            // From 201511 the establishment lines have another width.
            const bool novo = C >= QLatin1String("201511");
            LinhasRegistro l(arq.value(QStringLiteral("LVMUX004.TXT")), Tamanho_Estabelecimento(novo), cabecalho);
            // Every establishment row starts with UPS_PT511 = 'N'.
            const Cell cmp = texto(C), n = texto(QStringLiteral("N"));
            // A line of an establishment met again replaces the earlier one, as the row it updates.
            std::vector<Row> linhas;
            linhas.reserve(size_t(estabelecimentos));
            QStringList idLinha;
            QHash<QString, qsizetype> ultima;
            ultima.reserve(qsizetype(estabelecimentos));
            estab.reserve(ultima.capacity());
            // One row reused for each line; each is copied into linhas on push_back.
            Row r(19);
            while (l.next()) {
                const EstabelecimentoRegistro e = Le_Estabelecimento_Registro(l, novo);
                const QByteArray &idb = e.id, &unid = e.unidade;
                const QString id = fromAnsi(idb);
                passo([&] { return QStringLiteral("RZOL : ") + id; });
                r[0] = cmp, r[1] = texto(idb), r[2] = texto(unid), r[3] = texto(e.pessoa);
                r[4] = texto(Tira_Acentos(e.razao)), r[5] = texto(Tira_Acentos(e.fantasia));
                r[6] = texto(Tira_Acentos(e.logradouro)), r[7] = texto(e.numero);
                r[8] = texto(Tira_Acentos(e.complemento)), r[9] = texto(Tira_Acentos(e.bairro)), r[10] = texto(e.cep);
                r[11] = texto(e.regiao), r[12] = texto(e.distrito), r[13] = texto(e.telefone);
                r[14] = texto(e.cgcCpf), r[15] = texto(e.tipoPrestador), r[16] = texto(e.nivel);
                r[17] = texto(e.municipio);
                r[18] = n;
                ultima.insert(semBrancos(id), qsizetype(linhas.size()));
                idLinha << semBrancos(id);
                linhas.push_back(r);
                // A later line with the same unit overwrites the code stored for it.
                estab.insert(unid, idb);
            }
            // An empty file would read as an export without establishments.
            const QString nome = QDir::toNativeSeparators(arq.value(QStringLiteral("LVMUX004.TXT")));
            if (linhas.empty())
                throw ImportError(QStringLiteral("Arquivo %1 não traz nenhum estabelecimento.").arg(nome));
            const QStringList cols{
                QStringLiteral("UPS_CMP"),    QStringLiteral("UPS_ID"),   QStringLiteral("UPS_UNIDADE_ID"),
                QStringLiteral("UPS_IN_FJ"),  QStringLiteral("UPS_RZSC"), QStringLiteral("UPS_NMFN"),
                QStringLiteral("UPS_LOGR"),   QStringLiteral("UPS_NUM"),  QStringLiteral("UPS_COMPL"),
                QStringLiteral("UPS_BAIRRO"), QStringLiteral("UPS_CEP"),  QStringLiteral("UPS_RS"),
                QStringLiteral("UPS_DS"),     QStringLiteral("UPS_TELE"), QStringLiteral("UPS_CGCCPF"),
                QStringLiteral("UPS_TP"),     QStringLiteral("UPS_NH"),   QStringLiteral("UPS_MN"),
                QStringLiteral("UPS_PT511")};
            // The ids already stored for the competence decide between the plain insert and the
            // upsert on UPS_CMP, UPS_ID.
            const QSet<QString> guardadas =
                valores(tr, QStringLiteral("SELECT UPS_ID FROM S_UPS WHERE UPS_CMP = :CMP"), C);
            auto insere = grava(carga, tr, QStringLiteral("S_UPS"), cols);
            auto atualiza = grava(carga, tr, QStringLiteral("S_UPS"), cols, QStringLiteral("UPS_CMP, UPS_ID"));
            for (qsizetype i = 0; i < qsizetype(linhas.size()); ++i)
                if (ultima.value(idLinha.at(i)) == i)
                    (guardadas.contains(idLinha.at(i)) ? atualiza : insere)->add(linhas[size_t(i)]);
            // Both writers are flushed before S_SRV and S_EMU are cleared below.
            insere->flush();
            atualiza->flush();
            // Their services and professionals of the competence are written again below; rows
            // of other establishments of the competence stay.
            for (const char *t : {"S_SRV", "S_EMU"}) {
                // The prefix comes from the table name: "S_SRV" gives "SRV_", so the columns are
                // SRV_CMP and SRV_UID, and "S_EMU" gives "EMU_".
                const QString tabela = QLatin1String(t), p = tabela.mid(2) + QLatin1Char('_');
                const QString cond = QStringLiteral(" WHERE ") + p + QStringLiteral("CMP = :CMP");
                const QSet<QString> guardados = valores(
                    tr, QStringLiteral("SELECT DISTINCT ") + p + QStringLiteral("UID FROM ") + tabela + cond, C);
                // True when any stored id of the competence is not in this export; it is kept in
                // outrosSrv or outrosEmu and decides where the last step reads from.
                bool outros = false;
                for (const QString &id : guardados)
                    outros = outros || !ultima.contains(id);
                (tabela == QLatin1String("S_SRV") ? outrosSrv : outrosEmu) = outros;
                if (!outros) {
                    // All of them are establishments of the files: one statement.
                    if (!guardados.isEmpty()) execSql(tr, QStringLiteral("DELETE FROM ") + tabela + cond, {C});
                    continue;
                }
                // Otherwise the rows are deleted one establishment at a time, and only for the ids
                // of the export.
                auto d = comando(tr, tabela, {p + QStringLiteral("CMP"), p + QStringLiteral("UID")},
                                 QStringLiteral("DELETE FROM ") + tabela + cond + QStringLiteral(" AND ") + p +
                                     QStringLiteral("UID = :UID"));
                for (const QString &id : guardados)
                    if (ultima.contains(id)) d->add(Row{cmp, texto(id)});
                d->flush();
            }
        }

        // Attendance to the public system.
        g.total.setText(QStringLiteral("Atend.Prestado"));
        {
            // Units marked qualified in the optional nvmux073.txt. When that file is absent the
            // set stays empty, and every unit without public attendance is deleted.
            QSet<QByteArray> qualificado;
            const QString p073 = Arquivo_Na_Pasta(folder, QStringLiteral("nvmux073.txt"));
            if (!p073.isEmpty()) {
                // This file is read without a header whatever the version.
                LinhasRegistro n(p073, Tamanho_Qualificacao, false);
                while (n.next()) {
                    const QualificacaoRegistro q = Le_Qualificacao_Registro(n);
                    if (q.qualificado) qualificado.insert(q.unidade);
                }
            }
            LinhasRegistro l(arq.value(QStringLiteral("LVMUX006.TXT")), Tamanho_Atendimento, cabecalho);
            const QStringList cols{QStringLiteral("UPS_CMP"), QStringLiteral("UPS_UNIDADE_ID")};
            auto marca = comando(tr, QStringLiteral("S_UPS"), cols,
                                 QStringLiteral("UPDATE S_UPS SET UPS_PT511 = 'S' WHERE UPS_CMP = :UPS_CMP AND "
                                                "UPS_UNIDADE_ID = :UPS_UNIDADE_ID"));
            auto apaga = comando(
                tr, QStringLiteral("S_UPS"), cols,
                QStringLiteral("DELETE FROM S_UPS WHERE UPS_CMP = :UPS_CMP AND UPS_UNIDADE_ID = :UPS_UNIDADE_ID"));
            // The current run of lines: its unit, whether any line had sus, and whether a run has
            // started.
            QByteArray unid;
            bool atende = false, tem = false;
            // Closes a run. A unit with any sus line is left alone. Otherwise a qualified unit
            // gets UPS_PT511 = 'S', and any other unit has its S_UPS row of the competence deleted
            // and leaves estab, so its professionals and services are skipped. Units absent from
            // this file are not touched.
            auto fecha = [&] {
                if (!tem || atende) return;
                const bool q = qualificado.contains(unid);
                (q ? marca : apaga)->add(Row{texto(C), texto(unid)});
                if (q)
                    pt511.insert(unid);
                else
                    estab.remove(unid);
            };
            while (l.next()) {
                passo([&] { return l.t(1, 31); });
                const AtendimentoRegistro a = Le_Atendimento_Registro(l);
                // A run is consecutive lines of one unit, so a unit whose lines are split in two
                // runs is closed twice.
                if (!tem || a.unidade != unid) {
                    fecha();
                    unid = a.unidade.toByteArray();
                    atende = false;
                    tem = true;
                }
                atende = atende || a.sus;
            }
            // The last run has no following line to close it.
            fecha();
            marca->flush();
            apaga->flush();
        }

        // Professionals by occupation, grouped per unit and consecutive occupation. The rows of
        // these establishments were deleted above, so every group is a new row.
        g.total.setText(QStringLiteral("CBO´s"));
        const QStringList emuCols{QStringLiteral("EMU_UID"),   QStringLiteral("EMU_CMP"),
                                  QStringLiteral("EMU_CBO"),   QStringLiteral("EMU_QT_PR"),
                                  QStringLiteral("EMU_QT_HR"), QStringLiteral("EMU_QT_HR_OUT")};
        // A std::map ordered by establishment and then occupation; the aggregation step depends on
        // that order when it walks establishments in runs.
        std::map<std::pair<QByteArray, QByteArray>, Emu> emu; // establishment, occupation
        {
            LinhasRegistro l(arq.value(QStringLiteral("LVMUX021.TXT")), Tamanho_Profissional(v), cabecalho);
            static const QByteArrayList r201307{"232120", "422205", "422210", "422215", "422220"};
            // The lines of a unit and occupation are consecutive: the group of the previous line
            // is kept at hand.
            QByteArray unid, cbo;
            auto it = estab.cend();
            Emu *e = nullptr;
            while (l.next()) {
                passo([&] { return l.t(1, 31); });
                const ProfissionalRegistro p = Le_Profissional_Registro(l, v);
                // A new unit, or no group at hand, looks the unit up again; lines of units not in
                // estab are skipped.
                if (p.unidade != unid || !e) {
                    unid = p.unidade.toByteArray();
                    it = estab.constFind(unid);
                    e = nullptr;
                }
                if (it == estab.cend()) continue;
                if (!e || p.cbo != cbo) {
                    cbo = p.cbo.toByteArray();
                    // The group is keyed by the establishment code, not by the unit.
                    e = &emu[{*it, cbo}];
                }
                int amb = p.ambulatorial;
                // Only for competence 201307: a line of a listed occupation with 0 ambulatory
                // hours takes its other hours, so amb 0 and outras 20 give amb 20, while out still
                // adds 20.
                if (C == QLatin1String("201307") && amb == 0 && r201307.contains(cbo)) amb = p.outras;
                // n counts lines of the group.
                ++e->n;
                e->amb += amb;
                e->out += p.outras;
            }
            // Written only after the whole file is read; each group is one row, since these
            // establishments' rows were deleted above.
            auto w = grava(carga, tr, QStringLiteral("S_EMU"), emuCols);
            const Cell cmp = texto(C);
            Row r{Cell(), cmp, Cell(), Cell(), Cell(), Cell()};
            for (const auto &[k, e] : emu) {
                r[0] = texto(k.first), r[2] = texto(k.second);
                r[3].setNumber(double(e.n)), r[4].setNumber(double(e.amb)), r[5].setNumber(double(e.out));
                w->add(r);
            }
            w->flush();
        }

        // Services contracted from a provider: establishment, service and classification, provider.
        struct Contrato {
            QString id, servico, terc;
        };
        std::vector<Contrato> contratados;
        // Services; the rows of these establishments were deleted above, so only a line repeated
        // in the file is already there.
        g.total.setText(QStringLiteral("Serviço/Class."));
        {
            LinhasRegistro l(arq.value(QStringLiteral("LVMUX032.TXT")), Tamanho_Servico, cabecalho);
            auto q = grava(carga, tr, QStringLiteral("S_SRV"),
                           {QStringLiteral("SRV_UID"), QStringLiteral("SRV_CMP"), QStringLiteral("SRV_SR"),
                            QStringLiteral("SRV_CSF"), QStringLiteral("SRV_TERC")});
            QSet<QByteArray> vistos;
            vistos.reserve(qsizetype(estab.size()) * 2);
            Row r{Cell(), texto(C), Cell(), Cell(), Cell()};
            QByteArray unid;
            auto it = estab.cend();
            while (l.next()) {
                passo([&] { return l.t(1, 31); });
                const ServicoRegistro sr = Le_Servico_Registro(l);
                // A null unid marks that no line has been read yet. A null unit from the file is
                // turned into a non-null empty array, so the next line compares against it instead
                // of looking it up again.
                if (unid.isNull() || sr.unidade != unid) {
                    unid = sr.unidade.toByteArray();
                    if (unid.isNull()) unid = QByteArray("");
                    it = estab.constFind(unid);
                }
                if (it == estab.cend()) continue;
                const QByteArray &srv = sr.servico, &csf = sr.classificacao, &terc = sr.terceiro;
                // A line is kept when it is sus, or when its unit is in pt511 and its service is
                // "121" or "122".
                if (!sr.sus && !(pt511.contains(unid) && (srv == "121" || srv == "122"))) continue;
                // Fixed-width fields and a trimmed one: equal bytes are equal rows.
                const QByteArray k = *it + srv + csf + terc;
                if (vistos.contains(k)) continue;
                vistos.insert(k);
                r[0] = texto(*it), r[2] = texto(srv), r[3] = texto(csf), r[4] = texto(terc);
                q->add(r);
                // Only lines that name a provider become contracts, keyed like the entries of
                // cbos.
                if (!terc.isEmpty())
                    contratados.push_back(
                        {semBrancos(fromAnsi(*it)), chave({fromAnsi(srv), fromAnsi(csf)}), fromAnsi(terc)});
            }
            q->flush();
        }

        // Service and classification by occupation; the occupations of each pair kept here.
        QHash<QString, QStringList> cbos;
        g.total.setText(QStringLiteral("Serviço/Class. X CBO"));
        {
            // NVMUX041 is emptied as a whole and then filled from the file.
            auto q = substitui(carga, tr, QStringLiteral("NVMUX041"),
                               {QStringLiteral("CD_SERV"), QStringLiteral("CD_CLASS"), QStringLiteral("SEQUENCIAL"),
                                QStringLiteral("CD_CBO")});
            LinhasRegistro l(arq.value(QStringLiteral("NVMUX041.TXT")), Tamanho_Servico_Cbo, cabecalho);
            QSet<QString> vistos;
            while (l.next()) {
                passo([&] { return l.at(1, 6); });
                const ServicoCboRegistro sc = Le_Servico_Cbo_Registro(l);
                // Duplicate lines are dropped on all four fields, sequence included.
                const QString k = chave({sc.servico, sc.classificacao, QString::number(sc.sequencia), sc.cbo});
                if (vistos.contains(k)) continue;
                vistos.insert(k);
                q->add(Row{texto(sc.servico), texto(sc.classificacao), numero(sc.sequencia), texto(sc.cbo)});
                cbos[chave({sc.servico, sc.classificacao})] << semBrancos(sc.cbo);
            }
            q->flush();
        }

        // Habilitations.
        g.total.setText(QStringLiteral("Habilitações"));
        {
            // S_UPSHA is emptied as a whole, then refilled with the lines of units that have an
            // establishment stored for the competence.
            auto q = substitui(carga, tr, QStringLiteral("S_UPSHA"),
                               {QStringLiteral("UPSHA_UPS"), QStringLiteral("UPSHA_HA"), QStringLiteral("UPSHA_INI"),
                                QStringLiteral("UPSHA_FIM")});
            // Every unit with an establishment stored for C, not only the units of this export.
            const QHash<QByteArray, QByteArray> unidades = unidadesDaCompetencia(tr, C);
            LinhasRegistro l(arq.value(QStringLiteral("LVMUX045.TXT")), Tamanho_Habilitacao, cabecalho);
            QSet<QByteArray> vistos;
            while (l.next()) {
                const HabilitacaoRegistro h = Le_Habilitacao_Registro(l);
                const auto it = unidades.constFind(h.unidade);
                // An unknown unit is skipped before passo, so its line does not advance the gauge.
                if (it == unidades.cend()) continue;
                passo([&] {
                    return QStringLiteral("RZOL/HABILITAÇÃO : ") + fromAnsi(it->left(6)) + QLatin1Char('/') +
                           fromAnsi(h.habilitacao);
                });
                // The establishment code is cut to six characters, both in the row and in the
                // duplicate key.
                const Row r{texto(it->left(6)), texto(h.habilitacao), texto(h.inicio), texto(h.fim)};
                const QByteArray k = chave({it->left(6), h.habilitacao, h.inicio, h.fim});
                if (vistos.contains(k)) continue;
                vistos.insert(k);
                q->add(r);
            }
            q->flush();
        }

        // Contracted providers and their professionals.
        g.total.setText(QStringLiteral("Terceiros Ondavia"));
        // Both tables are emptied whatever the competence, but only one is refilled: S_PROFTERC
        // from 201407, LVMUXKWT1 before.
        auto kwt = substitui(carga, tr, QStringLiteral("LVMUXKWT1"),
                             {QStringLiteral("CNPJ_PREST"), QStringLiteral("COD_CBO"), QStringLiteral("NOME_PREST"),
                              QStringLiteral("QTD_PROF"), QStringLiteral("QTD_HORAS")});
        auto profterc = substitui(carga, tr, QStringLiteral("S_PROFTERC"),
                                  {QStringLiteral("COD_RZOL"), QStringLiteral("COD_CNS"), QStringLiteral("COD_CBO"),
                                   QStringLiteral("ORIGEM"), QStringLiteral("CGHORAOUTR"), QStringLiteral("CG_HORAAMB"),
                                   QStringLiteral("DT_INIATIV"), QStringLiteral("DT_FIMATIV"), QStringLiteral("CG_OUT"),
                                   QStringLiteral("CG_AMB")});
        struct Kwt {
            QString cnpj, cbo, nome;
            qint64 p = 0, h = 0;
        };
        // Keyed by chave(provider, occupation). From 201407 it stays empty, so the aggregation
        // then counts only the providers' own professionals.
        std::map<QString, Kwt> porPrestador; // per provider and occupation
        // Read from the stored S_SRV of the competence, so it includes providers of establishments
        // absent from this export.
        const QSet<QString> terceiros = valores(
            tr, QStringLiteral("SELECT DISTINCT SRV_TERC FROM S_SRV WHERE SRV_CMP = :CMP AND SRV_TERC <> ''"), C);
        if (C >= QLatin1String("201407")) {
            // PROFTERC is always read with a header.
            LinhasRegistro l(arq.value(QStringLiteral("PROFTERC.TXT")), Tamanho_Terceiro, true);
            while (l.next()) {
                const TerceiroRegistro t = Le_Terceiro_Registro(l);
                passo([&] { return QStringLiteral("Terceiro : ") + t.codigo; });
                if (!terceiros.contains(t.codigo)) continue;
                // Blank dates sort before every competence, so a line without an end is not taken.
                if (t.inicio.left(6) > C || C > t.fim.left(6) || t.horasAmbulatoriais <= 0) continue;
                profterc->add(Row{texto(t.campoCodigo), texto(t.cns), texto(t.cbo), texto(t.origem), texto(t.outras),
                                  texto(t.ambulatorial), texto(t.inicio), texto(t.fim), numero(t.horasOutras),
                                  numero(t.horasAmbulatoriais)});
            }
            profterc->flush();
        } else {
            // Records of one provider and occupation add up; the first one names the provider.
            DbfTable t(arq.value(QStringLiteral("LVMUXKWT1.DBF")));
            while (t.next()) {
                const QString cnpj = t.text(4).trimmed();
                if (!terceiros.contains(cnpj)) continue;
                const QString cbo = t.text(3).trimmed();
                Kwt &k = porPrestador[chave({cnpj, cbo})];
                // A null cnpj marks a fresh entry; later records only add to p and h.
                if (k.cnpj.isNull()) k = {cnpj, cbo, Tira_Acentos(t.text(5)).trimmed(), 0, 0};
                k.p += inteiro(t.text(6));
                k.h += inteiro(t.text(7));
            }
            for (const auto &[c, k] : porPrestador)
                kwt->add(Row{texto(k.cnpj), texto(k.cbo), texto(k.nome), numero(k.p), numero(k.h)});
            kwt->flush();
        }

        g.total.setText(QStringLiteral("Agregando Profissionais"));
        g.arquivo.setText(QStringLiteral("Agregando Terceiros"));
        {
            // The professionals of the competence by establishment and occupation, and the
            // services contracted from a provider: what this import wrote, or, when the
            // competence holds rows of other establishments too, all of them as stored.
            // Professionals by establishment and occupation: of the providers, from what this
            // import wrote, or all of the competence as stored when it holds other establishments.
            QHash<QString, QHash<QString, Emu>> profissionais;
            if (outrosEmu) {
                Query e(tr, QStringLiteral(
                                "SELECT EMU_UID, EMU_CBO, EMU_QT_PR, EMU_QT_HR FROM S_EMU WHERE EMU_CMP = :CMP"));
                e.bind(QStringLiteral("CMP"), C);
                e.open();
                while (e.next())
                    profissionais[semBrancos(e.value(0).toString())].insert(
                        semBrancos(e.value(1).toString()), {e.value(2).toLongLong(), e.value(3).toLongLong(), 0});
                e.close();
            }
            if (outrosSrv) {
                // With rows of other establishments in S_SRV, the contracts are rebuilt from every
                // stored row of the competence that has a provider.
                contratados.clear();
                Query c(tr, QStringLiteral("SELECT SRV_UID, SRV_SR, SRV_CSF, SRV_TERC FROM S_SRV WHERE SRV_CMP = :CMP "
                                           "AND SRV_TERC <> ''"));
                c.bind(QStringLiteral("CMP"), C);
                c.open();
                while (c.next())
                    contratados.push_back({semBrancos(c.value(0).toString()),
                                           chave({c.value(1).toString(), c.value(2).toString()}),
                                           semBrancos(c.value(3).toString())});
                c.close();
            }
            if (!outrosEmu) {
                QSet<QString> prestadores;
                for (const Contrato &c : contratados)
                    prestadores.insert(c.terc);
                QHash<QString, Emu> *atual = nullptr;
                QByteArray id;
                // emu is ordered by establishment, so the current map changes only when the
                // establishment does.
                for (const auto &[k, e] : emu) {
                    if (id.isNull() || k.first != id) {
                        id = k.first;
                        const QString p = semBrancos(fromAnsi(id));
                        atual = prestadores.contains(p) ? &profissionais[p] : nullptr;
                    }
                    if (atual) atual->insert(fromAnsi(k.second), e);
                }
            }
            // Whether the establishment has professionals of the occupation in the competence.
            auto tem = [&](const QString &id, const QString &cbo) {
                if (!outrosEmu) return emu.count({toAnsi(id.leftJustified(7)), toAnsi(cbo)}) > 0;
                const auto p = profissionais.constFind(id);
                return p != profissionais.cend() && p->contains(cbo);
            };
            // For each occupation of a contracted service: the provider's own professionals when
            // it has number and hours, else its LVMUXKWT1 row when both are at least 1; summed per
            // establishment and occupation.
            struct Soma {
                QString id, cbo;
                qint64 n = 0, h = 0;
            };
            std::map<QString, Soma> somas;
            // The empty map stands in for a provider without professionals, so the lookups below
            // need no null check.
            const QHash<QString, Emu> nenhum;
            for (const Contrato &c : contratados) {
                const auto p = profissionais.constFind(c.terc);
                const QHash<QString, Emu> &proprios = p == profissionais.cend() ? nenhum : *p;
                // A provider with neither its own professionals nor KWT rows adds nothing.
                if (proprios.isEmpty() && porPrestador.empty()) continue;
                const auto lista = cbos.constFind(c.servico);
                if (lista == cbos.cend()) continue;
                for (const QString &cbo : *lista) {
                    qint64 n = 0, h = 0;
                    const auto e = proprios.constFind(cbo);
                    const auto k = porPrestador.empty() ? porPrestador.end() : porPrestador.find(chave({c.terc, cbo}));
                    // Own figures win when both are positive: n 3 and amb 40 give 3 and 40.
                    // Failing that, the KWT row is used when it has p ≥ 1 and h ≥ 1; p 2 with h 0
                    // is skipped.
                    if (e != proprios.cend() && e->n > 0 && e->amb > 0)
                        n = e->n, h = e->amb;
                    else if (k != porPrestador.end() && k->second.p >= 1 && k->second.h >= 1)
                        n = k->second.p, h = k->second.h;
                    else
                        continue;
                    // One Soma per chave(establishment, occupation); contracts of several services
                    // or providers add into it.
                    Soma &x = somas[chave({c.id, cbo})];
                    x.id = c.id, x.cbo = cbo, x.n += n, x.h += h;
                }
            }
            // Added to a row the establishment has, or a new row.
            auto acrescenta =
                comando(tr, QStringLiteral("S_EMU"),
                        {QStringLiteral("EMU_QT_PR"), QStringLiteral("EMU_QT_HR"), QStringLiteral("EMU_QT_HR_OUT"),
                         QStringLiteral("EMU_UID"), QStringLiteral("EMU_CMP"), QStringLiteral("EMU_CBO")},
                        QStringLiteral(
                            "UPDATE S_EMU SET EMU_QT_PR = COALESCE(EMU_QT_PR, 0) + :EMU_QT_PR, EMU_QT_HR = "
                            "COALESCE(EMU_QT_HR, 0) + :EMU_QT_HR, EMU_QT_HR_OUT = COALESCE(EMU_QT_HR_OUT, 0) "
                            "+ :EMU_QT_HR_OUT WHERE EMU_UID = :EMU_UID AND EMU_CMP = :EMU_CMP AND EMU_CBO = :EMU_CBO"));
            auto nova = grava(carga, tr, QStringLiteral("S_EMU"), emuCols);
            for (const auto &[k, x] : somas) {
                // An existing row is added to; otherwise a new row is inserted with other hours 0.
                if (tem(x.id, x.cbo))
                    acrescenta->add(Row{numero(x.n), numero(x.h), numero(0), texto(x.id), texto(C), texto(x.cbo)});
                else
                    nova->add(Row{texto(x.id), texto(C), texto(x.cbo), numero(x.n), numero(x.h), numero(0)});
            }
            acrescenta->flush();
            nova->flush();
        }
        // The last cancel check: a cancel here throws before the step is recorded or the work
        // committed.
        if (g.cancelled()) throw Cancelado();
        g.total.setValue(total);
        // The step, the user and the folder's name are recorded in the same transaction as the
        // tables.
        Registra_Etapa(tr, C, Etapa::ImportaRegistro, ctx.session.LM_USERNAME, 0, QDir(folder).dirName());
        // The commit comes last; the external load ends after it, when the scope closes.
        uow.commit();
    }
    // The rules cache is invalidated only after the commit, outside the unit's scope.
    RulesCache::invalidate();
    return road;
}

} // namespace pqx
