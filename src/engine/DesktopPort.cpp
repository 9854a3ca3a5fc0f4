#include "engine/DesktopPort.h"

namespace telvo::engine {

std::string_view DirectoryPart(std::string_view path) {
    const std::size_t last = path.find_last_of("\\:");
    return last == std::string_view::npos ? std::string_view() : path.substr(0, last + 1);
}

}  // namespace telvo::engine
