#include "platform/host/program_name.h"

std::string_view programFileName(std::string_view commandLine) {
    const std::string_view first = commandLine.substr(0, commandLine.find('\0'));
    const std::size_t separator = first.find_last_of("/\\");
    return separator == std::string_view::npos ? first : first.substr(separator + 1);
}
