/*
 * Makes scratch directories for tests and moves whole files in and out as raw bytes. The
 * constructor claims a fresh directory and the destructor deletes its tree.
 */
#include "support/TestFiles.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

TemporaryFolder::TemporaryFolder()
{
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = "vistrel-test-";
        // The -1 leaves out the terminating null: the array has 37 bytes, so the index runs from 0
        // to 35.
        for (int i = 0; i < 8; ++i)
            name += letters[random() % (sizeof letters - 1)];
        // create_directory is false for a name already taken: the folder is ours alone.
        if (std::filesystem::create_directory(base / name)) {
            path_ = (base / name).generic_string();
            return;
        }
    }
    throw std::runtime_error("no temporary folder could be made");
}

TemporaryFolder::~TemporaryFolder()
{
    // With an error code, remove_all doesn't throw on failure; an exception leaving a destructor
    // would end the program.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

// A file that can't be opened gives an empty string, just like an empty file.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeFile(const std::string& path, const std::string& content)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}
