/*
 * Declares info lines, each a name with a function that computes its value from the Env; building
 * an InfoRegistrar registers one through addInfoLine.
 */
#pragma once
#include "cli/Cli.h"

namespace pqx::cli {

struct InfoLine {
    int order;      // lines print in this order
    QString name;
    std::function<QString(Env &)> value;
};
void addInfoLine(InfoLine line);

struct InfoRegistrar {
    InfoRegistrar(int order, const char *name, std::function<QString(Env &)> fn) { addInfoLine({order, QString::fromUtf8(name), std::move(fn)}); }
};

} // namespace pqx::cli
