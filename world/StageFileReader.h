#pragma once
#include <cstdint>
#include <cstdio>

// One reader's pass over a stage file: opened, its version checked, the sections before its own
// skipped. Every failure is a termination through "class Stage" naming the file and the reading
// method; the file is closed when the reader goes.
class StageFileReader {
public:
    StageFileReader() = default;
    ~StageFileReader();
    StageFileReader(const StageFileReader&) = delete;
    StageFileReader& operator=(const StageFileReader&) = delete;

    // Opens "%s/%s" of the map folder and the file name; failure is the termination of
    // openFailure, a format taking the path. method names the reader in later terminations.
    void openBy(const char* mapFolder, const char* fileName, const char* openFailure, const char* method);
    // The same on a file already open (tests and fuzz targets); the reader takes it over.
    void openFrom(FILE* file, const char* fileName, const char* method);
    void close();

    // The plain version word; anything but 4609 is the common version termination.
    void checkVersion();
    // Reads each section's length and moves past it.
    void skipSections(int count);
    // A section's length word (negative lengths are refused).
    int32_t readSectionLength();
    // A count word of what, refused when negative or above capacity.
    int32_t readCount(const char* what, int capacity);
    // count records of size bytes through the scrambler; a short read is a termination.
    void readRecords(void* buffer, int size, int count);
    int32_t readInt();
    // Record i of count records of size bytes read batchSize at a time into batch: a batch is
    // read at each multiple of batchSize, holding only what remains.
    const unsigned char* batchedRecordBy(int i, int count, int size, int batchSize, unsigned char* batch);

    FILE* file() const { return file_; }
    const char* path() const { return path_; }

private:
    FILE* file_ = nullptr;
    char path_[512] = {};
    const char* fileName_ = "";
    const char* method_ = "";
    // The opened file's buffer: the library need not ask the system for a size and allocate one
    // on every open.
    char buffer_[4096];
};
