// The folder scan: one folder listed one level deep into entry lines, and
// the order of the lines in an environment table.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "model/entry_line.h"
#include "model/environment_table.h"
#include "platform/lists/list_items.h"

namespace capture {

enum class WalkEnd { Complete, Stopped, NotOpened, ReadFailed };

struct FolderWalk {
  WalkEnd end = WalkEnd::NotOpened;
  model::EntryList lines;  // in listing order; those made so far when stopped
  // What could not be opened or read, the folder or one of its files (as on
  // disk), and the system's error number.
  std::string failed_path;
  int error = 0;
};

// Called once per directory entry, "." and ".." included, before the entry
// is turned into a line; true stops the walk there.
using EntryTick = std::function<bool()>;

// Lists `folder` (CP932): a folder line for every sub-folder but those whose
// name begins with ".", a file line for everything else. Links describe what
// they point to. Bytes a line cannot hold in a name (control characters and
// "*") become "?". A listing that cannot be read on, or an entry that cannot
// be examined for any reason but being gone, ends the walk as failed: never
// taken for the end of the folder. In a large folder a second thread examines entries too;
// the ticks and the lines are made on the calling thread.
FolderWalk WalkFolder(std::string_view folder, const EntryTick& tick);

// The lines of a list sorted in byte order, in table order: those that begin
// with a digit or a lower-case letter first, then all others, each part in
// list order. `pause` runs between steps of a long copy.
model::EntryList BucketKeysFirst(const platform::TStrings& sorted, const std::function<void()>& pause = [] {});

// Sorts the lines into `sorted` (a sorted list, which keeps them) and fills
// `table` with them in table order, counted. `pause` runs between the steps
// of a long sort or copy.
void StoreInTableOrder(platform::TStrings& sorted, model::EntryList lines, model::EnvironmentTable& table,
                       const std::function<void()>& pause = [] {});
// The same where no list is to keep the lines.
void StoreInTableOrder(model::EntryList lines, model::EnvironmentTable& table);

}  // namespace capture
