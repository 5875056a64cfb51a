#pragma once
// The one writer of the files the program produces. The bytes go to a temporary file beside the
// target; every write, the flush and the sync are checked, and only when all of them succeeded is
// the temporary renamed over the target. A failure leaves no new file and an existing target
// untouched. The database file and the files the program holds open are never written over, nor
// a folder, a name without a name (blank, or only an extension) or what is not a regular file (a
// FIFO, a device). A link is written through: the file it points to gets the new bytes.
#include <QByteArrayView>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <stdexcept>

namespace pqx
{

enum class OutputStep { Refused, Create, Write, Sync, Rename };

// A file that could not be written: which one, at which step and the system's cause.
class OutputError : public std::runtime_error
{
public:
    enum class Refusal { None, Database, HeldOpen, Folder, Blank, NotRegular };
    OutputError(const QString &path, OutputStep step, int osError, Refusal refusal = Refusal::None);
    const QString &path() const { return m_path; }
    OutputStep step() const { return m_step; }
    int osError() const { return m_osError; } // errno, 0 for a refusal
    Refusal refusal() const { return m_refusal; }
    // The cause in Portuguese ("o disco está cheio", "é o banco de dados em uso", ...).
    QString cause() const;
    // "Erro na gravação do arquivo: <path> (<cause>)"
    QString message() const;

private:
    QString m_path;
    OutputStep m_step;
    int m_osError;
    Refusal m_refusal;
};

// Marks a folder as one this process is writing in, for as long as it lives: the temporaries
// there are then live, not left by a killed run. Every output file holds one until it is committed
// or given up; so does a producer of its own scratch files there (the restore).
class WritingIn
{
public:
    explicit WritingIn(const QString &folder);
    ~WritingIn();
    WritingIn(const WritingIn &) = delete;
    WritingIn &operator=(const WritingIn &) = delete;

private:
    int m_fd = -1;
};

// Registers a file the program holds (the open database, a file being read) for as long as it
// lives; the writer refuses to write over it.
class HeldFile
{
public:
    enum class Kind { Database, Open };
    HeldFile(const QString &path, Kind kind);
    ~HeldFile();
    HeldFile(const HeldFile &) = delete;
    HeldFile &operator=(const HeldFile &) = delete;

private:
    quint64 m_token;
};

class OutputFile : public QIODevice
{
public:
    enum class Mode { Replace, Append };
    // Who may read a file the writer creates: OwnerOnly for the database, its copies and backups
    // and the keys (0600). A file written over keeps the permissions it had.
    enum class Readers { Everyone, OwnerOnly };
    explicit OutputFile(const QString &target, Readers readers = Readers::Everyone);
    ~OutputFile() override; // an uncommitted temporary file is removed

    // Checks the target and creates the temporary file (in Append mode holding the target's
    // current bytes). Throws OutputError.
    void create(Mode mode = Mode::Replace);
    // Writes and throws OutputError at the first failure. QIODevice::write (for QPdfWriter,
    // QTextStream...) records the failure instead, and commit() reports it.
    void put(QByteArrayView bytes);
    // Appends `size` bytes of the open file `in` from `offset` (which moves past them), copied by
    // the system without passing through the program: a whole database in the time of a cp.
    // Throws OutputError as put() does.
    void putFile(int in, qint64 &offset, qint64 size);
    // For an outside producer (the backup service, the seal library): what was written so far is
    // flushed and the temporary file is closed; the producer then writes at the returned path.
    // Without sync the bytes are not forced to the disk first: a scratch file read at once (the
    // bulk loads), which a crash makes worthless anyway.
    enum class Sync { Yes, No };
    QString handOver(Sync sync = Sync::Yes);
    // The temporary file the bytes go to until the commit (empty before create).
    const QString &temporaryPath() const { return m_temp; }
    // Flushes, syncs, closes and renames over the target. Throws OutputError; the target is then
    // untouched and the temporary file gone.
    void commit();
    // Gives up: the temporary file goes, the target stays as it was.
    void cancel();

    const QString &target() const { return m_target; }
    bool failed() const { return m_error != nullptr; }

    // The whole file in one call.
    static void save(const QString &target, QByteArrayView bytes, Mode mode = Mode::Replace,
                     Readers readers = Readers::Everyone);
    // Throws OutputError when `target` may not be written (the database, a held file, a folder, a
    // blank name, something other than a regular file).
    static void checkTarget(const QString &target);
    // Removes what runs of the program that were killed left in folder: its temporaries, and the
    // files named in also (scratch files of fixed names). Only when no process of the program is
    // writing there, so that a temporary being written is never taken. Never raises.
    static void removeStale(const QString &folder, const QStringList &also = {});
    // Whether a file name is one the writer gives its temporaries: "." + the target's name +
    // ".pqxzel-tmp-" + six letters or digits, beside the target.
    static bool isTemporaryName(const QString &fileName);
    // Creates the folders of path that are missing; for OwnerOnly only their owner may enter them
    // (0700). False when one could not be created.
    static bool createFolders(const QString &path, Readers readers);

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override;

private:
    void fail(OutputStep step, int err);
    bool drain();
    void discard();

    QString m_target, m_temp;
    Readers m_readers;
    int m_mode = -1; // the permissions the file gets, -1 for a new file's default
    QString m_path;  // where the bytes go: the target, or the file a link names
    int m_fd = -1;
    std::unique_ptr<WritingIn> m_writing;
    QByteArray m_buffer;
    qint64 m_written = 0;
    bool m_handedOver = false;
    std::unique_ptr<OutputError> m_error;
};

// Tests only: makes a step fail with the given system error, as a full disk or a failing device
// would. The function gets the step, the target and the bytes written so far, and returns the
// error number to fail with or 0. In force for the life of the scope.
using OutputFault = std::function<int(OutputStep step, const QString &target, qint64 written)>;
class OutputFaultScope
{
public:
    explicit OutputFaultScope(OutputFault fault);
    ~OutputFaultScope();
    OutputFaultScope(const OutputFaultScope &) = delete;
    OutputFaultScope &operator=(const OutputFaultScope &) = delete;
};

} // namespace pqx
