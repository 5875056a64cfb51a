// info: one "Name: value" line per program-wide value. Other modules add their lines with
// cli::addInfoLine.
#include "cli/Cli.h"
#include "cli/Info.h"

#include <algorithm>

namespace pqx::cli {
namespace {
QList<InfoLine> &lines()
{
    static QList<InfoLine> l;
    return l;
}
} // namespace

void addInfoLine(InfoLine line) { lines().append(std::move(line)); }

static int runInfo(Env &env)
{
    if (!env.open()) return 1;
    QList<InfoLine> all = lines();
    std::stable_sort(all.begin(), all.end(), [](const InfoLine &a, const InfoLine &b) { return a.order < b.order; });
    for (const InfoLine &l : all) env.out << l.name << ": " << l.value(env) << Qt::endl;
    return 0;
}

PQXZEL_CLI_COMMAND("info", "", runInfo);

} // namespace pqx::cli
