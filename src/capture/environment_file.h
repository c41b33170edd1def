// The environment file: its name and its bytes.
//
//   [* Windows Folder *] CR LF  count CR LF  entry CR LF ...
//   [* System Folder *]  CR LF  count CR LF  entry CR LF ...
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "model/environment_table.h"

namespace capture {

// The name part of the typed text: all of it up to its first ".".
std::string_view EnvironmentName(std::string_view typed);

// Whether a name can stand in a file name: none of \ / : * ? " < > | and no
// control character, outside double-byte characters (CP932).
bool IsAcceptableName(std::string_view name);

// The path an environment typed as `typed` is saved to: `env_dir` + the
// name part of the typed text + ".WSE", as the disk spells it (`env_dir` is
// spelled so already).
std::string SavePath(const std::string& env_dir, std::string_view typed);

// Takes the file's bytes piece by piece; false when it could not take them.
using FileSink = std::function<bool(std::string_view bytes)>;

// Writes the whole file for the entries the two tables hold to `sink`,
// calling `tick` once per entry. False at the first piece the sink refuses.
bool WriteEnvironmentFile(const FileSink& sink, const model::EnvironmentTable& windows,
                          const model::EnvironmentTable& system, const std::function<void()>& tick);

}  // namespace capture
