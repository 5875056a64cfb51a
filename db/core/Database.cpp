#include "db/core/Database.h"
#include "db/core/Attachments.h"
#include "db/core/EmbeddedEngine.h"
#include "db/core/EngineMessages.h"
#include "db/core/Pendencias.h"
#include "base/Encoding.h"
#include "base/OutputFile.h"
#include "db/core/FbStatus.h"
#include "db/core/StopSignals.h"

#include <ibase.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <set>
#include <thread>

using namespace Firebird;

namespace pqx
{
namespace fb
{

IMaster *master()
{
    static IMaster *m = (Prepara_Motor_Embutido(), fb_get_master_interface());
    return m;
}

namespace
{
// The errno whose system text this is; 0 when none.
int erroDoTexto(const QString &texto)
{
    for (int e = 1; e < 134; ++e)
        if (texto == QString::fromLocal8Bit(std::strerror(e))) return e;
    return 0;
}
} // namespace

void rethrow(const FbException &e, const QString &arquivo)
{
    IStatus *s = e.getStatus();
    char buf[2048];
    master()->getUtilInterface()->formatStatus(buf, sizeof buf, s);
    const QString text = fromAnsi(QByteArray(buf));
    const intptr_t *v = s->getErrors();
    StatusMotor status;
    QStringList interpretados;
    for (int i = 0; v[i] != isc_arg_end;) {
        switch (v[i]) {
        case isc_arg_gds:
            status.codigos << long(v[i + 1]);
            status.numeros << QList<long>();
            break;
        case isc_arg_string:
            status.textos << fromAnsi(QByteArray(reinterpret_cast<const char *>(v[i + 1])));
            break;
        case isc_arg_cstring:
            status.textos << fromAnsi(QByteArray(reinterpret_cast<const char *>(v[i + 2]), int(v[i + 1])));
            ++i;
            break;
        case isc_arg_number:
            if (!status.numeros.isEmpty()) status.numeros.last() << long(v[i + 1]);
            break;
        case isc_arg_unix:
            if (!status.erroSistema) status.erroSistema = int(v[i + 1]);
            break;
        case isc_arg_interpreted:
            interpretados << fromAnsi(QByteArray(reinterpret_cast<const char *>(v[i + 1])));
            break;
        default:
            break;
        }
        i += 2;
    }
    // A server sends the system's error as its text, not its number: the number is found again
    // from the text, so that the sentence can say the cause in Portuguese.
    for (const QString &t : interpretados + status.textos)
        if (!status.erroSistema) status.erroSistema = erroDoTexto(t);
    // A statement stopped by Database::cancelRunning (a stop signal): the work is cancelled, not failed.
    if (status.codigos.contains(long(isc_cancelled))) throw Cancelado();
    const long first = status.codigos.isEmpty() ? 0 : status.codigos.first();
    const QString frase = Frase_Status_Motor(status, arquivo);
    for (const long code : status.codigos)
        if (code == isc_lock_conflict || code == isc_deadlock || code == isc_update_conflict)
            throw LockConflictError(frase, text, first);
    for (const long code : status.codigos) {
        if (code == isc_net_read_err || code == isc_net_write_err || code == isc_conn_lost ||
            code == isc_att_shutdown || code == isc_shutdown)
            throw ConnectionLostError(frase, text, first);
        if (code == isc_unique_key_violation || code == isc_no_dup) throw DuplicateKeyError(frase, text, first);
    }
    throw DbError(frase, text, first);
}

} // namespace fb

namespace
{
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
        if (!c.role.isEmpty()) b->insertString(&st, isc_dpb_sql_role_name, toAnsi(c.role).constData());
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

namespace
{
std::mutex g_observerMutex;
std::function<void(int, int)> g_waitObserver;
std::atomic<bool> g_attachAbandoned{false};
std::atomic<int> g_esperaSegundos{30};

// The attach runs on a thread of its own: the engine blocks in it, without a time limit or a way to
// interrupt it, while another process holds the file and does not answer its lock requests.
struct Attach {
    std::mutex m;
    std::condition_variable cv;
    bool done = false, abandoned = false;
    IAttachment *att = nullptr;
    std::exception_ptr error;
};
} // namespace

// The attachments open in this process, for a stop signal to cancel what they run. Removed under
// the same lock before they are detached, so a cancel never reaches a detached one.
static std::mutex g_liveMutex;
static std::set<IAttachment *> g_live;

void Cancela_Operacoes()
{
    std::lock_guard l(g_liveMutex);
    for (IAttachment *a : g_live) {
        try {
            fb::call([&](ThrowStatusWrapper &st) { a->cancelOperation(&st, fb_cancel_raise); });
        } catch (...) {
            // nothing running, or the connection is gone: nothing to stop
        }
    }
}

void Ao_Esperar_Conexao(std::function<void(int, int)> observer)
{
    std::lock_guard l(g_observerMutex);
    g_waitObserver = std::move(observer);
}

bool Conexao_Abandonada() { return g_attachAbandoned.load(); }

void Define_Espera_Conexao(int segundos) { g_esperaSegundos = std::max(1, segundos); }

void Database::open()
{
    if (m_att) return;
    const QByteArray p = dpb(m_cred, 0);
    const QByteArray n = toAnsi(m_name);
    auto job = std::make_shared<Attach>();
    std::thread([job, p, n] {
        IAttachment *a = nullptr;
        std::exception_ptr error;
        try {
            a = fb::call([&](ThrowStatusWrapper &st) {
                IProvider *prov = fb::master()->getDispatcher();
                IAttachment *att = prov->attachDatabase(&st, n.constData(), p.size(),
                                                        reinterpret_cast<const unsigned char *>(p.constData()));
                prov->release();
                return att;
            });
        } catch (...) {
            error = std::current_exception();
        }
        std::lock_guard l(job->m);
        if (job->abandoned) {
            if (a) { // nobody waits for it any more
                try {
                    fb::call([&](ThrowStatusWrapper &st) { a->detach(&st); });
                } catch (...) {
                    a->release();
                }
            }
            return;
        }
        job->att = a;
        job->error = error;
        job->done = true;
        job->cv.notify_all();
    }).detach();

    using namespace std::chrono;
    const auto start = steady_clock::now();
    const int limit = g_esperaSegundos.load();
    int told = 0;
    std::unique_lock l(job->m);
    while (!job->cv.wait_for(l, milliseconds(100), [&] { return job->done; })) {
        const int waited = int(duration_cast<seconds>(steady_clock::now() - start).count());
        const bool signal = Sinal_Recebido() != 0;
        if (signal || waited >= limit) {
            job->abandoned = true;
            g_attachAbandoned = true;
            if (signal) throw AttachAbandoned(QStringLiteral("Operação cancelada"));
            throw AttachAbandoned(QStringLiteral("o banco está em uso por outro processo que não responde"));
        }
        if (waited > told) {
            told = waited;
            std::lock_guard o(g_observerMutex);
            if (g_waitObserver) g_waitObserver(waited, limit);
        }
    }
    if (job->error) std::rethrow_exception(job->error);
    attached(job->att);
}

void Database::attached(IAttachment *att)
{
    m_att = att;
    {
        std::lock_guard l(g_liveMutex);
        g_live.insert(att);
    }
    const QString file = localFile(m_name);
    m_held = file.isEmpty() ? nullptr : std::make_unique<HeldFile>(file, HeldFile::Kind::Database);
}

void Database::detached()
{
    {
        std::lock_guard l(g_liveMutex);
        g_live.erase(m_att);
    }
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
        IAttachment *a =
            prov->createDatabase(&st, n.constData(), p.size(), reinterpret_cast<const unsigned char *>(p.constData()));
        prov->release();
        return a;
    });
    attached(m_att);
}

void Database::drop()
{
    if (!m_att) return;
    std::lock_guard l(g_liveMutex); // no cancel while the attachment goes
    fb::call([&](ThrowStatusWrapper &st) { m_att->dropDatabase(&st); });
    g_live.erase(m_att);
    m_att = nullptr;
    m_held.reset();
}

void Database::close()
{
    if (!m_att) return;
    {
        std::lock_guard l(g_liveMutex); // no cancel while the attachment goes
        // detach failed: the handle stays, so that the caller can see it still open
        fb::call([&](ThrowStatusWrapper &st) { m_att->detach(&st); });
        g_live.erase(m_att);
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
    } catch (const Cancelado &) {
        return false;
    }
}

void Database::dropConnectionSilently()
{
    if (!m_att) return;
    {
        std::lock_guard l(g_liveMutex);
        const auto detach = [&] { fb::call([&](ThrowStatusWrapper &st) { m_att->detach(&st); }); };
        try {
            try {
                detach();
            } catch (const Cancelado &) {
                detach(); // a cancel that came between statements fails the first call only
            }
        } catch (const DbError &) {
            m_att->release();
        } catch (const Cancelado &) {
            m_att->release();
        }
        g_live.erase(m_att);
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
    if (!m_tra) {
        Descarta_Pendencias(*this); // nothing was written
        return;
    }
    if (Commit_Recusado()) throw Cancelado();
    Conclui_Pendencias(*this);
    fb::call([&](ThrowStatusWrapper &st) { m_tra->commit(&st); });
    m_tra = nullptr;
    Descarta_Pendencias(*this);
}

void Transaction::commitRetaining()
{
    if (!m_tra) {
        Descarta_Pendencias(*this);
        return;
    }
    if (Commit_Recusado()) throw Cancelado();
    Conclui_Pendencias(*this);
    fb::call([&](ThrowStatusWrapper &st) { m_tra->commitRetaining(&st); });
    Descarta_Pendencias(*this);
}

void Transaction::rollback()
{
    Descarta_Pendencias(*this);
    if (!m_tra) return;
    fb::call([&](ThrowStatusWrapper &st) { m_tra->rollback(&st); });
    m_tra = nullptr;
}

void Transaction::rollbackSilently()
{
    Descarta_Pendencias(*this);
    if (!m_tra) return;
    try {
        try {
            rollback();
        } catch (const Cancelado &) {
            rollback(); // a cancel that came between statements fails the first call only
        }
    } catch (const DbError &) {
        m_tra->release();
        m_tra = nullptr;
    } catch (const Cancelado &) {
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
