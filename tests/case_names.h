// Names for the cases of parameterised tests, made from what a case prints,
// so that ctest lists "Suite/Test.Name/dx_550_dy_330" rather than "/0" and
// a failure's name says which case it was.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace vx::testing {

// Letters and digits as printed; a minus sign before a digit is "minus", any
// other run of characters one '_'. GoogleTest takes nothing else in a name.
inline std::string caseName(const std::string& printed) {
    std::string name;
    for (size_t i = 0; i < printed.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(printed[i]);
        const bool digitNext = i + 1 < printed.size() && std::isdigit(static_cast<unsigned char>(printed[i + 1]));
        if (std::isalnum(c)) {
            name += char(c);
        } else if (c == '-' && digitNext && (i == 0 || !std::isalnum(static_cast<unsigned char>(printed[i - 1])))) {
            name += "minus";
        } else if (!name.empty() && name.back() != '_') {
            name += '_';
        }
    }
    while (!name.empty() && name.back() == '_') name.pop_back();
    return name;
}

// The name generator of INSTANTIATE_TEST_SUITE_P, for any case that prints.
struct CaseName {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        return caseName(::testing::PrintToString(info.param));
    }
};

}  // namespace vx::testing
