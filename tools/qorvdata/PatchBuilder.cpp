// patch-build: a patch archive and its list from a folder, ready to publish on the patch
// server; every file becomes a CREATE record. Also the seed corpus of the list reader.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Registry.h"
#include "patcher/CPatchDlg.h"
#include "patcher/PatchListReader.h"

namespace {

namespace fs = std::filesystem;

// A name the list can carry: the reader drops blanks and cuts long lines.
bool listableName(const std::string& name, std::string& why) {
    // The length is counted in bytes of the whole relative path, folders included. The reason is
    // worded to follow "the name" in the caller's message.
    if (name.size() > kPatchNameLineMax) {
        why = "longer than " + std::to_string(kPatchNameLineMax) + " characters";
        return false;
    }
    for (char c : name) {
        if (c == ' ' || c == '\n' || c == '\r') {
            why = "holds a blank or a line end";
            return false;
        }
    }
    return true;
}

// Returns 2 for wrong usage, 1 for any failure and 0 when both files are written. All files are
// gathered in memory first, so a bad name or an unreadable file leaves OUT_DIR untouched.
int patchBuild(const std::vector<std::string>& args) {
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: qorvdata patch-build SOURCE_DIR OUT_DIR\n");
        return 2;
    }
    const fs::path source = args[0];
    std::error_code ec;
    if (!fs::is_directory(source, ec)) {
        std::fprintf(stderr, "qorvdata: %s is not a folder\n", args[0].c_str());
        return 1;
    }
    std::vector<fs::path> files;
    // An error while walking also ends the loop, so ec has to be looked at again afterwards;
    // otherwise a folder read halfway would pass as a complete patch.
    for (auto it = fs::recursive_directory_iterator(source, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        // Tested before is_regular_file, which follows links and would take a link to a file for
        // the file itself.
        if (it->is_symlink()) {
            std::fprintf(stderr, "qorvdata: %s is a symbolic link; a patch carries files only\n",
                         it->path().c_str());
            return 1;
        }
        if (it->is_regular_file()) files.push_back(it->path());
    }
    if (ec) {
        std::fprintf(stderr, "qorvdata: cannot read %s: %s\n", args[0].c_str(), ec.message().c_str());
        return 1;
    }
    // A folder is walked in no fixed order; sorting gives the same archive for the same files.
    std::sort(files.begin(), files.end());

    std::string archive, list;
    for (const auto& file : files) {
        std::string name = fs::relative(file, source).generic_string();
        // The list has names relative to SOURCE_DIR with backslashes, so data/table.dat becomes
        // data\table.dat.
        std::replace(name.begin(), name.end(), '/', '\\');
        std::string why;
        if (!listableName(name, why)) {
            std::fprintf(stderr, "qorvdata: %s: the name %s\n", name.c_str(), why.c_str());
            return 1;
        }
        std::string bytes;
        if (!qorvdata::readFile(file.string(), bytes)) {
            std::fprintf(stderr, "qorvdata: cannot read %s\n", file.c_str());
            return 1;
        }
        // Must come before the cast below, which would turn a size of 4294967296 into 0.
        if (bytes.size() > 0xFFFFFFFFull) {
            std::fprintf(stderr, "qorvdata: %s is too large for one record\n", name.c_str());
            return 1;
        }
        // A record gets size, name and action but no offset, so payloads have to be appended in
        // the order of their records. Keep both lines in the same loop.
        list += formatPatchRecord(static_cast<uint32_t>(bytes.size()), name, "CREATE");
        archive += bytes;
    }
    const std::string out = args[1];
    // The list is written last, so a failed archive write leaves no new list that describes it.
    if (!qorvdata::makeDirs(out) || !qorvdata::writeFile(out + "/" + kPatchArchiveObject, archive) ||
        !qorvdata::writeFile(out + "/" + kPatchListObject, list))
        return 1;
    std::printf("qorvdata: %zu files, %zu bytes of payload\n", files.size(), archive.size());
    return 0;
}

bool patchListSeeds(const std::string& dir) {
    // The cases include a last line without its end, a record that lacks its action, and a size of
    // 100000000, which read as hexadecimal is one more than 32 bits hold.
    const std::vector<std::pair<const char*, std::string>> seeds = {
        {"two-records", formatPatchRecord(26, "data\\table.dat", "CREATE") + formatPatchRecord(4, "qorv.cfg", "APPEND")},
        {"lf-only", "1A\ndata\\x.dat\nCREATE\n0x4\ny.txt\nAPPEND"},
        {"blanks", "1 A\n my file .txt\n CREATE \n"},
        {"long-lines", std::string(20, '1') + "\n" + std::string(140, 'n') + "\nCREATE\n"},
        {"unfinished", "4\na.txt\nCREATE\n4\nb.txt\n"},
        {"bad-records", "zz\n..\\outside\ncreate\n100000000\n/abs\nAPPEND\n"},
        {"empty", ""},
    };
    for (const auto& [name, text] : seeds)
        if (!qorvdata::writeFile(dir + "/" + name, text)) return false;
    return true;
}

QORVDATA_REGISTER(qorvdata::Command{"patch-build", "SOURCE_DIR OUT_DIR  a patch archive and list from a folder",
                                    patchBuild});
QORVDATA_REGISTER(qorvdata::SeedMaker{"patchlist", patchListSeeds});

}  // namespace
