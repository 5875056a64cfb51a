/*
 * Makes, lists and prunes timestamped safety copies of a local database file in a "copias" folder
 * beside it. Faz_Copia_Seguranca first checks the switch and MANTER, then that the file can be
 * reached. It then takes the folder's lock file, asks the engine to begin its backup state, copies
 * the file with its header marked by Marca_Copia_Independente, and ends the backup state. Last, it
 * writes a key=value description beside the copy and deletes the copies numbered past MANTER.
 * Lista_Copias_Seguranca rebuilds the numbered list from the folder's names and descriptions on
 * every call, so the numbers shift as copies come and go, and the other lookups go through it.
 */
#include "session/core/CopiaSeguranca.h"
#include "base/Falha.h"
#include "base/FileSystem.h"
#include "base/IniFile.h"
#include "base/OutputFile.h"
#include "db/core/DataModule.h"
#include "db/core/DbError.h"
#include "db/core/Query.h"
#include "db/core/UnitOfWork.h"
#include "schema/core/CompetenciaTrabalho.h"
#include "session/core/Settings.h"
#include "ui/core/Progress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace pqx
{

namespace
{

const QString kNadaAlterado = QStringLiteral(" Nada foi alterado.");
// Each putFile call copies at most 64 << 20 = 67,108,864 bytes, so the cancel check before each
// block runs at least that often.
constexpr qint64 kBloco = 64 << 20; // between two looks at the cancel button
// Bytes read up front to be marked. A file shorter than this gives a shorter header, and one under
// 64 bytes is refused.
constexpr qint64 kCabecalho = 4096;

QString prefixo() { return QStringLiteral("Não foi possível fazer a cópia de segurança do banco de dados: "); }

// "20261214-053012-123": the names sort as the copies were made.
const QRegularExpression &nomeCopia()
{
    // Only names of exactly this form count as copies. "PQX.GDB" or a name with extra characters
    // is ignored by the listing, so it is never numbered or pruned.
    static const QRegularExpression re(QStringLiteral("^(\\d{8}-\\d{6}-\\d{3})\\.GDB$"));
    return re;
}

bool hostLocal(const QString &host)
{
    // Only the part before the first "/" is compared, so "LOCALHOST/1234" counts as this machine.
    // An empty host means no server was named, and it also counts.
    const QString bare = host.section(QLatin1Char('/'), 0, 0); // "host/port"
    return host.isEmpty() || bare.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
           bare == QLatin1String("127.0.0.1");
}

QString arquivoDoBanco(const QString &databaseName)
{
    const QString host = serverOf(databaseName);
    // Returns the path after the host and the one separator character that follows it. Without a
    // host, the name is already the path.
    return host.isEmpty() ? databaseName : databaseName.mid(host.size() + 1);
}

// Swaps the last four characters, the ".GDB", for ".txt": ".../20261214-053012-123.GDB" gives
// ".../20261214-053012-123.txt".
QString descricaoDe(const QString &copia) { return copia.left(copia.size() - 4) + QStringLiteral(".txt"); }

void executa(Database &db, const QString &sql)
{
    // Runs one statement in its own committed transaction. When execSql throws, commit is never
    // reached and the error goes to the caller.
    Transaction tr(db);
    UnitOfWork uow(tr);
    execSql(tr, sql);
    uow.commit();
}

int estadoBackup(Database &db)
{
    // Read-only. When MON$DATABASE gives no row, the result is 0, which Faz_Copia_Seguranca takes
    // as no backup lock left on.
    Transaction tr(db, Transaction::Acesso::Leitura);
    ReadScope read(tr);
    Query q(tr, QStringLiteral("SELECT MON$BACKUP_STATE FROM MON$DATABASE"));
    const int estado = q.first() ? q.value(0).toInt() : 0;
    q.close();
    return estado;
}

// The cause of a file that could not be written, in the words a manager reads.
QString causaGravacao(const OutputError &e)
{
    // An OS error number gets the system's phrase with the path; otherwise the error's own message
    // is used.
    if (e.osError() != 0) return Frase_Erro_Arquivo(OperacaoArquivo::Gravacao, e.path(), e.osError());
    return e.message();
}

// The copies' folder, locked for one copy at a time: the backup lock is the database's, and one
// run must not end it under another's copy.
class VezDaCopia
{
public:
    explicit VezDaCopia(const QString &pasta)
    {
        // The marker is made once, readable and writable by its owner only. If it already exists
        // or cannot be created, the lock is still tried on it, and any failure lands in m_erro.
        const QString marca = pasta + QStringLiteral("/.copia-em-andamento");
        QFile f(marca);
        if (!f.exists() && f.open(QIODevice::WriteOnly)) {
            f.close();
            f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        // m_fd keeps the locked file open, and the lock lasts until the destructor closes it, at
        // the end of the owning scope.
        m_erro = fs::lock(marca, true, false, m_fd);
    }
    ~VezDaCopia()
    {
        if (m_fd >= 0) fs::close(m_fd);
    }
    int erro() const { return m_erro; }

private:
    int m_fd = -1;
    // 0 when the lock was taken; otherwise the error number fs::lock gave. The caller reads
    // EWOULDBLOCK as another run holding it.
    int m_erro = 0;
};

} // namespace

bool Marca_Copia_Independente(char *p, qsizetype tamanho)
{
    // Shorter buffers are refused untouched, since the fields read below reach byte 43.
    if (tamanho < 64) return false;
    quint16 paginaTam = 0, ods = 0, flags = 0;
    // memcpy rather than a cast, as p need not be aligned. The fields are read in the machine's
    // byte order.
    std::memcpy(&paginaTam, p + 16, 2);
    std::memcpy(&ods, p + 18, 2);
    std::memcpy(&flags, p + 42, 2);
    // Must be a power of two between 1024 and 32768. 8192 & 8191 is 0 and passes; 12288 & 12287 is
    // 8192 and fails.
    const bool potencia = paginaTam >= 1024 && paginaTam <= 32768 && (paginaTam & (paginaTam - 1)) == 0;
    // All three must hold, or the result is false with the buffer unchanged: byte 0 equal to 1, a
    // valid paginaTam, and the top bit of ods set.
    if (p[0] != 1 || !potencia || !(ods & 0x8000)) return false;
    // Only the two bits of 0x0C00 are cleared; every other flag bit is written back as read.
    flags &= quint16(~0x0C00); // the backup state bits: back to normal
    std::memcpy(p + 42, &flags, 2);
    return true;
}

namespace
{
// Process-wide and atomic, so any thread may switch it. It stays on until
// Define_Copia_Seguranca(false).
std::atomic<bool> g_ligada{true};
}

void Define_Copia_Seguranca(bool ligada) { g_ligada = ligada; }

bool Copia_Seguranca_Ligada() { return g_ligada.load(); }

int Copias_A_Manter()
{
    // The local file wins over the shipped defaults. A value that is empty, not a number or
    // negative falls through to the next: local "-1" with shipped " 5 " gives 5, while local "0"
    // gives 0 and turns the copies off.
    const QString local = IniFile(iniFilePath()).read(QStringLiteral("COPIAS"), QStringLiteral("MANTER"));
    const QString shipped = IniFile(settingsDefaultsPath()).read(QStringLiteral("COPIAS"), QStringLiteral("MANTER"));
    for (const QString &v : {local, shipped}) {
        bool ok = false;
        const int n = v.trimmed().toInt(&ok);
        if (ok && n >= 0) return n;
    }
    return 3;
}

QString Pasta_Copias(const QString &databaseName)
{
    // Empty for an empty name or for a host that is not this machine. "/dados/PQX.GDB" gives
    // "/dados/copias".
    if (databaseName.isEmpty() || !hostLocal(serverOf(databaseName))) return {};
    return QDir::cleanPath(QFileInfo(arquivoDoBanco(databaseName)).absolutePath() + QStringLiteral("/copias"));
}

QList<CopiaSeguranca> Lista_Copias_Seguranca(const QString &databaseName)
{
    QList<CopiaSeguranca> lista;
    const QString pasta = Pasta_Copias(databaseName);
    if (pasta.isEmpty()) return lista;
    // Names sorted in descending order. As timestamps they sort by time, so the newest comes first
    // and gets number 1.
    QStringList nomes = QDir(pasta).entryList({QStringLiteral("*.GDB")}, QDir::Files, QDir::Name | QDir::Reversed);
    for (const QString &nome : nomes) {
        const QRegularExpressionMatch m = nomeCopia().match(nome);
        if (!m.hasMatch()) continue;
        CopiaSeguranca c;
        // Numbered by accepted names only, so a skipped file leaves no gap.
        c.numero = int(lista.size()) + 1;
        c.arquivo = pasta + QLatin1Char('/') + nome;
        c.tamanho = QFileInfo(c.arquivo).size();
        c.data = QDateTime::fromString(m.captured(1), QStringLiteral("yyyyMMdd-HHmmss-zzz"));
        // The description is optional. Without it, operacao, competencia and usuario stay empty,
        // but the copy is still listed.
        QFile d(descricaoDe(c.arquivo));
        if (d.open(QIODevice::ReadOnly)) {
            for (const QString &linha : QString::fromUtf8(d.readAll()).split(QLatin1Char('\n'))) {
                const QString chave = linha.section(QLatin1Char('='), 0, 0);
                // Everything after the first "=" is the value, so a value may itself hold "=".
                // Unknown keys such as "data" are ignored; the date comes from the file name.
                const QString valor = linha.section(QLatin1Char('='), 1).trimmed();
                if (chave == QLatin1String("operacao"))
                    c.operacao = valor;
                else if (chave == QLatin1String("competencia"))
                    c.competencia = valor;
                else if (chave == QLatin1String("usuario"))
                    c.usuario = valor;
            }
        }
        lista << c;
    }
    return lista;
}

QString Texto_Data_Copia(const CopiaSeguranca &c) { return c.data.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")); }

QString Texto_Tamanho_Copia(const CopiaSeguranca &c)
{
    // Binary megabytes with one decimal and a comma: 12,897,485 bytes is about 12.30 and shows as
    // "12,3 MB".
    const double mb = double(c.tamanho) / (1024.0 * 1024.0);
    return QString::number(mb, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(',')) + QStringLiteral(" MB");
}

CopiaSeguranca Copia_Seguranca_Numero(const QString &databaseName, int numero)
{
    const QList<CopiaSeguranca> lista = Lista_Copias_Seguranca(databaseName);
    // Numbers are 1-based positions in the newest-first list. With three copies, asking for 5
    // throws a message naming "de 1 a 3".
    if (numero >= 1 && numero <= lista.size()) return lista.at(numero - 1);
    if (lista.isEmpty()) throw Recusa(QStringLiteral("Não há cópias de segurança deste banco de dados."));
    throw Recusa(
        QStringLiteral("Não há cópia de segurança número %1: as cópias vão de 1 a %2.").arg(numero).arg(lista.size()));
}

std::optional<CopiaSeguranca> Faz_Copia_Seguranca(AppContext &ctx, const QString &operacao, Progress &progress)
{
    // When the switch is off or MANTER is 0, it returns no copy before touching the file system or
    // the database.
    if (!Copia_Seguranca_Ligada()) return std::nullopt;
    const int manter = Copias_A_Manter();
    if (manter <= 0) return std::nullopt;

    Database &db = ctx.dm.db();
    const QString nomeBanco = db.name();
    const QString arquivo = arquivoDoBanco(nomeBanco);
    const QString pasta = Pasta_Copias(nomeBanco);
    const QString evitar = QStringLiteral(" Faça um backup (BACKUP/RESTAURAÇÃO DA BASE) e repita a operação sem a "
                                          "cópia: --sem-copia na linha de comando, ou MANTER=0 na seção [COPIAS] do "
                                          "PQXZEL.ini.");
    // Every refusal up to the lock happens before the database's backup state is touched, so each
    // message can truthfully say nothing was changed.
    if (pasta.isEmpty())
        throw Falha(prefixo() +
                    QStringLiteral("o arquivo %1 fica no servidor %2, fora do alcance deste computador.")
                        .arg(arquivo, serverOf(nomeBanco)) +
                    kNadaAlterado + evitar);
    if (!QFileInfo(arquivo).isReadable())
        throw Falha(prefixo() +
                    QStringLiteral("o arquivo %1 não pode ser lido por este usuário (é do servidor).").arg(arquivo) +
                    kNadaAlterado + evitar);
    if (!OutputFile::createFolders(pasta, OutputFile::Readers::OwnerOnly))
        throw Falha(prefixo() + QStringLiteral("a pasta %1 não pôde ser criada.").arg(pasta) + kNadaAlterado);
    // Held until the function returns, across the copy, the description and the pruning.
    VezDaCopia vez(pasta);
    if (vez.erro() == EWOULDBLOCK)
        throw Falha(prefixo() +
                    QStringLiteral("outra cópia deste banco está sendo feita agora. Tente novamente "
                                   "quando ela terminar.") +
                    kNadaAlterado);
    if (vez.erro() != 0)
        throw Falha(prefixo() + Frase_Erro_Arquivo(OperacaoArquivo::Gravacao, pasta, vez.erro()) + kNadaAlterado);

    QDateTime agora = QDateTime::currentDateTime();
    const auto baseDe = [&] {
        return pasta + QLatin1Char('/') + agora.toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    };
    // The name is the current time to the millisecond. While a copy of that name exists, the time
    // moves forward one millisecond, so two copies made in the same millisecond still get distinct
    // names that sort in order.
    while (QFileInfo::exists(baseDe() + QStringLiteral(".GDB")))
        agora = agora.addMSecs(1);
    const QString base = baseDe();
    CopiaSeguranca c;
    c.arquivo = base + QStringLiteral(".GDB");
    c.data = agora;
    c.operacao = operacao;
    c.competencia = ctx.session.Competencia_Atual.trimmed();
    // Before the session is loaded (the upgrade at start) the database still says which it is.
    if (c.competencia.isEmpty()) c.competencia = Competencia_Trabalho(ctx).trimmed();
    c.usuario = ctx.session.LM_USERNAME;

    progress.setText(QStringLiteral("Cópia de segurança do banco de dados"));
    bool travado = false;
    // Ends the backup state only if this run began it, and only once. The flag is cleared before
    // the statement, so if the statement throws, the handlers below do not try again.
    const auto destrava = [&] {
        if (!travado) return;
        travado = false;
        executa(db, QStringLiteral("ALTER DATABASE END BACKUP"));
    };
    try {
        // A run killed while it copied left the lock on; this one is the only copier now.
        if (estadoBackup(db) != 0) executa(db, QStringLiteral("ALTER DATABASE END BACKUP"));
        // Created before the backup state begins, so a file that cannot be written fails while the
        // database is still untouched.
        OutputFile saida(c.arquivo, OutputFile::Readers::OwnerOnly);
        saida.create();
        // From here the file stays as it is; the engine writes what changes meanwhile beside it.
        executa(db, QStringLiteral("ALTER DATABASE BEGIN BACKUP"));
        // Set only after BEGIN BACKUP succeeded, so a failure before that leaves nothing for
        // destrava to end.
        travado = true;
        const QString delta = arquivo + QStringLiteral(".delta");
        // The delta file gets the database file's permission bits, or owner read/write (0600) when
        // those cannot be read.
        if (QFileInfo::exists(delta)) fs::setMode(delta, fs::modeOf(arquivo) >= 0 ? fs::modeOf(arquivo) : 0600);

        QFile in(arquivo);
        if (!in.open(QIODevice::ReadOnly)) throw Falha_Abrir_Arquivo(OperacaoArquivo::Leitura, arquivo);
        const qint64 total = in.size();
        progress.setRange(total);
        progress.setValue(0);
        // The header is written as marked; the rest is copied by the system, as cp does.
        QByteArray cabecalho = in.read(kCabecalho);
        // A header the marker refuses stops the copy before any byte is written.
        if (!Marca_Copia_Independente(cabecalho.data(), cabecalho.size()))
            throw Falha(prefixo() +
                        QStringLiteral("o arquivo %1 não tem o formato de um banco de dados.").arg(arquivo) +
                        kNadaAlterado);
        saida.put(cabecalho);
        qint64 lidos = cabecalho.size();
        // putFile is handed the source handle and the offset lidos. Each round is capped at
        // kBloco, and the loop ends once lidos reaches total.
        while (lidos < total) {
            progress.stopIfCancelled();
            saida.putFile(in.handle(), lidos, std::min(kBloco, total - lidos));
            progress.setValue(lidos);
        }
        progress.stopIfCancelled(); // a cancel during the last block too
        // The backup state ends before the output is committed, so the engine is back to normal
        // even if committing the file then fails.
        destrava();
        saida.commit();
        // The size recorded is the count of bytes copied, not a fresh look at the file.
        c.tamanho = lidos;
    } catch (const OutputError &e) {
        // Each handler ends the backup state first and swallows any database error from doing so,
        // so the error that stopped the copy is the one reported.
        try {
            destrava();
        } catch (const DbError &) {
        }
        throw Falha(prefixo() + causaGravacao(e) + kNadaAlterado, e.message());
    } catch (const DbError &e) {
        try {
            destrava();
        } catch (const DbError &) {
        }
        throw Falha(prefixo() + e.frase() + kNadaAlterado, e.detalhe());
    } catch (...) {
        try {
            destrava();
        } catch (const DbError &) {
        }
        // Anything else, including a cancel, goes out unchanged once the lock is ended.
        throw;
    }

    const QString descricao = QStringLiteral("data=%1\noperacao=%2\ncompetencia=%3\nusuario=%4\n")
                                  .arg(agora.toString(Qt::ISODate), operacao, c.competencia, c.usuario);
    try {
        OutputFile::save(descricaoDe(c.arquivo), descricao.toUtf8(), OutputFile::Mode::Replace,
                         OutputFile::Readers::OwnerOnly);
    } catch (const OutputError &e) {
        // A copy without its description is removed, so this failure leaves no copy behind.
        QFile::remove(c.arquivo);
        throw Falha(prefixo() + causaGravacao(e) + kNadaAlterado, e.message());
    }

    // The oldest go once the new one is whole.
    const QList<CopiaSeguranca> lista = Lista_Copias_Seguranca(nomeBanco);
    // The fresh list holds the new copy as number 1. With MANTER 3 and three older copies, the
    // oldest is numbered 4 and is removed with its description; failed removals are not checked.
    for (const CopiaSeguranca &velha : lista)
        if (velha.numero > manter) {
            QFile::remove(velha.arquivo);
            QFile::remove(descricaoDe(velha.arquivo));
        }
    c.numero = 1;
    return c;
}

} // namespace pqx
