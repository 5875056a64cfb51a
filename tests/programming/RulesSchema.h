#pragma once
// The tables the programming rules read, in their final form, and a generator of reference data
// of any size for the equivalence tests and the benchmarks.
#include <QString>
#include <QStringList>
#include <cstdint>

namespace pqx
{
class Transaction;
}

namespace pqx::test
{

void createRulesTables(Transaction &tr); // commits

struct GenParams {
    QStringList competencias{QStringLiteral("202603")};
    int procedimentos = 200; // per competence
    int estabelecimentos = 5;
    int itensPorEstab = 0; // programming rows (S_IPU) per establishment and competence
    uint32_t seed = 1;
    bool nineChars = true; // unified-table codes; seven characters otherwise
    int cboPorProc = 4;    // average accepted occupations per procedure
};

struct GenResult {
    QStringList codes; // single procedures of the first competence
    QStringList estabs;
};

// Inserts random but rule-rich data and commits. Codes, habilitations, services and occupations
// come from small pools so that every branch of the rules is reached.
GenResult generateRulesData(Transaction &tr, const GenParams &p);

} // namespace pqx::test
