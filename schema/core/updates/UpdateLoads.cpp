// Loaders of the update files: one parameterised insert per line, committed in batches.
#include "schema/core/updates/UpdateLoads.h"

#include "base/Helpers.h"
#include "base/IniFile.h"
#include "db/core/DataModule.h"
#include "db/core/DbError.h"
#include "base/Encoding.h"
#include "db/core/Query.h"
#include "db/core/UnitOfWork.h"
#include "schema/core/updates/PacoteAtualizacao.h"
#include "schema/core/updates/ValueCodec.h"
#include "base/Falha.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <memory>

namespace pqx
{

// An empty PQXZEL_UPDATE_DIR counts as unset and falls back to dataFolder().
QString updateFolder()
{
    const QString env = qEnvironmentVariable("PQXZEL_UPDATE_DIR");
    return env.isEmpty() ? dataFolder() : env;
}

// The directory is keyed by the update folder current at the time of the call. It is made on first
// use and made again if it is not valid, and the unique_ptr in the static map keeps it alive until
// static destruction.
QString unpackFolder()
{
    // One per update folder: files unpacked from one folder's packages never stand in for another's.
    static std::map<QString, std::unique_ptr<QTemporaryDir>> dirs;
    std::unique_ptr<QTemporaryDir> &dir = dirs[updateFolder()];
    if (!dir || !dir->isValid())
        dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/pqxzel-upd-XXXXXX"));
    return dir->path();
}

// An unpacked copy wins over a file of the same name in the update folder. When neither exists,
// the update-folder path is returned, so run's existence check reports the file as missing.
QString updateFilePath(const QString &name)
{
    const QString unpacked = QDir(unpackFolder()).filePath(name);
    return QFileInfo::exists(unpacked) ? unpacked : QDir(updateFolder()).filePath(name);
}

namespace
{

// The order of these 27 codes sets both the COMPLFED_ columns of the insert and the fields read
// for them. Unit u reads field u + 2, so a line carries fields 0 to 28, which is the range
// checkLine checks for this file type.
const QStringList kUnits = {QStringLiteral("AC"), QStringLiteral("AL"), QStringLiteral("AP"), QStringLiteral("AM"),
                            QStringLiteral("BA"), QStringLiteral("CE"), QStringLiteral("DF"), QStringLiteral("ES"),
                            QStringLiteral("GO"), QStringLiteral("MA"), QStringLiteral("MT"), QStringLiteral("MS"),
                            QStringLiteral("MG"), QStringLiteral("PA"), QStringLiteral("PB"), QStringLiteral("PR"),
                            QStringLiteral("PE"), QStringLiteral("PI"), QStringLiteral("RJ"), QStringLiteral("RN"),
                            QStringLiteral("RS"), QStringLiteral("RO"), QStringLiteral("RR"), QStringLiteral("SC"),
                            QStringLiteral("SP"), QStringLiteral("SE"), QStringLiteral("TO")};

// Describes one file load as run carries it out: where the file is, how its lines are checked, and
// how they are bound and batched.
struct Load {
    QString file;     // name in the update folder
    QString notFound; // the warning when it is absent
    // When true, an absent file throws Recusa(notFound); when false, run returns notFound as the
    // warning.
    bool missingFails = false;
    // The number of lines per unit of work; each batch is committed before the next one starts.
    int batch = 200;
    QString insert;                                                   // the parameterised insert of one line
    ArquivoAtualizacao tipo = ArquivoAtualizacao::ComplementoInicial; // the shape of its lines
    // Binds the fields of one checked line to the named parameters of insert, using the codec keys
    // that run loaded.
    std::function<void(Query &, const QStringList &, const ValueCodecKeys &)> bind;
    std::function<void(Transaction &)> before; // runs in the transaction of the first batch
};

// Keys are loaded before the file is read, so a missing key refuses the load before anything is
// written. With 450 lines and a batch of 200, the loop commits 200, 200 and 50 rows. A file with
// no lines still passes once through the do-while, running before and committing with no inserts.
QString run(AppContext &ctx, const Load &load)
{
    const QString full = updateFilePath(load.file);
    if (!QFileInfo::exists(full)) {
        if (load.missingFails) throw Recusa(load.notFound);
        return load.notFound;
    }
    const QString failPrefix = QStringLiteral("Erro ao gravar o arquivo: ");
    QString why;
    const auto keys = loadValueCodecKeys(&why);
    if (!keys) throw Falha(failPrefix + full + QStringLiteral(" - ") + why);

    // The whole file is read and checked before anything is written, so that a damaged or cut
    // file leaves the tables as they were.
    QFile in(full);
    if (!in.open(QIODevice::ReadOnly)) throw Falha(failPrefix + full + QStringLiteral(" - ") + in.errorString());
    const LeituraAtualizacao lidas = Le_Arquivo_Atualizacao(in.readAll(), load.tipo);
    in.close();
    if (!lidas.erro.isEmpty()) throw Falha(failPrefix + full + QStringLiteral(" - ") + lidas.erro);
    const QList<QStringList> &lines = lidas.linhas;

    Transaction &tx = ctx.dm.tx();
    try {
        qsizetype next = 0;
        bool first = true;
        do {
            UnitOfWork uow(tx);
            // first is cleared right away, so before never runs for a later batch.
            if (first && load.before) load.before(tx);
            first = false;
            Query q(tx);
            q.add(load.insert);
            // k counts rows within this batch and next counts rows across the file, so each pass
            // of the outer loop resumes where the last batch stopped.
            for (int k = 0; k < load.batch && next < lines.size(); ++k, ++next) {
                load.bind(q, lines.at(next), *keys);
                q.exec();
            }
            uow.commit();
        } while (next < lines.size());
    } catch (const DbError &e) {
        throw Falha(failPrefix + e.message());
    }
    return {};
}

// Uses the same wording Desempacota throws, naming the package the user must put back rather than
// the file inside it.
QString packageNotFound(const QString &package)
{
    return QStringLiteral("Arquivo de atualização não encontrado!\nFavor localizar o ") + package +
           QStringLiteral(".tmp");
}

} // namespace

QString Carrega_Complemento_Inicial(AppContext &ctx, const QString &file)
{
    Load l;
    l.file = file;
    l.notFound = QStringLiteral("Arquivo não encontrado! ") + QDir(updateFolder()).filePath(file);
    l.insert = QStringLiteral("INSERT INTO S_PORTARIAPNRF (PROCEDIMENTO, COMP_INI, COMP_FIM, COMPLFEDERAL) "
                              "VALUES (:PROCEDIMENTO, '202501', '202508', :COMPLFEDERAL)");
    l.tipo = ArquivoAtualizacao::ComplementoInicial;
    l.bind = [](Query &q, const QStringList &f, const ValueCodecKeys &k) {
        const QString code = Campo_Atualizacao(f, 0);
        q.bind(QStringLiteral("PROCEDIMENTO"), code);
        // The encoded text is the procedure code followed by field 1 after Zeros_Esquerda(…, 3).
        q.bind(QStringLiteral("COMPLFEDERAL"), Codifica_Valor(code + Zeros_Esquerda(Campo_Atualizacao(f, 1), 3), k));
    };
    return run(ctx, l);
}

QString Carrega_Complemento_UF(AppContext &ctx, const QString &file, const QString &start)
{
    Load l;
    l.file = file;
    // Only the kComplementoUF file is mandatory, and it first deletes rows with a fixed COMP_INI.
    // The kComplementoAnexo file first closes the rows still open with COMP_FIM '999999'. Any
    // other file only inserts, and if absent its warning names the file's own base name.
    const bool first = file == upd::kComplementoUF;
    l.notFound = packageNotFound(first                            ? upd::kPacoteComplUF
                                 : file == upd::kComplementoAnexo ? upd::kPacoteAnexo
                                                                  : QFileInfo(file).completeBaseName());
    l.missingFails = first;
    QString cols = QStringLiteral("PROCEDIMENTO, COMP_INI, COMP_FIM, COMPLFEDERAL");
    QString vals = QStringLiteral(":PROCEDIMENTO, :COMP_INI, '999999', :COMPLFEDERAL");
    for (const QString &u : kUnits) {
        cols += QStringLiteral(", COMPLFED_") + u;
        vals += QStringLiteral(", :U_") + u;
    }
    l.insert = QStringLiteral("INSERT INTO S_PORTARIAPNRF (%1) VALUES (%2)").arg(cols, vals);
    l.tipo = ArquivoAtualizacao::ComplementoUF;
    l.bind = [start](Query &q, const QStringList &f, const ValueCodecKeys &k) {
        // Each encoded text is the first 9 characters of the code, one value and a two-character
        // tag: "XX" for the federal value, or the unit code for each unit. With a full code and a
        // 5-character value this is 9 + 5 + 2 = 16 characters.
        const QString code9 = Campo_Atualizacao(f, 0).left(9);
        q.bind(QStringLiteral("PROCEDIMENTO"), Campo_Atualizacao(f, 0));
        q.bind(QStringLiteral("COMP_INI"), start);
        q.bind(QStringLiteral("COMPLFEDERAL"),
               Codifica_Valor(code9 + Campo_Atualizacao(f, 1) + QStringLiteral("XX"), k));
        for (int u = 0; u < kUnits.size(); ++u)
            q.bind(QStringLiteral("U_") + kUnits.at(u),
                   Codifica_Valor(code9 + Campo_Atualizacao(f, u + 2) + kUnits.at(u), k));
    };
    // For any other file, before stays empty and run skips it.
    if (first)
        l.before = [](Transaction &tx) {
            execSql(tx, QStringLiteral("DELETE FROM S_PORTARIAPNRF WHERE COMP_INI='202509'"));
        };
    else if (file == upd::kComplementoAnexo)
        l.before = [](Transaction &tx) {
            execSql(tx, QStringLiteral("UPDATE S_PORTARIAPNRF SET COMP_FIM = '202604' WHERE COMP_FIM = '999999'"));
        };
    return run(ctx, l);
}

QString Carrega_Incremento_Estab(AppContext &ctx, const QString &file, const QString &start)
{
    Load l;
    l.file = file;
    l.notFound = QStringLiteral("Arquivo não encontrado! ") + QDir(updateFolder()).filePath(file);
    const bool latest = file == upd::kIncrementoEstab2026;
    // The newest file commits every 50 lines instead of every 200.
    if (latest) l.batch = 50;
    l.insert = QStringLiteral("INSERT INTO S_ESTAB_INC (CO_IBGE, CO_RZOL, NU_INCREMENTO, COMP_INI, COMP_FIM) "
                              "VALUES (:CO_IBGE, :CO_RZOL, :NU_INCREMENTO, :COMP_INI, '999999')");
    l.tipo = ArquivoAtualizacao::IncrementoEstab;
    l.bind = [start, latest](Query &q, const QStringList &f, const ValueCodecKeys &k) {
        const QString mun = Campo_Atualizacao(f, 0), estab = Campo_Atualizacao(f, 1),
                      inc = Zeros_Esquerda(Campo_Atualizacao(f, 2), 3);
        // With full fields and a 3-character increment the text is 6 + 7 + 3 = 16 characters. The
        // fallback drops the 6-digit municipality, leaving 7 + 3 = 10 characters.
        QString coded = Codifica_Valor(mun + estab + inc, k);
        // The newest file keeps away from zero bytes: the reader puts the municipality back
        // in front of a ten-character value.
        if (latest && coded.contains(QChar(0))) coded = Codifica_Valor(estab + inc, k);
        q.bind(QStringLiteral("CO_IBGE"), mun);
        q.bind(QStringLiteral("CO_RZOL"), estab);
        q.bind(QStringLiteral("NU_INCREMENTO"), coded);
        q.bind(QStringLiteral("COMP_INI"), start);
    };
    return run(ctx, l);
}

QString Carrega_Proc_Incremento(AppContext &ctx, const QString &file)
{
    Load l;
    l.file = file;
    l.notFound = QStringLiteral("Arquivo não encontrado! ") + QDir(updateFolder()).filePath(file);
    l.insert = QStringLiteral(
        "INSERT INTO S_PROC_ESTAB_INC (CO_PROCEDIMENTO, COMP_INI, COMP_FIM, CO_RUBRICA, CKD_PROCEDIMENTO) "
        "VALUES (:CO_PROCEDIMENTO, '202511', '999999', :CO_RUBRICA, :CKD_PROCEDIMENTO)");
    l.tipo = ArquivoAtualizacao::ProcIncremento;
    l.bind = [](Query &q, const QStringList &f, const ValueCodecKeys &k) {
        q.bind(QStringLiteral("CO_PROCEDIMENTO"), Campo_Atualizacao(f, 0));
        q.bind(QStringLiteral("CO_RUBRICA"), Campo_Atualizacao(f, 1));
        // CKD is encoded from the procedure code, the same fixed literal the insert writes as
        // COMP_INI, and the rubrica. Changing only one of the two literals would make them
        // disagree.
        q.bind(QStringLiteral("CKD_PROCEDIMENTO"),
               Codifica_Valor(Campo_Atualizacao(f, 0) + QStringLiteral("202511") + Campo_Atualizacao(f, 1), k));
    };
    return run(ctx, l);
}

} // namespace pqx
