/*
 * Releases the entries of owning tables, and ends directory names with a "/".
 */
#include "model/environment_table.h"

namespace model {

void ReleaseTable(EnvironmentTable& table) {
  // The flag makes a second release do nothing.
  if (!table.owned) return;
  table.owned = false;
  table.entries.clear();
}

std::string MakeEnvDir(const std::string& directory) { return directory + "/"; }

}  // namespace model
