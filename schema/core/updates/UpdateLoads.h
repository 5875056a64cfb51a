#pragma once
// Data of this release written by the schema upgrade: the unified-table seed, the update
// packages and files, and the fixed complement and increment changes. Nothing here shows a
// message: a failure throws, with the shared transaction rolled back — a Recusa when a file the
// user can put back is missing, a Falha with the sentence the user reads otherwise, a DbError
// from the fixed changes (their step says it failed).
#include "base/Session.h"

#include <QString>

namespace pqx
{

namespace upd
{
inline const QString kComplementoInicial = QStringLiteral("temp0001truvtz_2324_06122024.tmp");
inline const QString kPacoteComplUF = QStringLiteral("temp0002truvtz_2985_27062025_dts");
inline const QString kComplementoUF = QStringLiteral("temp0002truvtz_2985_27062025.tmp");
inline const QString kPacoteIncremento = QStringLiteral("temp0003gmtz_8516_23102025_dts");
inline const QString kIncrementoEstab = QStringLiteral("temp0003gmtz_8516_23102025.tmp");
inline const QString kProcIncremento = QStringLiteral("temp0004gmtz_8516_23102025.tmp");
inline const QString kPacoteIncremento02 = QStringLiteral("temp0003gmtz_8516_23102025-02_dts");
inline const QString kIncrementoEstab02 = QStringLiteral("temp0003gmtz_8516_23102025-02.tmp");
inline const QString kPacoteAnexo = QStringLiteral("temp0005lfc_anexo_20260601_dts");
inline const QString kComplementoAnexo = QStringLiteral("temp0005lfc_anexo_20260601.txt");
inline const QString kPacoteIncremento2026 = QStringLiteral("temp0006gmtz_11164_11052026_dts");
inline const QString kIncrementoEstab2026 = QStringLiteral("temp0006gmtz_11164_11052026.tmp");
} // namespace upd

// Folder of the update files and packages: PQXZEL_UPDATE_DIR, else the program folder. Nothing
// in it is ever changed or deleted: an installed program folder is read-only, and every database
// of the installation loads the same files (the step markers make each load run once per database).
QString updateFolder();
// Private folder of this process where the update folder's packages are unpacked; removed when
// the process ends.
QString unpackFolder();
// Where an update file is read: unpacked by this process, else shipped in the update folder.
QString updateFilePath(const QString &name);

// Unified table: inserts rows 1..4149 in order on the shared transaction (started when needed)
// and leaves it open, so the caller writes its marker in the same transaction and commits.
void Insere_Tabunif(AppContext &ctx);
int Tabunif_Quantidade(); // rows of the seed

// Extracts every file of the package name + ".tmp" into unpackFolder().
void Desempacota(AppContext &ctx, const QString &name);

// Loaders of the update files (file name relative to the update folder); batches committed. A
// file its step can do without may be absent: the warning for the user is returned (empty when
// the file was loaded).
QString Carrega_Complemento_Inicial(AppContext &ctx, const QString &file);
QString Carrega_Complemento_UF(AppContext &ctx, const QString &file, const QString &start);
QString Carrega_Incremento_Estab(AppContext &ctx, const QString &file, const QString &start);
QString Carrega_Proc_Incremento(AppContext &ctx, const QString &file);

// Fixed changes of single steps; each commits its own work.
void Insere_Complemento_3_01_A(AppContext &ctx);
void Altera_Complemento_3_02_A(AppContext &ctx);
void Altera_Complemento_3_03_A(AppContext &ctx);
void Corrige_Incremento_Estab_4_03_D(AppContext &ctx);

} // namespace pqx
