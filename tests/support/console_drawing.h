// What Wine's console writes to a terminal around the text of a program it runs there,
// taken off again, so that a test compares the text the player reads.
#pragma once

#include <cstddef>
#include <string>

// Drops the cursor hiding and showing and the carriage returns, and turns each blank drawn
// as "erase, move one right" back into a blank.
inline std::string withoutConsoleDrawing(std::string text) {
    for (const std::string drawing : {"\x1b[?25l", "\x1b[?25h", "\r"}) {
        for (std::size_t at; (at = text.find(drawing)) != std::string::npos;)
            text.erase(at, drawing.size());
    }
    const std::string blank = "\x1b[K\x1b[1C";
    // Built anew rather than replaced in place, which makes MinGW GCC 12 warn (-Wrestrict).
    std::string shown;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find(blank, from)) != std::string::npos;
         from = at + blank.size())
        shown.append(text, from, at - from).push_back(' ');
    shown.append(text, from);
    return shown;
}
