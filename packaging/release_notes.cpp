// Build tool: writes the metainfo with its release notes made from the
// changelog, in place of the template's line "@RELEASES@".
//   nupeluka_release_notes <changelog> <template> <output>
#include <cstdio>
#include <exception>
#include <fstream>
#include <stdexcept>
#include <string>

#include "changelog.h"

namespace {

void WriteMetainfo(const char* changelog_path, const char* template_path, const char* output_path) {
  std::ifstream changelog_text(changelog_path);
  std::ifstream template_text(template_path);
  if (!changelog_text || !template_text) throw std::runtime_error("cannot read the changelog or the template");
  // The changelog is parsed before the output is opened, because opening truncates: a malformed
  // changelog leaves an existing output file as it was.
  const std::string releases = changelog::ReleasesXml(changelog::Read(changelog_text), 2);
  std::ofstream output(output_path, std::ios::binary);
  bool replaced = false;
  for (std::string line; std::getline(template_text, line);) {
    if (line.find("@RELEASES@") != std::string::npos) {
      // The whole line gives way, including any text around the marker. The notes already end in a
      // newline, so none is added.
      output << releases;
      replaced = true;
    } else {
      output << line << '\n';
    }
  }
  if (!replaced) throw std::runtime_error("the template has no line @RELEASES@");
  // Stream errors stick, so this one test also covers the earlier writes; flushing here brings out
  // a failure that the destructor would swallow.
  if (!output.flush()) throw std::runtime_error(std::string("cannot write ") + output_path);
}

}  // namespace

// Ends with 2 for a wrong number of arguments and 1 when the work fails.
int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s <changelog> <template> <output>\n", argv[0]);
    return 2;
  }
  try {
    WriteMetainfo(argv[1], argv[2], argv[3]);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", argv[0], error.what());
    return 1;
  }
  return 0;
}
