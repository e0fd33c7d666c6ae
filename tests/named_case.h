#pragma once

#include <concepts>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

// A row of a table of test cases. Derived rows print as their name in
// failure messages, and CaseName gives each instance that name.
struct NamedCase {
    std::string name;
};

// A template, so that it is as good a match as GoogleTest's own printer and
// wins by its constraint.
template <std::derived_from<NamedCase> Case>
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

struct CaseName {
    template <typename Case>
    std::string operator()(const testing::TestParamInfo<Case>& info) const {
        return info.param.name;
    }
};
