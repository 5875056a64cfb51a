#pragma once
// A fault of an input file (dBASE or text) that stops an import. message() is the Portuguese
// text shown to the user; it names the file and, where it helps, the record or line.
#include "base/Falha.h"

namespace pqx
{

class ImportError : public Falha
{
public:
    explicit ImportError(const QString &message, const QString &detalhe = {}) : Falha(message, detalhe) {}
};

} // namespace pqx
