#pragma once

#include <string>
#include <string_view>

// Breaks UTF-8 text into lines of at most `width` columns, as a fixed-pitch
// Japanese font shows them: ASCII and half-width katakana take one column,
// every other character two. A line may break at a space or between two
// characters that are not both ASCII, but never inside an ASCII word, before
// closing punctuation (、。」 and the like) or after an opening bracket.
// The first line starts with `first_indent`, every further line with
// `indent`; lines end with "\n". Text without a break opportunity may run
// past `width`.
std::string WrapJapanese(std::string_view text, std::string_view first_indent, std::string_view indent,
                         size_t width);

// The columns `text` takes in such a font.
size_t DisplayWidth(std::string_view text);
