#include "model/environment_table.h"

namespace model {

void ReleaseTable(EnvironmentTable& table) {
  if (!table.owned) return;
  table.owned = false;
  std::vector<EntryLine>().swap(table.entries);
}

std::string MakeEnvDir(const std::string& directory) { return directory + "/"; }

}  // namespace model
