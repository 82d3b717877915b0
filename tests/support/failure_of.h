// What a call reports by throwing, for the tests of numbered failure messages:
//
//   EXPECT_EQ(failure_of([&] { engine.load(...); }), "Registry settings loading error #2. ...");
#pragma once

#include <functional>
#include <stdexcept>
#include <string>

// The text of the std::runtime_error that `call` throws, or "(nothing thrown)".
inline std::string failure_of(const std::function<void()>& call) {
  try {
    call();
  } catch (const std::runtime_error& error) {
    return error.what();
  }
  return "(nothing thrown)";
}
