// Reading a file a user or a file named: only a regular file is opened. Opening a named pipe to
// read waits for a writer (for ever, on a disc or folder nobody writes to), a device may never
// end, and a folder opens but reads as nothing; every reader of such a path asks here first.
#pragma once

#include <string>

namespace ZenaraDental {

// Whether `path` leads (through its symbolic links) to a regular file. Asking never opens the
// path, so it cannot block.
bool IsRegularFile(const std::string& path);

}  // namespace ZenaraDental
