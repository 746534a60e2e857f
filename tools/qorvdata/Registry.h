#pragma once
#include <string>
#include <vector>

// Commands, game-folder steps and fuzz seed makers register themselves from their own files.
namespace qorvdata {

using CommandFn = int (*)(const std::vector<std::string>& args);
struct Command {
    const char* name;
    const char* usage;
    CommandFn run;
};

struct GameContext {
    std::string contentDir;  // content/ sources
    std::string outDir;      // the game folder being assembled
};
// A step returns false after printing why; the build then fails.
using GameStepFn = bool (*)(const GameContext& context);
struct GameStep {
    int order;  // lower first: files that others pack come first
    const char* name;
    GameStepFn run;
};

using SeedFn = bool (*)(const std::string& dir);
struct SeedMaker {
    const char* target;
    SeedFn run;
};

std::vector<Command>& commands();
std::vector<GameStep>& gameSteps();
std::vector<SeedMaker>& seedMakers();

struct Registrar {
    Registrar(const Command& c) { commands().push_back(c); }
    Registrar(const GameStep& s) { gameSteps().push_back(s); }
    Registrar(const SeedMaker& s) { seedMakers().push_back(s); }
};

// Small file helpers for writers.
bool makeDirs(const std::string& dir);
bool writeFile(const std::string& path, const void* data, size_t size);
bool writeFile(const std::string& path, const std::string& bytes);
bool readFile(const std::string& path, std::string& out);

}  // namespace qorvdata

#define QORVDATA_CAT2(a, b) a##b
#define QORVDATA_CAT(a, b) QORVDATA_CAT2(a, b)
#define QORVDATA_REGISTER(...) \
    static const ::qorvdata::Registrar QORVDATA_CAT(qorvdataRegistrar_, __LINE__)(__VA_ARGS__)
