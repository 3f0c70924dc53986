#pragma once
// A test's own texts, written as UTF-8 or UTF-16 literals, in the code page in force (Windows-1251
// under the tests' Russian settings): the bytes the program holds and writes. A character the
// code page cannot hold fails the test that asks for it.
#include <string>
#include <string_view>

std::string Cp(std::string_view utf8);
std::string Cp(std::u16string_view text);
