#pragma once

#include <string>

namespace engine {

// Files a user names for a run to write (--report, --screenshot).
class OutputFile {
public:
    // Writes data to path. A symbolic link is followed to its target. A regular file, or a
    // missing one, is replaced whole through a temporary beside it, so a reader never sees half
    // of it and a failed write leaves the old file as it was. A character device or a FIFO
    // (/dev/stdout, a pipe) is written straight, never replaced; anything else (a folder, a
    // block device) is refused. False, with error naming the file and the reason, when nothing
    // or not all of data was written (a full disk, a FIFO with no reader).
    static bool Write(const std::string& path, const std::string& data, std::string& error);
};

}  // namespace engine
