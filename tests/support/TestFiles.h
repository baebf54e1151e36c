#pragma once
// Files for tests on every system: a temporary folder of a test's own, and whole files read
// and written byte for byte.

#include <string>

// A folder of its own under the system's temporary folder, removed with everything in it
// when the object goes, also when an assertion ends the test early.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    // With "/" between its parts, which every system takes.
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& content);
