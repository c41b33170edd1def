// The platform's error class: an error with a CP932 message that the
// application's standard error report shows.
#pragma once

#include <stdexcept>
#include <string>

namespace platform {

class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& cp932_message) : std::runtime_error(cp932_message) {}
};

}  // namespace platform
