/*
 * Writes each output file to a hidden temporary beside its target and renames it over the target
 * only after every step has succeeded. create() checks the target, sweeps stale temporaries, marks
 * the folder with a WritingIn and makes the temporary. Writes collect in m_buffer and drain()
 * sends them to the system in chunks; handOver() lets an outside producer finish the file, and
 * commit() syncs, rechecks the target and renames. The first failure is kept in m_error, and put,
 * putFile, handOver and commit throw it after discard() has removed the temporary. Two
 * process-wide lists, each under its own mutex, are shared by all writers: the held files that
 * checkTarget refuses, and the test fault hook consulted before each create, write, sync and
 * rename.
 */
#include "base/OutputFile.h"
#include "base/FileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

namespace pqx
{

namespace
{

// Bytes gathered before one system write: a listing of 100,000 short lines is not 100,000 calls.
constexpr qsizetype kChunk = 256 * 1024;

struct Held {
    // Identifies one registration, so a destructor removes only its own entry even when the same
    // file is held twice.
    quint64 token;
    // Matched together with path: the id catches another spelling of the same file, the path
    // catches a file that did not yet exist at registration.
    fs::FileId id;
    QString path;
    HeldFile::Kind kind;
};

std::mutex g_heldMutex;
std::vector<Held> g_held;
quint64 g_nextToken = 1;

std::mutex g_faultMutex;
OutputFault g_fault;

// 0 when no hook is set. A nonzero return is used in place of the real step, so the system call is
// then skipped.
int injected(OutputStep step, const QString &target, qint64 written)
{
    std::lock_guard lock(g_faultMutex);
    return g_fault ? g_fault(step, target, written) : 0;
}

QString absolute(const QString &path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

} // namespace

namespace
{
// A refusal's own text takes precedence over osError; refusals pass osError 0, and only
// Refusal::None falls back to strerror.
QString causa(int osError, OutputError::Refusal refusal)
{
    switch (refusal) {
    case OutputError::Refusal::Database:
        return QStringLiteral("é o arquivo do banco de dados em uso");
    case OutputError::Refusal::HeldOpen:
        return QStringLiteral("o arquivo está aberto pelo programa");
    case OutputError::Refusal::Folder:
        return QStringLiteral("é uma pasta");
    case OutputError::Refusal::Blank:
        return QStringLiteral("o nome do arquivo está em branco");
    case OutputError::Refusal::NotRegular:
        return QStringLiteral("não é um arquivo comum: é um FIFO, um dispositivo ou um atalho para nada");
    case OutputError::Refusal::None:
        break;
    }
    return QString::fromLocal8Bit(std::strerror(osError));
}

QString mensagem(const QString &path, int osError, OutputError::Refusal refusal)
{
    return QStringLiteral("Erro na gravação do arquivo: ") + path + QStringLiteral(" (") + causa(osError, refusal) +
           QLatin1Char(')');
}
} // namespace

// what() says what message() says, for whoever catches it as a std::exception.
OutputError::OutputError(const QString &path, OutputStep step, int osError, Refusal refusal)
    : std::runtime_error(mensagem(path, osError, refusal).toStdString()), m_path(path), m_step(step),
      m_osError(osError), m_refusal(refusal)
{
}

QString OutputError::cause() const { return causa(m_osError, m_refusal); }

QString OutputError::message() const { return mensagem(m_path, m_osError, m_refusal); }

HeldFile::HeldFile(const QString &path, Kind kind)
{
    std::lock_guard lock(g_heldMutex);
    m_token = g_nextToken++;
    // The id is taken now; a file created at this path later is still matched by its absolute
    // path.
    g_held.push_back({m_token, fs::fileId(path), absolute(path), kind});
}

HeldFile::~HeldFile()
{
    std::lock_guard lock(g_heldMutex);
    std::erase_if(g_held, [this](const Held &h) { return h.token == m_token; });
}

OutputFaultScope::OutputFaultScope(OutputFault fault)
{
    std::lock_guard lock(g_faultMutex);
    // Scopes do not stack: each one replaces the hook, and any scope's end clears it.
    g_fault = std::move(fault);
}

OutputFaultScope::~OutputFaultScope()
{
    std::lock_guard lock(g_faultMutex);
    g_fault = nullptr;
}

WritingIn::WritingIn(const QString &folder)
{
    // Where no lock can be taken (some network file systems) nothing is cleared either.
    fs::lock(folder, false, true, m_fd);
}

WritingIn::~WritingIn()
{
    // m_fd stays -1 unless fs::lock hands back a descriptor; closing that descriptor ends the
    // mark.
    if (m_fd >= 0) fs::close(m_fd);
}

bool OutputFile::isTemporaryName(const QString &fileName)
{
    // Matches the names create() builds, such as ".RELATORIO.TXT.pqxzel-tmp-a1B2c3"; no other file
    // is ever swept for this pattern.
    static const QRegularExpression name(QStringLiteral("^\\..+\\.pqxzel-tmp-[A-Za-z0-9]{6}$"));
    return name.match(fileName).hasMatch();
}

void OutputFile::removeStale(const QString &folder, const QStringList &also)
{
    int fd = -1;
    // When the lock cannot be had, nothing is removed and the call returns quietly. Names in also
    // are removed by exact file name.
    if (fs::lock(folder, true, false, fd) != 0) return;
    const QDir dir(folder);
    for (const QFileInfo &fi : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
        if (isTemporaryName(fi.fileName()) || also.contains(fi.fileName())) QFile::remove(fi.absoluteFilePath());
    fs::close(fd);
}

bool OutputFile::createFolders(const QString &path, Readers readers)
{
    return fs::makeFolders(QDir::cleanPath(QFileInfo(path).absoluteFilePath()),
                           readers == Readers::OwnerOnly ? 0700 : 0777) == 0;
}

void OutputFile::checkTarget(const QString &target)
{
    const QFileInfo fi(target);
    if (fi.isDir()) throw OutputError(target, OutputStep::Refused, 0, OutputError::Refusal::Folder);
    // ".PQX" or " .PQX" is what a folder or a blank name becomes once an extension is added.
    const QString name = target.mid(target.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if ((dot < 0 ? name : name.left(dot)).trimmed().isEmpty())
        throw OutputError(target, OutputStep::Refused, 0, OutputError::Refusal::Blank);
    const fs::Kind kind = fs::kind(target);
    // A missing target that is still a link is a link pointing at nothing, and is refused with the
    // FIFOs and devices.
    if ((kind != fs::Kind::Missing && kind != fs::Kind::Regular) || (kind == fs::Kind::Missing && fi.isSymLink()))
        throw OutputError(target, OutputStep::Refused, 0, OutputError::Refusal::NotRegular);
    const fs::FileId id = fs::fileId(target);
    const QString path = absolute(target);
    std::lock_guard lock(g_heldMutex);
    for (const Held &h : g_held)
        if ((id.valid && id == h.id) || path == h.path)
            throw OutputError(target, OutputStep::Refused, 0,
                              h.kind == HeldFile::Kind::Database ? OutputError::Refusal::Database
                                                                 : OutputError::Refusal::HeldOpen);
}

OutputFile::OutputFile(const QString &target, Readers readers) : m_target(target), m_readers(readers) {}

// An OutputFile dropped without a commit leaves no temporary behind.
OutputFile::~OutputFile() { discard(); }

void OutputFile::create(Mode mode)
{
    checkTarget(m_target);
    QByteArray existing;
    // Append reads the whole target into memory and copies it into the temporary below, so the
    // target stays unchanged until commit.
    if (mode == Mode::Append && QFileInfo::exists(m_target)) {
        QFile in(m_target);
        if (!in.open(QIODevice::ReadOnly)) throw OutputError(m_target, OutputStep::Create, EACCES);
        existing = in.readAll();
        if (in.error() != QFileDevice::NoError) throw OutputError(m_target, OutputStep::Create, EIO);
    }
    // Through a link, so that the link stays and its file gets the bytes.
    m_path = QFileInfo(m_target).isSymLink() ? QFileInfo(m_target).canonicalFilePath() : m_target;
    const QFileInfo fi(m_path);
    const QString folder = fi.absolutePath();
    removeStale(folder);
    m_writing = std::make_unique<WritingIn>(folder);
    const QString pattern =
        fi.absoluteDir().filePath(QLatin1Char('.') + fi.fileName() + QStringLiteral(".pqxzel-tmp-XXXXXX"));
    // A file written over keeps its own permissions; only a new OwnerOnly file is given 0600, and
    // otherwise -1 leaves the default.
    m_mode = fs::modeOf(m_path);
    if (m_mode < 0 && m_readers == Readers::OwnerOnly) m_mode = 0600;
    int err = injected(OutputStep::Create, m_target, 0);
    if (err == 0) err = fs::createUnique(pattern, m_path, m_fd, m_temp, m_mode);
    if (err != 0) {
        m_fd = -1;
        // Releases the folder mark, so a failed create leaves nothing marked as being written.
        m_writing.reset();
        throw OutputError(m_target, OutputStep::Create, err);
    }
    // Resets everything a previous failed or discarded run left, so the same object can create
    // again.
    m_buffer.clear();
    m_written = 0;
    m_error.reset();
    m_handedOver = false;
    // Unbuffered: m_buffer is the only buffer between writes and the descriptor.
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    if (!existing.isEmpty()) put(existing);
}

void OutputFile::fail(OutputStep step, int err)
{
    // Only the first failure is kept; later ones leave it as it is, and errorString() reports it
    // to QIODevice users.
    if (!m_error) m_error = std::make_unique<OutputError>(m_target, step, err);
    setErrorString(m_error->message());
}

bool OutputFile::drain()
{
    if (m_error) return false;
    if (m_buffer.isEmpty()) return true;
    // The hook is given the size the file would reach after this write.
    int err = injected(OutputStep::Write, m_target, m_written + m_buffer.size());
    if (err == 0) err = fs::writeAll(m_fd, m_buffer.constData(), m_buffer.size());
    if (err != 0) {
        fail(OutputStep::Write, err);
        return false;
    }
    m_written += m_buffer.size();
    m_buffer.clear();
    return true;
}

qint64 OutputFile::writeData(const char *data, qint64 size)
{
    if (m_error || m_fd < 0 || m_handedOver) {
        if (!m_error) fail(OutputStep::Write, EBADF);
        return -1;
    }
    m_buffer.append(data, size);
    // 100,000 lines of 40 bytes, 4,000,000 bytes in all, reach the system in about sixteen writes;
    // once an error is kept, every later write returns -1.
    if (m_buffer.size() >= kChunk && !drain()) return -1;
    return size;
}

void OutputFile::put(QByteArrayView bytes)
{
    if (QIODevice::write(bytes.data(), bytes.size()) != bytes.size() || m_error) {
        if (!m_error) fail(OutputStep::Write, EBADF);
        // The error is copied out before discard(), so the caller gets it with the temporary
        // already gone.
        const OutputError e = *m_error;
        discard();
        throw e;
    }
}

void OutputFile::putFile(int in, qint64 &offset, qint64 size)
{
    if (m_fd < 0 || m_handedOver) fail(OutputStep::Write, EBADF);
    // Buffered bytes go first so the file keeps its order; when m_fd is closed, the fail() above
    // makes drain() return false.
    if (drain()) {
        int err = injected(OutputStep::Write, m_target, m_written + size);
        if (err == 0) err = fs::copyRange(in, offset, m_fd, size);
        if (err != 0)
            fail(OutputStep::Write, err);
        else
            m_written += size;
    }
    if (m_error) {
        const OutputError e = *m_error;
        discard();
        throw e;
    }
}

QString OutputFile::handOver(Sync sync)
{
    if (!m_error && drain()) {
        const int err = sync == Sync::Yes ? fs::syncAndClose(m_fd) : fs::close(m_fd);
        m_fd = -1;
        if (err != 0) fail(OutputStep::Sync, err);
    }
    if (m_error) {
        const OutputError e = *m_error;
        discard();
        throw e;
    }
    // From here on writeData refuses, and the producer writes at m_temp itself.
    m_handedOver = true;
    return m_temp;
}

void OutputFile::commit()
{
    // An empty m_temp means create() never succeeded, or the file was already committed or
    // discarded.
    if (m_temp.isEmpty()) throw OutputError(m_target, OutputStep::Create, EBADF);
    // Own descriptor: synced and closed here. A handed-over file is synced by path instead, since
    // its descriptor is already closed.
    if (!m_handedOver && drain()) {
        int err = injected(OutputStep::Sync, m_target, m_written);
        const int closed = fs::syncAndClose(m_fd);
        m_fd = -1;
        if (err == 0) err = closed;
        if (err != 0) fail(OutputStep::Sync, err);
    } else if (m_handedOver && !m_error) {
        int err = injected(OutputStep::Sync, m_target, m_written);
        if (err == 0) err = fs::syncPath(m_temp);
        if (err != 0) fail(OutputStep::Sync, err);
        // The producer made the file anew with its own permissions; one of a server is not ours to change.
        if (m_mode >= 0) fs::setMode(m_temp, m_mode);
    }
    if (!m_error) {
        // The target may have become the database or a held file while the bytes were written.
        try {
            checkTarget(m_target);
        } catch (const OutputError &e) {
            m_error = std::make_unique<OutputError>(e);
        }
    }
    if (!m_error) {
        int err = injected(OutputStep::Rename, m_target, m_written);
        if (err == 0) err = fs::replace(m_temp, m_path);
        if (err != 0) fail(OutputStep::Rename, err);
    }
    if (m_error) {
        const OutputError e = *m_error;
        discard();
        throw e;
    }
    // Cleared before close so that a later discard() or the destructor has nothing left to remove.
    m_temp.clear();
    m_writing.reset();
    QIODevice::close();
    // The rename itself reaches the disk with its folder; a failure here loses nothing written.
    fs::syncFolder(QFileInfo(m_path).absolutePath());
}

void OutputFile::cancel() { discard(); }

void OutputFile::discard()
{
    // Each step checks its own state, so this can run any number of times; m_error is kept, so
    // failed() still reports.
    if (m_fd >= 0) {
        fs::close(m_fd);
        m_fd = -1;
    }
    if (!m_temp.isEmpty()) {
        QFile::remove(m_temp);
        m_temp.clear();
    }
    m_buffer.clear();
    m_writing.reset();
    if (isOpen()) QIODevice::close();
}

void OutputFile::save(const QString &target, QByteArrayView bytes, Mode mode, Readers readers)
{
    // If put or commit throws, the temporary is already removed and f's destructor finds nothing
    // to do.
    OutputFile f(target, readers);
    f.create(mode);
    f.put(bytes);
    f.commit();
}

} // namespace pqx
