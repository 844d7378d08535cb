// Errors of the host's end of the link.
#pragma once

#include <stdexcept>
#include <string>

namespace qrvhost {

// The exchange with the instrument failed: a time-out, a refused frame, a lost connection.
class LinkError : public std::runtime_error {
  public:
    explicit LinkError(const std::string& what) : std::runtime_error(what) {}
};

// A reply arrived but does not have the layout its command gives it.
class DecodeError : public std::runtime_error {
  public:
    explicit DecodeError(const std::string& what) : std::runtime_error(what) {}
};

} // namespace qrvhost
