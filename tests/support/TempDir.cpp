/*
 * Scoped helpers that acquire a folder, a working directory or a file in the constructor and give
 * it back in the destructor. The constructors throw on failure, while the folder cleanups swallow
 * errors, since a destructor must not throw.
 */
#include "tests/support/TempDir.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/qorv-test-XXXXXX";
    // mkdtemp replaces the X characters in place, so it needs a writable, terminated copy.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
    path_ = buf.data();
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

ScopedChdir::ScopedChdir(const std::string& dir) {
    previous_ = std::filesystem::current_path().string();
    std::filesystem::current_path(dir);
}

ScopedChdir::~ScopedChdir() {
    std::error_code ec;
    std::filesystem::current_path(previous_, ec);
}

BytesFile::BytesFile(const std::string& bytes) : file_(std::tmpfile()) {
    if (!file_) throw std::runtime_error("tmpfile failed");
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
        // The destructor does not run when the constructor throws, so the file is closed here.
        std::fclose(file_);
        throw std::runtime_error("writing a temporary file failed");
    }
    std::rewind(file_);
}

BytesFile::~BytesFile() { std::fclose(file_); }
