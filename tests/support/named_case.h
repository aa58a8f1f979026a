#pragma once

// How GoogleTest prints a case of a table of cases (TEST_P) that carries a
// `name`: by that name, in the list of tests and in every failure message.
// GoogleTest finds PrintTo by argument-dependent lookup, in the namespace of
// the case; cases kept in an unnamed namespace bring this one in with
//     using test_support::PrintTo;
// inside that namespace. A case that prints more than its name keeps a
// PrintTo of its own, which is chosen before this template.

#include <ostream>

namespace test_support {

template <typename Case>
concept NamedCase = requires(const Case &c, std::ostream &os)
{
    os << c.name;
};

template <NamedCase Case> void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

} // namespace test_support
