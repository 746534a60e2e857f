#pragma once
#include <cstdio>
#include <string>

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Changes the working folder for a scope (the game folder is the working folder).
class ScopedChdir {
public:
    explicit ScopedChdir(const std::string& dir);
    ~ScopedChdir();

private:
    std::string previous_;
};

// An unnamed temporary file holding bytes, positioned at its start, closed with the scope;
// readers are handed it as they are handed an archive's item.
class BytesFile {
public:
    explicit BytesFile(const std::string& bytes);
    ~BytesFile();
    BytesFile(const BytesFile&) = delete;
    BytesFile& operator=(const BytesFile&) = delete;
    FILE* get() const { return file_; }

private:
    FILE* file_;
};
