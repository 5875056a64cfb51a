#pragma once
// Pieces the editor's source files share; not for other callers.
#include "base/Session.h"
#include "base/Money.h"
#include "programming/core/EditorPQX.h"

#include <QList>
#include <QString>
#include <array>

namespace pqx
{

// A stored programming item as the loading reads it.
struct ItemIPU {
    QString pa, tpfin, napu, status;
    qint64 qt = 0;
    Money vu, pc;
};

int recuoNivel(const QString &code); // 0, 4, 8 or 14 blanks by level
// Amounts enter a row as they are shown and saved: in hundredths.
Money centavos(Money v);
QString competenciaAtual(const Session &s);

// Holds every grid's notifications until the operation ends.
class EditorPQX::Lote
{
public:
    explicit Lote(EditorPQX &ed) : m_ed(ed)
    {
        for (GradeProgramacao &g : m_ed.m_grades)
            g.beginBatch();
        for (GradeTexto *t : listas())
            t->beginBatch();
    }
    ~Lote()
    {
        for (GradeProgramacao &g : m_ed.m_grades)
            g.endBatch();
        for (GradeTexto *t : listas())
            t->endBatch();
    }

private:
    EditorPQX &m_ed;
    std::array<GradeTexto *, 5> listas() const
    {
        return {&m_ed.rejeicoes, &m_ed.naoConvertidos, &m_ed.cbo, &m_ed.servicos, &m_ed.habilitacoes};
    }
};

} // namespace pqx
