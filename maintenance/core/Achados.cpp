/*
 * Keeps the findings in a temporary file as length-prefixed UTF-8 records, with a 64 KiB write
 * buffer in front of it. The file is created only when the buffer is first written out. Dados
 * holds the file, the buffer and the index of the byte offset of every 256th finding, and is
 * shared between copies. append() gives a copy its own file before it grows. pagina() writes the
 * buffer out, reads the whole indexed stretch that covers the page and decodes it, and the
 * iterator reads one such stretch at a time.
 */
#include "maintenance/core/Achados.h"

#include <QDir>
#include <QTemporaryFile>
#include <cstring>
#include <vector>

namespace pqx
{

namespace
{
// Findings per entry of the page index, and bytes gathered before a write.
constexpr qint64 kPasso = 256;
// 1 << 16 = 65536 bytes. A buffer that reaches this after an append is written out.
constexpr qsizetype kBuffer = 1 << 16;

// Each field is a 4-byte length in native byte order followed by that many UTF-8 bytes, with no
// terminator, so le() can read it back only in the same order.
void campo(QByteArray &out, const QString &s)
{
    const QByteArray b = s.toUtf8();
    const quint32 n = quint32(b.size());
    out.append(reinterpret_cast<const char *>(&n), sizeof n);
    out.append(b);
}

// Expects p to point at the start of a field written by campo. It moves p past the length and the
// bytes, so successive calls walk a record.
QString le(const char *&p)
{
    quint32 n;
    std::memcpy(&n, p, sizeof n);
    p += sizeof n;
    const QString s = QString::fromUtf8(p, qsizetype(n));
    p += n;
    return s;
}
} // namespace

// Shared through a shared_ptr by every copy of a ListaAchados until append() splits them.
struct ListaAchados::Dados {
    // QTemporaryFile replaces XXXXXX with a unique name. It is not opened here, so a list whose
    // findings all stay in the buffer never creates a file.
    QTemporaryFile arquivo{QDir::tempPath() + QStringLiteral("/pqxzel-achados-XXXXXX")};
    QByteArray buffer;          // written at the end of the file when full or before a reading
    qint64 gravados = 0;        // bytes in the file
    // Entry k is the offset of finding k * 256, counting bytes still in the buffer. Findings 0 to
    // 255 use entry 0 and finding 256 starts entry 1.
    std::vector<qint64> indice; // offset of findings 0, kPasso, 2 kPasso, ...
    qint64 total = 0, avisos = 0;

    void falha() const
    {
        throw ErroAchados(QStringLiteral("Erro na gravação do arquivo: ") +
                          QDir::toNativeSeparators(arquivo.fileName()) + QStringLiteral(" (") + arquivo.errorString() +
                          QLatin1Char(')'));
    }
    void descarrega()
    {
        if (buffer.isEmpty()) return;
        if (!arquivo.isOpen() && !arquivo.open()) falha();
        // The seek to gravados is needed every time, because trecho leaves the position wherever
        // its last read ended.
        if (!arquivo.seek(gravados) || arquivo.write(buffer) != buffer.size()) falha();
        gravados += buffer.size();
        buffer.clear();
    }
    // The bytes of findings first to last (of one stretch of the index).
    QByteArray trecho(qint64 first, qint64 last)
    {
        descarrega();
        // For first = 300 and last = 700, de is indice[1], the offset of finding 256, and ate is
        // indice[3], the offset of finding 768, or gravados when there is no entry 3.
        const qint64 de = indice[size_t(first / kPasso)];
        const qint64 ate = size_t(last / kPasso + 1) < indice.size() ? indice[size_t(last / kPasso + 1)] : gravados;
        if (!arquivo.seek(de)) falha();
        const QByteArray b = arquivo.read(ate - de);
        if (b.size() != ate - de) falha();
        return b;
    }
};

ListaAchados::ListaAchados() : d(std::make_shared<Dados>()) {}

void ListaAchados::append(const Achado &a)
{
    // Shared state is split only on append, so every reader keeps seeing exactly the findings it
    // had when it was copied.
    if (d.use_count() > 1) {
        // A copy shares the findings until one of them grows: that one takes its own file.
        auto novo = std::make_shared<Dados>();
        // The shared buffer is written out first, so copying the file alone carries every finding,
        // and the new empty buffer matches.
        d->descarrega();
        if (d->gravados > 0) {
            if (!novo->arquivo.open()) novo->falha();
            if (!d->arquivo.seek(0)) d->falha();
            for (qint64 resta = d->gravados; resta > 0;) {
                const QByteArray b = d->arquivo.read(std::min<qint64>(resta, kBuffer));
                if (b.isEmpty()) d->falha();
                if (novo->arquivo.write(b) != b.size()) novo->falha();
                resta -= b.size();
            }
        }
        novo->gravados = d->gravados;
        novo->indice = d->indice;
        novo->total = d->total;
        novo->avisos = d->avisos;
        d = std::move(novo);
    }
    // The offset is taken before the fields are added. Buffered bytes count because they land at
    // gravados when written out.
    if (d->total % kPasso == 0) d->indice.push_back(d->gravados + d->buffer.size());
    QByteArray &b = d->buffer;
    for (const QString *s : {&a.financ, &a.unidade, &a.procedimento, &a.descricao, &a.mensagem})
        campo(b, *s);
    b.append(a.aviso ? '1' : '0');
    ++d->total;
    if (a.aviso) ++d->avisos;
    if (b.size() >= kBuffer) d->descarrega();
}

qint64 ListaAchados::size() const { return d->total; }
qint64 ListaAchados::avisos() const { return d->avisos; }

QList<Achado> ListaAchados::pagina(qint64 first, qint64 n) const
{
    QList<Achado> out;
    // A negative or past-the-end first, or a non-positive n, gives an empty list. A const read may
    // still write out the buffer and throw ErroAchados.
    if (first < 0 || n <= 0 || first >= d->total) return out;
    // Clamped to the last finding: first 990, n 50 and total 1000 give last 999.
    const qint64 last = std::min(d->total, first + n) - 1;
    const QByteArray b = d->trecho(first, last);
    const char *p = b.constData();
    out.reserve(last - first + 1);
    // Decoding starts at the stretch start that trecho returned, so findings before first are read
    // and dropped. For first 300 that is findings 256 to 299.
    for (qint64 i = first / kPasso * kPasso; i <= last; ++i) {
        Achado a;
        a.financ = le(p), a.unidade = le(p), a.procedimento = le(p), a.descricao = le(p), a.mensagem = le(p);
        a.aviso = *p++ == '1';
        if (i >= first) out.append(std::move(a));
    }
    return out;
}

Achado ListaAchados::at(qint64 i) const
{
    const QList<Achado> p = pagina(i, 1);
    // An index out of range gives a default Achado rather than an error.
    return p.isEmpty() ? Achado{} : p.first();
}

const Achado &ListaAchados::const_iterator::operator*() const
{
    // The page is reloaded only when m_i leaves it. m_i 300 loads findings 256 to 511, and the
    // increments that follow use the cache.
    if (m_inicio < 0 || m_i < m_inicio || m_i >= m_inicio + m_pagina.size()) {
        m_inicio = m_i / kPasso * kPasso;
        m_pagina = m_l->pagina(m_inicio, kPasso);
    }
    // The reference points into m_pagina and stays valid only until this iterator loads another
    // page.
    return m_pagina.at(m_i - m_inicio);
}

} // namespace pqx
