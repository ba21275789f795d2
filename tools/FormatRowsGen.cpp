// Build-time writer of the desktop entry: the template with its
// @MIME_TYPES@ filled from the format rows, so the types the desktop offers
// to open with the program are the ones it reads.
// usage: vexmira-format-rows TEMPLATE OUTPUT

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "image/FormatTable.h"

namespace {

void AddTypes(std::string_view list, std::vector<std::string>& out)
{
    while (!list.empty()) {
        const size_t end = list.find(';');
        const std::string type(list.substr(0, end));
        bool seen = type.empty();
        for (const std::string& t : out) seen = seen || t == type;
        if (!seen) out.push_back(type);
        list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: vexmira-format-rows TEMPLATE OUTPUT\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) {
        std::cerr << "cannot read " << argv[1] << "\n";
        return 1;
    }
    std::vector<std::string> types;
    for (const vex::FormatRow& row : vex::kFormatRows) AddTypes(row.desktopMimeTypes, types);
    AddTypes(vex::kProgramMimeTypes, types);
    std::string line;
    for (const std::string& t : types) line += t + ";";

    std::string out = text.str();
    const std::string key = "@MIME_TYPES@";
    const size_t at = out.find(key);
    if (at == std::string::npos) {
        std::cerr << argv[1] << " has no " << key << "\n";
        return 1;
    }
    out.replace(at, key.size(), line);
    std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
    file << out;
    return file.good() ? 0 : 1;
}
