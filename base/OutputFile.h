#pragma once
// The one writer of the files the program produces. The bytes go to a temporary file beside the
// target; every write, the flush and the sync are checked, and only when all of them succeeded is
// the temporary renamed over the target. A failure leaves no new file and an existing target
// untouched. The database file and the files the program holds open are never written over.
#include <QByteArrayView>
#include <QIODevice>
#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>

namespace pqx {

enum class OutputStep { Refused, Create, Write, Sync, Rename };

// A file that could not be written: which one, at which step and the system's cause.
class OutputError : public std::runtime_error {
public:
    enum class Refusal { None, Database, HeldOpen, Folder };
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

// Registers a file the program holds (the open database, a file being read) for as long as it
// lives; the writer refuses to write over it.
class HeldFile {
public:
    enum class Kind { Database, Open };
    HeldFile(const QString &path, Kind kind);
    ~HeldFile();
    HeldFile(const HeldFile &) = delete;
    HeldFile &operator=(const HeldFile &) = delete;

private:
    quint64 m_token;
};

class OutputFile : public QIODevice {
public:
    enum class Mode { Replace, Append };
    explicit OutputFile(const QString &target);
    ~OutputFile() override; // an uncommitted temporary file is removed

    // Checks the target and creates the temporary file (in Append mode holding the target's
    // current bytes). Throws OutputError.
    void create(Mode mode = Mode::Replace);
    // Writes and throws OutputError at the first failure. QIODevice::write (for QPdfWriter,
    // QTextStream...) records the failure instead, and commit() reports it.
    void put(QByteArrayView bytes);
    // For an outside producer (the backup service, the seal library): what was written so far is
    // flushed and the temporary file is closed; the producer then writes at the returned path.
    QString handOver();
    // Flushes, syncs, closes and renames over the target. Throws OutputError; the target is then
    // untouched and the temporary file gone.
    void commit();
    // Gives up: the temporary file goes, the target stays as it was.
    void cancel();

    const QString &target() const { return m_target; }
    bool failed() const { return m_error != nullptr; }

    // The whole file in one call.
    static void save(const QString &target, QByteArrayView bytes, Mode mode = Mode::Replace);
    // Throws OutputError when `target` may not be written (the database, a held file, a folder).
    static void checkTarget(const QString &target);

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override;

private:
    void fail(OutputStep step, int err);
    bool drain();
    void discard();

    QString m_target, m_temp;
    int m_fd = -1;
    QByteArray m_buffer;
    qint64 m_written = 0;
    bool m_handedOver = false;
    std::unique_ptr<OutputError> m_error;
};

// Tests only: makes a step fail with the given system error, as a full disk or a failing device
// would. The function gets the step, the target and the bytes written so far, and returns the
// error number to fail with or 0. In force for the life of the scope.
using OutputFault = std::function<int(OutputStep step, const QString &target, qint64 written)>;
class OutputFaultScope {
public:
    explicit OutputFaultScope(OutputFault fault);
    ~OutputFaultScope();
    OutputFaultScope(const OutputFaultScope &) = delete;
    OutputFaultScope &operator=(const OutputFaultScope &) = delete;
};

} // namespace pqx
