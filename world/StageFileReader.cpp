/*
 * Reads a stage file in sequence for the loaders: open, check the version, skip to a section, then
 * read its counts and records. Data words and records go through the scrambler, while the version
 * is read plain. Each failed check ends in a termination, so callers use the results without
 * testing them.
 */
#include "world/StageFileReader.h"

#include "engine/ByteOrder.h"
#include "engine/ClassTags.h"
#include "engine/Scrambler.h"
#include "platform/base/GamePath.h"
#include "world/StageFileFormat.h"

StageFileReader::~StageFileReader() { close(); }

void StageFileReader::openBy(const char* mapFolder, const char* fileName, const char* openFailure,
                             const char* method) {
    close();
    std::snprintf(path_, sizeof path_, "%s/%s", mapFolder, fileName);
    // Only the pointers of both names are kept, so the strings must outlive the reader's use of
    // them.
    fileName_ = fileName;
    method_ = method;
    file_ = platform::openGameFile(path_, "rb");
    if (!file_) stageTag.errorTermination(openFailure, path_);
    // The buffer has to be set before the first read, and it belongs to the reader, so the file
    // must be closed before the reader's memory goes.
    std::setvbuf(file_, buffer_, _IOFBF, sizeof buffer_);
}

void StageFileReader::openFrom(FILE* file, const char* fileName, const char* method) {
    close();
    std::snprintf(path_, sizeof path_, "%s", fileName);
    fileName_ = fileName;
    method_ = method;
    file_ = file;
}

// Clearing the pointer lets this be called again, as the destructor does after an explicit close.
void StageFileReader::close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

void StageFileReader::checkVersion() {
    unsigned char word[4];
    if (std::fread(word, 1, 4, file_) != 4 || loadI32(word) != kStageFileVersion)
        stageTag.errorTermination("incorrect file version, please remake the file %s - loadGroundInfoFrom()", fileName_);
}

int32_t StageFileReader::readInt() {
    unsigned char word[4];
    if (scrambledRead(word, 4, 1, file_) != 1)
        stageTag.errorTermination("unexpected end of file %s - %s()", path_, method_);
    return loadI32(word);
}

int32_t StageFileReader::readSectionLength() {
    const int32_t length = readInt();
    if (length < 0) stageTag.errorTermination("invalid section length(%d) in file %s - %s()", length, path_, method_);
    return length;
}

void StageFileReader::skipSections(int count) {
    for (int i = 0; i < count; ++i) {
        const int32_t length = readSectionLength();
        // The length counts the bytes after its own word, so the seek starts from where that word
        // ended.
        if (std::fseek(file_, length, SEEK_CUR) != 0)
            stageTag.errorTermination("unexpected end of file %s - %s()", path_, method_);
    }
}

int32_t StageFileReader::readCount(const char* what, int capacity) {
    const int32_t count = readInt();
    // The capacity itself is allowed; INT32_MAX as capacity leaves only the test for negative
    // counts.
    if (count < 0 || count > capacity)
        stageTag.errorTermination("invalid %s count(%d, limit:%d) in file %s - %s()", what, count, capacity, path_,
                                  method_);
    return count;
}

const unsigned char* StageFileReader::batchedRecordBy(int i, int count, int size, int batchSize,
                                                     unsigned char* batch) {
    // Callers must go through i in order from 0, since a batch is read only at its first record.
    // With 1001 records in batches of 56, i = 952 reads the last 49 and i = 953 returns the second
    // of them. A returned pointer holds until the next batch overwrites it.
    const int inBatch = i % batchSize;
    if (inBatch == 0) {
        const int left = count - i;
        readRecords(batch, size, left < batchSize ? left : batchSize);
    }
    return batch + inBatch * size;
}

void StageFileReader::readRecords(void* buffer, int size, int count) {
    // An empty table reads nothing, and a negative count must not reach the casts, where it would
    // become a huge size.
    if (count <= 0) return;
    if (scrambledRead(buffer, static_cast<size_t>(size), static_cast<size_t>(count), file_) !=
        static_cast<size_t>(count))
        stageTag.errorTermination("unexpected end of file %s - %s()", path_, method_);
}
