#include "db/core/Database.h"
#include "db/core/EmbeddedEngine.h"
#include "db/core/EngineMessages.h"
#include "base/Encoding.h"
#include "base/OutputFile.h"
#include "db/core/FbStatus.h"
#include "db/core/StopSignals.h"

#include <ibase.h>

using namespace Firebird;

namespace pqx {
namespace fb {

IMaster *master()
{
    static IMaster *m = (Prepara_Motor_Embutido(), fb_get_master_interface());
    return m;
}

void rethrow(const FbException &e, const QString &arquivo)
{
    IStatus *s = e.getStatus();
    char buf[2048];
    master()->getUtilInterface()->formatStatus(buf, sizeof buf, s);
    const QString text = fromAnsi(QByteArray(buf));
    const intptr_t *v = s->getErrors();
    StatusMotor status;
    for (int i = 0; v[i] != isc_arg_end;) {
        switch (v[i]) {
        case isc_arg_gds:
            status.codigos << long(v[i + 1]);
            break;
        case isc_arg_string:
            status.textos << fromAnsi(QByteArray(reinterpret_cast<const char *>(v[i + 1])));
            break;
        case isc_arg_cstring:
            status.textos << fromAnsi(QByteArray(reinterpret_cast<const char *>(v[i + 2]), int(v[i + 1])));
            ++i;
            break;
        case isc_arg_number:
            status.numeros << long(v[i + 1]);
            break;
        case isc_arg_unix:
            if (!status.erroSistema) status.erroSistema = int(v[i + 1]);
            break;
        default:
            break;
        }
        i += 2;
    }
    const long first = status.codigos.isEmpty() ? 0 : status.codigos.first();
    const QString frase = Frase_Status_Motor(status, arquivo);
    for (const long code : status.codigos)
        if (code == isc_lock_conflict || code == isc_deadlock || code == isc_update_conflict)
            throw LockConflictError(frase, text, first);
    throw DbError(frase, text, first);
}

} // namespace fb

namespace {
// Pages the engine keeps in memory (64 MB at 8 KB pages) instead of its default 2,048: the imports
// rewrite tables of hundreds of thousands of rows, and with forced writes every dirty page pushed
// out of a small cache is a synchronous write (an import of 100,000 items took twice as long).
constexpr int kPaginasCache = 8192;

QByteArray dpb(const DbCredentials &c, int pageSize)
{
    return fb::call([&](ThrowStatusWrapper &st) {
        IXpbBuilder *b = fb::master()->getUtilInterface()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
        b->insertString(&st, isc_dpb_user_name, toAnsi(c.user).constData());
        b->insertString(&st, isc_dpb_password, toAnsi(c.password).constData());
        b->insertString(&st, isc_dpb_lc_ctype, "NONE");
        b->insertInt(&st, isc_dpb_num_buffers, kPaginasCache);
        if (pageSize > 0) {
            b->insertInt(&st, isc_dpb_page_size, pageSize);
            b->insertInt(&st, isc_dpb_sql_dialect, 3);
        }
        QByteArray out(reinterpret_cast<const char *>(b->getBuffer(&st)), int(b->getBufferLength(&st)));
        b->dispose();
        return out;
    });
}

// The file behind a database name when it lies on this machine: no host, or the local server.
QString localFile(const QString &name)
{
    const QString server = serverOf(name);
    if (server.isEmpty()) return name;
    const QString bare = server.section(QLatin1Char('/'), 0, 0); // "host/port"
    if (bare.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || bare == QLatin1String("127.0.0.1"))
        return name.mid(server.size() + 1);
    return QString();
}
} // namespace

Database::Database() = default;

Database::~Database() { dropConnectionSilently(); }

IMaster *Database::master() { return fb::master(); }

void Database::open()
{
    if (m_att) return;
    const QByteArray p = dpb(m_cred, 0);
    const QByteArray n = toAnsi(m_name);
    m_att = fb::call([&](ThrowStatusWrapper &st) {
        IProvider *prov = fb::master()->getDispatcher();
        IAttachment *a = prov->attachDatabase(&st, n.constData(), p.size(), reinterpret_cast<const unsigned char *>(p.constData()));
        prov->release();
        return a;
    });
    attached(m_att);
}

void Database::attached(IAttachment *att)
{
    m_att = att;
    const QString file = localFile(m_name);
    m_held = file.isEmpty() ? nullptr : std::make_unique<HeldFile>(file, HeldFile::Kind::Database);
}

void Database::detached()
{
    m_att = nullptr;
    m_held.reset();
}

void Database::create(int pageSize)
{
    if (m_att) close();
    const QByteArray p = dpb(m_cred, pageSize);
    const QByteArray n = toAnsi(m_name);
    m_att = fb::call([&](ThrowStatusWrapper &st) {
        IProvider *prov = fb::master()->getDispatcher();
        IAttachment *a = prov->createDatabase(&st, n.constData(), p.size(), reinterpret_cast<const unsigned char *>(p.constData()));
        prov->release();
        return a;
    });
    attached(m_att);
}

void Database::drop()
{
    if (!m_att) return;
    fb::call([&](ThrowStatusWrapper &st) { m_att->dropDatabase(&st); });
    detached();
}

void Database::close()
{
    if (!m_att) return;
    try {
        fb::call([&](ThrowStatusWrapper &st) { m_att->detach(&st); });
    } catch (...) {
        // detach failed: keep the handle so that the caller can see it still open
        throw;
    }
    detached();
}

bool Database::ping()
{
    if (!m_att) return false;
    try {
        fb::call([&](ThrowStatusWrapper &st) { m_att->ping(&st); });
        return true;
    } catch (const DbError &) {
        return false;
    }
}

void Database::dropConnectionSilently()
{
    if (!m_att) return;
    try {
        fb::call([&](ThrowStatusWrapper &st) { m_att->detach(&st); });
    } catch (const DbError &) {
        m_att->release();
    }
    detached();
}

QString serverOf(const QString &name)
{
    const qsizetype colon = name.indexOf(QLatin1Char(':'));
    if (colon <= 1) return {};
    const QString head = name.left(colon);
    if (head.startsWith(QLatin1Char('/')) || head.contains(QLatin1Char('\\')) || head.startsWith(QLatin1Char('.')))
        return {};
    return head;
}

Transaction::Transaction(Database &db, Acesso acesso) : m_db(db), m_acesso(acesso) {}

Transaction::~Transaction() { rollbackSilently(); }

void Transaction::start()
{
    if (m_tra) return;
    if (!m_db.isOpen()) throw DbError(QStringLiteral("Banco de dados não conectado"));
    const unsigned char tpb[] = {isc_tpb_version3,
                                 static_cast<unsigned char>(m_acesso == Acesso::Leitura ? isc_tpb_read : isc_tpb_write),
                                 isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_nowait};
    m_tra = fb::call([&](ThrowStatusWrapper &st) { return m_db.attachment()->startTransaction(&st, sizeof tpb, tpb); });
}

void Transaction::commit()
{
    if (!m_tra) return;
    if (Commit_Recusado()) throw Cancelado();
    fb::call([&](ThrowStatusWrapper &st) { m_tra->commit(&st); });
    m_tra = nullptr;
}

void Transaction::commitRetaining()
{
    if (!m_tra) return;
    if (Commit_Recusado()) throw Cancelado();
    fb::call([&](ThrowStatusWrapper &st) { m_tra->commitRetaining(&st); });
}

void Transaction::rollback()
{
    if (!m_tra) return;
    fb::call([&](ThrowStatusWrapper &st) { m_tra->rollback(&st); });
    m_tra = nullptr;
}

void Transaction::rollbackSilently()
{
    if (!m_tra) return;
    try {
        rollback();
    } catch (const DbError &) {
        m_tra->release();
        m_tra = nullptr;
    }
}

ITransaction *Transaction::handle()
{
    if (!m_tra) start();
    return m_tra;
}

} // namespace pqx
