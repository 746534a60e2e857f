#pragma once

// The file that the names looked up while one of these lives were read from. A name that an
// archive or the texture sets lack is then reported as named in that file: the bytes at fault
// are as likely that file's as the archive's, and the report says both. They nest; the
// innermost counts. Main thread only, like every lookup.
class ItemNameSource {
public:
    explicit ItemNameSource(const char* path);
    ~ItemNameSource();
    ItemNameSource(const ItemNameSource&) = delete;
    ItemNameSource& operator=(const ItemNameSource&) = delete;

    // The innermost file, or null outside every one.
    static const char* current();

private:
    const char* path_;
    const ItemNameSource* outer_;
};
