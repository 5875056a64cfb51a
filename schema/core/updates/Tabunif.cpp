// Seed of the unified procedure table, kept as a resource of code;description;total lines.
#include "schema/core/updates/UpdateLoads.h"

#include "db/core/DataModule.h"
#include "db/core/DbError.h"
#include "db/core/Query.h"
#include "db/core/UnitOfWork.h"
#include "base/Falha.h"

#include <QFile>

// The resource lives in a static library, so it is registered before its first use.
static void initDataResource() { Q_INIT_RESOURCE(pqxzel_data); }

namespace pqx
{

namespace
{

constexpr int kRows = 4149;

struct Row {
    QString code;
    QString description;
    double total = 0;
};

// Empty list when the resource is missing or damaged.
QList<Row> readRows()
{
    initDataResource();
    QFile f(QStringLiteral(":/data/S_TABUNIF.txt"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    QList<Row> rows;
    rows.reserve(kRows);
    while (!f.atEnd()) {
        const QByteArray line = f.readLine().trimmed();
        if (line.isEmpty()) continue;
        const QList<QByteArray> parts = line.split(';');
        bool ok = false;
        const double total = parts.size() == 3 ? parts.at(2).toDouble(&ok) : 0;
        if (!ok || parts.at(0).size() != 10) return {};
        rows.append({QString::fromLatin1(parts.at(0)), QString::fromLatin1(parts.at(1)), total});
    }
    if (rows.size() != kRows) return {};
    return rows;
}

} // namespace

int Tabunif_Quantidade() { return kRows; }

void Insere_Tabunif(AppContext &ctx)
{
    const QList<Row> rows = readRows();
    if (rows.isEmpty())
        throw Falha(QStringLiteral("Tabela unificada de procedimentos ausente ou danificada no programa."));
    try {
        UnitOfWork uow(ctx.dm.tx());
        Query q(uow.tx());
        q.add(QStringLiteral("INSERT INTO S_TABUNIF (COD, DESCRICAO, TOTAL) VALUES (:COD, :DESCRICAO, :TOTAL)"));
        for (const Row &r : rows) {
            q.bind(QStringLiteral("COD"), r.code);
            q.bind(QStringLiteral("DESCRICAO"), r.description);
            q.bind(QStringLiteral("TOTAL"), r.total);
            q.exec();
        }
        uow.handOver(); // committed with the marker of the step that asked for it
    } catch (const DbError &e) {
        throw Falha(QStringLiteral("Falha ao gravar: ") + e.message());
    }
}

} // namespace pqx
