/*
 * Wraps all-or-nothing work on a local database file: the constructor disconnects the data module,
 * locks the file, streams it into an output writer beside it and connects the data module to that
 * copy. putInPlace closes the copy, commits the writer over the original and reconnects to the
 * original name, while discard drops the copy, releases the lock and reconnects to the original.
 * The lock descriptor and the data module's current database name are the shared state discard
 * reads to know what still needs undoing.
 */
#include "db/core/DatabaseCopy.h"
#include "base/FileSystem.h"
#include "base/OutputFile.h"
#include "db/core/DataModule.h"
#include "db/core/DbError.h"

#include <QFile>
#include <QThread>

#include <cerrno>
#include <cstring>

namespace pqx
{

namespace
{
const QString kComoEstava = QStringLiteral("o banco de dados ficou como estava.");

QString causa(int erro) { return QString::fromLocal8Bit(std::strerror(erro)); }
} // namespace

bool DatabaseCopy::possible(const QString &databaseName)
{
    return !databaseName.isEmpty() && serverOf(databaseName).isEmpty();
}

DatabaseCopy::DatabaseCopy(DataModule &dm) : m_dm(dm), m_database(dm.db().name())
{
    m_dm.Desconecta_Banco();
    // The engine lets go of the file a moment after the last detach of this process.
    int err = 0;
    // Up to 20 tries 100 ms apart, about two seconds, only while the lock reports EWOULDBLOCK; any
    // other error ends the loop at once.
    for (int attempt = 0; attempt < 20; ++attempt) {
        err = fs::lock(m_database, true, false, m_lock);
        if (err != EWOULDBLOCK) break;
        QThread::msleep(100);
    }
    // The data module is put back on the original before raising, as the header promises.
    if (err != 0) {
        reconnect();
        if (err == EWOULDBLOCK)
            throw DbError(QStringLiteral("O banco de dados %1 está em uso por outro usuário ou programa. Feche-os e "
                                         "tente novamente; ")
                              .arg(m_database) +
                          kComoEstava);
        throw DbError(QStringLiteral("Não foi possível abrir o banco de dados %1 (%2); ").arg(m_database, causa(err)) +
                      kComoEstava);
    }
    try {
        m_copy = std::make_unique<OutputFile>(m_database, OutputFile::Readers::OwnerOnly);
        m_copy->create();
        QFile in(m_database);
        if (!in.open(QIODevice::ReadOnly)) throw OutputError(m_database, OutputStep::Create, EACCES);
        QByteArray chunk;
        // Reads 4 MiB (4 << 20 bytes) at a time; a read error also returns an empty chunk, so it
        // is told apart from the end of the file just below.
        while (!(chunk = in.read(4 << 20)).isEmpty())
            m_copy->put(chunk);
        if (in.error() != QFileDevice::NoError) throw OutputError(m_database, OutputStep::Write, EIO);
        // The path handOver returns becomes the data module's name, so Conecta_Banco attaches to
        // the copy, not the original.
        const QString copy = m_copy->handOver();
        m_dm.db().setName(copy);
        if (!m_dm.Conecta_Banco())
            throw DbError(QStringLiteral("Não foi possível abrir a cópia do banco de dados %1; ").arg(copy) +
                              kComoEstava,
                          m_dm.lastError(), 0);
    } catch (const OutputError &e) {
        discard();
        throw DbError(QStringLiteral("Não foi possível copiar o banco de dados: ") + e.message() +
                      QStringLiteral("; ") + kComoEstava);
    } catch (...) {
        discard();
        throw;
    }
}

DatabaseCopy::~DatabaseCopy() { discard(); }

void DatabaseCopy::reconnect()
{
    m_dm.db().setName(m_database);
    m_dm.Conecta_Banco();
}

void DatabaseCopy::discard()
{
    // A name other than the original means the data module is on the copy and must let go of it
    // before the copy is removed.
    if (m_dm.db().name() != m_database) m_dm.Desconecta_Banco();
    m_copy.reset();
    // While the lock is held, releasing it comes before reconnecting; after a successful
    // putInPlace both branches find nothing to do.
    if (m_lock >= 0) {
        fs::close(m_lock);
        m_lock = -1;
        reconnect();
    } else if (!m_dm.db().isOpen()) {
        reconnect();
    }
}

void DatabaseCopy::putInPlace()
{
    if (!m_copy) throw DbError(QStringLiteral("Cópia do banco de dados já descartada; ") + kComoEstava);
    // The copy must be detached before commit renames it over the original.
    if (!m_dm.Desconecta_Banco()) {
        const QString erro = m_dm.lastError();
        discard();
        throw DbError(QStringLiteral("Não foi possível fechar a cópia do banco de dados; ") + kComoEstava, erro, 0);
    }
    try {
        m_copy->commit();
    } catch (const OutputError &e) {
        discard();
        throw DbError(QStringLiteral("Não foi possível pôr a cópia no lugar do banco de dados: ") + e.message() +
                      QStringLiteral("; ") + kComoEstava);
    }
    // Lock released before reconnecting, so the attach to the renamed file is not kept out.
    m_copy.reset();
    fs::close(m_lock);
    m_lock = -1;
    m_dm.db().setName(m_database);
    if (!m_dm.Conecta_Banco())
        throw DbError(QStringLiteral("O banco de dados %1 foi substituído, mas não pôde ser reaberto.").arg(m_database),
                      m_dm.lastError(), 0);
}

} // namespace pqx
