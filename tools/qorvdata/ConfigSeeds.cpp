// Seeds for the qorv.cfg reader: the default file, its CR LF form and a short file.
#include <string>

#include "Registry.h"
#include "shell/ConfigFile.h"

namespace {

bool configSeeds(const std::string& dir) {
    ConfigRecords records{};
    setDefaultConfig(records);
    std::string text = formatConfig(records);
    std::string crlf;
    for (char c : text) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    return qorvdata::writeFile(dir + "/default.cfg", text) && qorvdata::writeFile(dir + "/crlf.cfg", crlf) &&
           qorvdata::writeFile(dir + "/short.cfg", text.substr(0, text.find("set_sound")));
}

QORVDATA_REGISTER(qorvdata::SeedMaker{"config", configSeeds});

}  // namespace
