#include "maintenance/core/BackupRestore.h"
#include "base/Encoding.h"
#include "db/core/DataModule.h"
#include "db/core/EngineMessages.h"
#include "base/FileSystem.h"
#include "base/OutputFile.h"
#include "db/core/FbStatus.h"
#include "db/core/Query.h"
#include "programming/core/RulesCache.h"
#include "session/core/CopiaSeguranca.h"
#include "ui/core/Progress.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <optional>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <ibase.h>
#include <unistd.h>
#include <vector>

using namespace Firebird;

namespace pqx
{

QString ServiceTarget::serviceManager() const
{
    return host.isEmpty() ? QStringLiteral("service_mgr") : host + QStringLiteral(":service_mgr");
}

bool ServiceTarget::isLocal() const
{
    const QString bare = host.section(QLatin1Char('/'), 0, 0); // "host/port"
    return host.isEmpty() || bare.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
           bare == QLatin1String("127.0.0.1");
}

QString ServiceTarget::withHost(const QString &serverPath) const
{
    return host.isEmpty() ? serverPath : host + QLatin1Char(':') + serverPath;
}

ServiceTarget serviceTarget(const QString &databaseName)
{
    const QString host = serverOf(databaseName);
    if (host.isEmpty()) return {QString(), databaseName};
    return {host, databaseName.mid(host.size() + 1)};
}

namespace
{

QByteArray buffer(ThrowStatusWrapper &st, IXpbBuilder *b)
{
    return QByteArray(reinterpret_cast<const char *>(b->getBuffer(&st)), int(b->getBufferLength(&st)));
}

QByteArray attachSpb(const DbCredentials &c)
{
    return fb::call([&](ThrowStatusWrapper &st) {
        IXpbBuilder *b = fb::master()->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::SPB_ATTACH, nullptr, 0);
        b->insertString(&st, isc_spb_user_name, toAnsi(c.user).constData());
        b->insertString(&st, isc_spb_password, toAnsi(c.password).constData());
        QByteArray out = buffer(st, b);
        b->dispose();
        return out;
    });
}

// Starts one service action and hands every verbose line to onLine until the output ends. An
// error of the action is raised by the query that would have read past it.
// backupFile: named in the message of a failure whose status names no file. cancelavel: a cancel
// stops reading and detaches, which leaves the service to end with the process (the engine then
// stops it); only for work whose output is thrown away.
void runService(const ServiceTarget &target, const DbCredentials &cred, const QByteArray &startSpb,
                const QString &backupFile, const ServiceLineFn &onLine, bool cancelavel = true)
{
    const QByteArray spb = attachSpb(cred);
    const QByteArray mgr = toAnsi(target.serviceManager());
    IService *svc = fb::call([&](ThrowStatusWrapper &st) {
        IProvider *prov = fb::master()->getDispatcher();
        IService *s = nullptr;
        try {
            s = prov->attachServiceManager(&st, mgr.constData(), unsigned(spb.size()),
                                           reinterpret_cast<const unsigned char *>(spb.constData()));
        } catch (...) {
            prov->release();
            throw;
        }
        prov->release();
        return s;
    });
    struct Detach {
        IService *s;
        ~Detach()
        {
            try {
                fb::call([&](ThrowStatusWrapper &st) { s->detach(&st); });
            } catch (const DbError &) {
                s->release();
            }
        }
    } guard{svc};

    fb::call(
        [&](ThrowStatusWrapper &st) {
            svc->start(&st, unsigned(startSpb.size()), reinterpret_cast<const unsigned char *>(startSpb.constData()));
        },
        backupFile);

    // Asking for stdin as well routes gbak's "next volume" prompt to us instead of the console:
    // a backup file that ends too soon is then seen as the error it is.
    const unsigned char request[] = {isc_info_svc_stdin, isc_info_svc_line};
    std::vector<unsigned char> out(32 * 1024);
    for (bool done = false; !done;) {
        if (cancelavel && cancelRequested().load()) throw Cancelado();
        fb::call(
            [&](ThrowStatusWrapper &st) {
                svc->query(&st, 0, nullptr, sizeof request, request, unsigned(out.size()), out.data());
            },
            backupFile);
        const unsigned char *p = out.data();
        const unsigned char *end = p + out.size();
        bool lineEnded = false;
        bool notReady = false;
        while (p < end && *p != isc_info_end) {
            const unsigned char tag = *p++;
            if (tag == isc_info_svc_stdin) {
                if (end - p < 4) break;
                const int wanted = int(isc_portable_integer(p, 4));
                p += 4;
                if (wanted > 0) throw DbError(Frase_Backup_Danificado(backupFile));
            } else if (tag == isc_info_svc_line) {
                if (end - p < 2) break;
                const int len = int(isc_portable_integer(p, 2));
                p += 2;
                if (end - p < len) break;
                if (len == 0) {
                    lineEnded = true;
                    continue;
                }
                if (onLine) onLine(fromAnsi(QByteArray(reinterpret_cast<const char *>(p), len)));
                p += len;
            } else if (tag == isc_info_data_not_ready) {
                notReady = true;
            } else if (tag == isc_info_truncated) {
                break;
            } else {
                lineEnded = true; // nothing we asked for: treat as the end of the output
                break;
            }
        }
        // An empty line ends the output, unless the server has nothing ready yet.
        done = lineEnded && !notReady;
    }
}

// The embedded engine runs gbak inside this process, and gbak asks for the next volume of a
// backup that ends too soon on the console, then reports success with a partial database. While
// it runs, stdin is empty and stdout/stderr go to a file that is read afterwards.
class ConsoleCapture
{
public:
    ConsoleCapture()
    {
        if (!m_file.open()) return;
        std::fflush(stdout);
        std::fflush(stderr);
        m_in = dup(0);
        m_out = dup(1);
        m_err = dup(2);
        m_null = ::open("/dev/null", O_RDONLY);
        resume();
    }
    ~ConsoleCapture()
    {
        pause();
        for (int fd : {m_in, m_out, m_err, m_null})
            if (fd >= 0) ::close(fd);
    }
    // Puts the real console back.
    void pause()
    {
        if (!m_captured) return;
        std::fflush(stdout);
        std::fflush(stderr);
        dup2(m_in, 0);
        dup2(m_out, 1);
        dup2(m_err, 2);
        m_captured = false;
    }
    void resume()
    {
        if (m_captured || m_out < 0) return;
        std::fflush(stdout);
        std::fflush(stderr);
        if (m_null >= 0) dup2(m_null, 0);
        dup2(m_file.handle(), 1);
        dup2(m_file.handle(), 2);
        m_captured = true;
    }
    QByteArray text()
    {
        pause();
        m_file.seek(0);
        return m_file.readAll();
    }

private:
    QTemporaryFile m_file;
    int m_in = -1, m_out = -1, m_err = -1, m_null = -1;
    bool m_captured = false;
};

void runRestore(const ServiceTarget &target, const DbCredentials &cred, const QByteArray &spb,
                const QString &backupFile, const ServiceLineFn &onLine, bool cancelavel)
{
    if (!target.host.isEmpty()) {
        runService(target, cred, spb, backupFile, onLine, cancelavel);
        return;
    }
    // The engine's restore runs on its own thread and may write its prompt at any moment, so the
    // console stays captured for the whole run; what the caller printed meanwhile is passed on after.
    ConsoleCapture console;
    runService(target, cred, spb, backupFile, onLine, cancelavel);
    const QByteArray said = console.text();
    qsizetype cut = said.size();
    for (const char *marker : {"Backup incomplete", "Done with volume"}) {
        const qsizetype at = said.indexOf(marker);
        if (at >= 0) cut = std::min(cut, at);
    }
    if (cut > 0) {
        std::fwrite(said.constData(), 1, size_t(cut), stdout);
        std::fflush(stdout);
    }
    if (cut < said.size())
        throw DbError(Frase_Backup_Danificado(backupFile), QString::fromLocal8Bit(said.mid(cut)).trimmed(), 0);
}

QByteArray restoreSpb(const QString &backupFile, const QString &target)
{
    return fb::call([&](ThrowStatusWrapper &st) {
        IXpbBuilder *b = fb::master()->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::SPB_START, nullptr, 0);
        b->insertTag(&st, isc_action_svc_restore);
        b->insertString(&st, isc_spb_bkp_file, toAnsi(backupFile).constData());
        b->insertString(&st, isc_spb_dbname, toAnsi(target).constData());
        b->insertTag(&st, isc_spb_verbose);
        b->insertInt(&st, isc_spb_options, isc_spb_res_replace | isc_spb_res_use_all_space);
        b->insertInt(&st, isc_spb_res_buffers, 3000);
        b->insertInt(&st, isc_spb_res_page_size, 4096);
        QByteArray out = buffer(st, b);
        b->dispose();
        return out;
    });
}

// Attachments to the database other than the caller's own (none: the caller has closed its own).
int outrasConexoes(const ServiceTarget &target, const DbCredentials &cred)
{
    Database db;
    db.setName(target.withHost(target.path));
    db.setCredentials(cred);
    db.open();
    int n = 0;
    {
        Transaction tr(db, Transaction::Acesso::Leitura);
        Query q(tr, QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> "
                                   "CURRENT_CONNECTION AND MON$SYSTEM_FLAG = 0"));
        if (q.first()) n = q.value(0).toInt();
        q.close();
    }
    db.close();
    return n;
}

// Best effort: a scratch database that is left behind is replaced by the next restore anyway.
void dropScratch(const ServiceTarget &target, const QString &scratch, const DbCredentials &cred)
{
    try {
        fb::call([&](ThrowStatusWrapper &st) {
            IXpbBuilder *b = fb::master()->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
            b->insertString(&st, isc_dpb_user_name, toAnsi(cred.user).constData());
            b->insertString(&st, isc_dpb_password, toAnsi(cred.password).constData());
            const QByteArray dpb = buffer(st, b);
            b->dispose();
            const QByteArray name = toAnsi(target.withHost(scratch));
            IProvider *prov = fb::master()->getDispatcher();
            try {
                IAttachment *att = prov->attachDatabase(&st, name.constData(), unsigned(dpb.size()),
                                                        reinterpret_cast<const unsigned char *>(dpb.constData()));
                att->dropDatabase(&st);
            } catch (...) {
                prov->release();
                throw;
            }
            prov->release();
        });
    } catch (const DbError &) {
    }
    if (target.host.isEmpty() && QFile::exists(scratch)) QFile::remove(scratch);
}

// The whole-file swap that ends a restore on this machine: the whole new database beside the live
// one takes its name in one rename. The scratch goes when anything fails.
void trocaPeloRestaurado(const ServiceTarget &target, const QString &scratch, const DbCredentials &cred)
{
    // A rename under someone still attached would leave them writing to a file nobody reads.
    if (outrasConexoes(target, cred) > 0) {
        dropScratch(target, scratch, cred);
        throw DbError(QStringLiteral("O banco de dados está em uso por outro usuário ou programa. Feche-os e "
                                     "restaure novamente; o banco ficou como estava."));
    }
    // The engine made the file with its own permissions: the database keeps those it had.
    if (target.host.isEmpty()) {
        const int mode = fs::modeOf(target.path);
        fs::setMode(scratch, mode >= 0 ? mode : 0600);
    }
    int err = fs::syncPath(scratch);
    if (err == 0) err = fs::replace(scratch, target.path);
    if (err != 0) {
        dropScratch(target, scratch, cred);
        throw DbError(QStringLiteral("Não foi possível pôr o banco restaurado no lugar de %1 (%2); o banco ficou "
                                     "como estava.")
                          .arg(target.path, QString::fromLocal8Bit(std::strerror(err))));
    }
    fs::syncFolder(QFileInfo(target.path).absolutePath());
}

} // namespace

void backupDatabase(const QString &databaseName, const QString &backupFile, const DbCredentials &cred,
                    const ServiceLineFn &onLine)
{
    const ServiceTarget target = serviceTarget(databaseName);
    // The server writes a file beside the chosen one that takes its name only when the backup
    // ended well; a server on another machine writes on its own disk, out of our reach.
    std::optional<OutputFile> out;
    QString file = backupFile;
    if (target.isLocal()) {
        // A backup holds the users' password hashes as the database does.
        out.emplace(backupFile, OutputFile::Readers::OwnerOnly);
        try {
            out->create();
        } catch (const OutputError &e) {
            // The same sentence as any other file the backup could not write.
            if (e.refusal() == OutputError::Refusal::Database || e.refusal() == OutputError::Refusal::HeldOpen)
                throw DbError(e.message());
            const int erro = e.refusal() == OutputError::Refusal::Folder ? EISDIR : e.osError();
            throw DbError(Frase_Erro_Arquivo(OperacaoArquivo::Gravacao, backupFile, erro),
                          QString::fromLocal8Bit(std::strerror(erro)), 0);
        }
        file = out->handOver();
        QFile::remove(file); // the server creates it, perhaps as another system user
    }
    const QByteArray spb = fb::call([&](ThrowStatusWrapper &st) {
        IXpbBuilder *b = fb::master()->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::SPB_START, nullptr, 0);
        b->insertTag(&st, isc_action_svc_backup);
        b->insertString(&st, isc_spb_dbname, toAnsi(target.path).constData());
        b->insertString(&st, isc_spb_bkp_file, toAnsi(file).constData());
        b->insertTag(&st, isc_spb_verbose);
        QByteArray spbBytes = buffer(st, b);
        b->dispose();
        return spbBytes;
    });
    runService(target, cred, spb, backupFile, onLine);
    if (out) out->commit();
}

void restoreDatabase(const QString &databaseName, const QString &backupFile, const DbCredentials &cred,
                     const ServiceLineFn &onLine)
{
    if (backupFile.trimmed().isEmpty()) throw DbError(QStringLiteral("Nenhum arquivo de backup foi escolhido."));
    const ServiceTarget target = serviceTarget(databaseName);
    const QString scratch = DataModule::restoreScratch(target.path);
    // While it is written the scratch file is live; one left by a killed restore is removed later.
    std::optional<WritingIn> writing;
    if (target.isLocal()) writing.emplace(QFileInfo(target.path).absolutePath());

    // The backup becomes a new database beside the live one, which stays as it was until the new
    // one is whole: a bad file, a failure or the program stopped midway leave it untouched.
    if (onLine) onLine(QStringLiteral("Restaurando o banco de dados..."));
    try {
        runRestore(target, cred, restoreSpb(backupFile, scratch), backupFile, onLine, true);
    } catch (...) {
        dropScratch(target, scratch, cred);
        throw;
    }
    if (!target.isLocal()) {
        // A server on another machine keeps its files out of our reach: the backup, now proven,
        // is restored over the database by the server itself.
        dropScratch(target, scratch, cred);
        if (onLine) onLine(QStringLiteral("Substituindo o banco de dados..."));
        runRestore(target, cred, restoreSpb(backupFile, target.path), backupFile, onLine, false);
        return;
    }
    trocaPeloRestaurado(target, scratch, cred);
}

void restoreApplicationDatabase(DataModule &dm, const QString &backupFile, const ServiceLineFn &onLine)
{
    if (backupFile.trimmed().isEmpty()) throw DbError(QStringLiteral("Nenhum arquivo de backup foi escolhido."));
    const QString name = dm.db().name();
    const DbCredentials cred = dm.db().credentials();
    dm.Desconecta_Banco();
    try {
        restoreDatabase(name, backupFile, cred, onLine);
        RulesCache::invalidate(); // every table may have changed
    } catch (...) {
        dm.Conecta_Banco();
        throw;
    }
    if (!dm.Conecta_Banco())
        throw DbError(QStringLiteral("Restauração concluída, mas o banco não pôde ser reaberto: ") + dm.lastError());
}

void restoreApplicationDatabase(AppContext &ctx, const QString &backupFile, const ServiceLineFn &onLine,
                                Progress &progress)
{
    if (backupFile.trimmed().isEmpty()) throw DbError(QStringLiteral("Nenhum arquivo de backup foi escolhido."));
    Faz_Copia_Seguranca(ctx, OperacaoCopia::Restauracao, progress);
    restoreApplicationDatabase(ctx.dm, backupFile, onLine);
}

void restoreSafetyCopy(AppContext &ctx, const CopiaSeguranca &copia, const ServiceLineFn &onLine, Progress &progress)
{
    DataModule &dm = ctx.dm;
    const QString name = dm.db().name();
    const DbCredentials cred = dm.db().credentials();
    const ServiceTarget target = serviceTarget(name);
    if (Pasta_Copias(name).isEmpty() || !QFileInfo(copia.arquivo).isFile())
        throw Recusa(QStringLiteral("A cópia de segurança %1 não está neste computador.").arg(copia.arquivo));
    const QString scratch = DataModule::restoreScratch(target.path);
    WritingIn writing(QFileInfo(target.path).absolutePath());

    // The copy is laid beside the database first; the database stays as it was until the swap.
    if (onLine) onLine(QStringLiteral("Copiando %1...").arg(copia.arquivo));
    try {
        OutputFile out(scratch, OutputFile::Readers::OwnerOnly);
        out.create();
        QFile in(copia.arquivo);
        if (!in.open(QIODevice::ReadOnly)) throw Falha_Abrir_Arquivo(OperacaoArquivo::Leitura, copia.arquivo);
        progress.setText(QStringLiteral("Restaurando a cópia de segurança"));
        progress.setRange(in.size());
        const qint64 total = in.size();
        for (qint64 feitos = 0; feitos < total;) {
            progress.stopIfCancelled();
            out.putFile(in.handle(), feitos, std::min<qint64>(64 << 20, total - feitos));
            progress.setValue(feitos);
        }
        out.commit();
        // A server that runs as another system user could not open a file of ours.
        if (!target.host.isEmpty() && QFileInfo(scratch).ownerId() != QFileInfo(target.path).ownerId())
            throw Recusa(QStringLiteral("A cópia de segurança não pode ser restaurada daqui: o arquivo do banco %1 "
                                        "pertence ao usuário do servidor Firebird. Pare o servidor e copie %2 no "
                                        "lugar dele; o banco ficou como estava.")
                             .arg(target.path, copia.arquivo));
    } catch (const OutputError &e) {
        QFile::remove(scratch);
        throw DbError(QStringLiteral("Não foi possível restaurar a cópia de segurança: ") + e.message() +
                      QStringLiteral("; o banco ficou como estava."));
    } catch (...) {
        QFile::remove(scratch);
        throw;
    }
    try {
        // What is replaced now is itself kept, as before any restore.
        Faz_Copia_Seguranca(ctx, OperacaoCopia::Restauracao, progress);
    } catch (...) {
        QFile::remove(scratch);
        throw;
    }
    if (onLine) onLine(QStringLiteral("Substituindo o banco de dados..."));
    dm.Desconecta_Banco();
    try {
        trocaPeloRestaurado(target, scratch, cred);
        RulesCache::invalidate();
    } catch (...) {
        dm.Conecta_Banco();
        throw;
    }
    if (!dm.Conecta_Banco())
        throw DbError(QStringLiteral("Restauração concluída, mas o banco não pôde ser reaberto: ") + dm.lastError());
}

} // namespace pqx
