#pragma once
// The designers' table check: loads the three design tables with the game's own loader, prints
// every report the loader makes and then the rules the game relies on (one row per facility type,
// consecutive unlock numbers, producible materials, car-part positions, positive costs, texts).
#include <filesystem>
#include <iosfwd>

namespace cw {

/// Checks the tables under `assetsDir`/refdata and prints one line per problem to `out`:
/// "<table> line <n> column <name>: <text>" (line and column left out where they do not apply;
/// lines are line numbers of the file). Returns 0 when nothing was reported, else 1.
/// Touches none of the game's loaded tables; the asset root is restored before returning.
int RunTablesCheck(const std::filesystem::path& assetsDir, std::ostream& out);

}  // namespace cw
